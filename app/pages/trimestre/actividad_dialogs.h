#pragma once

#include "models/rasgo_evaluacion.h"
#include "pages/trimestre/form_dialog.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class OutlinedDropdown;
class OutlinedTextField;
class QPushButton;

// Shown in place of the new-activity dialog while the field has no active
// trait; its one button closes it and asks for the traits tab.
class SinRasgosDialog : public QDialog {
    Q_OBJECT
public:
    explicit SinRasgosDialog(const QString& campo, QWidget* parent = nullptr);
    QPushButton* configurarButton() const { return m_configurar; }

signals:
    void configurarRasgos();

private:
    QPushButton* m_configurar;
};

// "Nueva Actividad / Evidencia": name, the trait to weigh it under (the
// field's first preselected) and its date (the moment the dialog opened
// preselected; a click opens the date picker).
class NuevaActividadDialog : public FormDialog {
    Q_OBJECT
public:
    static inline const QDate primeraFecha = QDate(2020, 1, 1);
    static inline const QDate ultimaFecha = QDate(2030, 1, 1);

    NuevaActividadDialog(const QString& campo, const QList<RasgoEvaluacion>& rasgos, const QDateTime& fecha,
                         QWidget* parent = nullptr);

    QString nombre() const;
    QString rasgoId() const;
    QDateTime fecha() const { return m_fecha; }
    // As a pick in the date picker would; an invalid date (a cancelled
    // picker) keeps the choice.
    void setFecha(const QDate& fecha);
    OutlinedTextField* nombreField() const { return m_nombre; }
    OutlinedDropdown* rasgoField() const { return m_rasgo; }
    OutlinedTextField* fechaField() const { return m_fechaField; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPicker();

    OutlinedTextField* m_nombre;
    OutlinedDropdown* m_rasgo;
    OutlinedTextField* m_fechaField;
    QDateTime m_fecha;
};

// "Renombrar Actividad": the name, prefilled.
class RenombrarActividadDialog : public FormDialog {
    Q_OBJECT
public:
    explicit RenombrarActividadDialog(const QString& nombre, QWidget* parent = nullptr);
    QString nombre() const;
    OutlinedTextField* nombreField() const { return m_nombre; }

private:
    OutlinedTextField* m_nombre;
};
