#pragma once

#include <QPushButton>

class CircularSpinner;
class QLabel;

// A button that, while busy, is disabled and shows a small white spinner
// in place of its label (or in place of its icon, beside a busy text).
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text = {}, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // Shown beside the spinner while busy ("Guardando..."); empty (the
    // default) shows the spinner alone.
    void setBusyText(const QString& text);
    CircularSpinner* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeBusyBox();

    bool m_busy = false;
    QString m_label;
    QIcon m_icon;
    QWidget* m_busyBox;
    CircularSpinner* m_spinner;
    QLabel* m_busyLabel;
};
