#pragma once

#include "validators.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class IconLabel;

// The outlined look shared by the kit's form fields: a rounded border, the
// label on the border (inside it while the field is empty and unfocused),
// an optional leading icon, and the error message under the border. The
// border is grey at rest, the primary colour when focused and red while an
// error shows.
class OutlinedField : public QWidget {
    Q_OBJECT
public:
    explicit OutlinedField(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    void setPrefixIcon(const QString& materialIconName);
    void setRadius(int radius);
    void setBorderColors(const QColor& rest, const QColor& focused = QColor());
    void setFocusedBorderWidth(qreal width);
    // A grey line under the field while no error shows.
    void setHelperText(const QString& text);

    void setValidators(const QList<Validator>& validators) { m_validators = validators; }
    void addValidator(const Validator& validator) { m_validators.append(validator); }
    // Runs the validators on the current value and shows the first failure
    // under the field (or clears the message). True when all pass.
    bool validate();
    QString errorText() const { return m_error; }
    void setErrorText(const QString& message);
    void clearError() { setErrorText(QString()); }

    // The value the validators see.
    virtual QVariant value() const = 0;

    // Validates every field (each shows its own message); true when all pass.
    static bool validateAll(const QList<OutlinedField*>& fields);

protected:
    // The editor sits in the bordered row; suffix widgets go after it.
    void setEditor(QWidget* editor);
    void addSuffix(QWidget* widget);
    virtual bool isEmpty() const = 0;
    // Called when the label moves onto the border or back inside.
    virtual void floatingChanged(bool floating) { Q_UNUSED(floating); }
    bool isFloating() const;
    bool hasEditorFocus() const;
    QWidget* editor() const { return m_editor; }
    void refresh();

    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QColor borderColor() const;

    QString m_label;
    QString m_error;
    QString m_helper;
    QList<Validator> m_validators;
    int m_radius = 4;
    QColor m_restColor;
    QColor m_focusColor;
    qreal m_focusWidth = 1.5;
    bool m_wasFloating = false;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    IconLabel* m_prefix;
    QLabel* m_message;
    QPointer<QWidget> m_editor;
};
