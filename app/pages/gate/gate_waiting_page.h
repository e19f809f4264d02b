#pragma once

#include <QWidget>

class CircularSpinner;
class QLabel;

// What the start gate shows while it looks the teacher's profile up: a
// spinner and one grey line, centred.
class GateWaitingPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString text = QStringLiteral("Verificando tu cuenta...");

    explicit GateWaitingPage(QWidget* parent = nullptr);

    CircularSpinner* spinner() const { return m_spinner; }
    QLabel* label() const { return m_label; }

private:
    CircularSpinner* m_spinner;
    QLabel* m_label;
};
