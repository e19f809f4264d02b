#pragma once

#include "pages/ajustes/ajustes_logic.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class SettingsRow;

// "Configurar Trimestres": the three trimester ranges of the teacher's
// school, each changed with the date-range picker. "Guardar" only asks
// (saveRequested); whoever opened the dialog saves and closes it, so a
// failed save keeps the teacher's ranges on screen. Open it with open().
class TrimestreDatesDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QDate firstDate = QDate(2020, 1, 1);
    static inline const QDate lastDate = QDate(2100, 1, 1);

    TrimestreDatesDialog(const std::array<AjustesLogic::RangoFechas, 3>& rangos, QWidget* parent = nullptr);

    const std::array<AjustesLogic::RangoFechas, 3>& rangos() const { return m_rangos; }
    // As a picked range would.
    void setRango(int trimestre, const AjustesLogic::RangoFechas& rango);
    SettingsRow* row(int trimestre) const { return m_rows.at(size_t(trimestre - 1)); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void saveRequested(const std::array<AjustesLogic::RangoFechas, 3>& rangos);

private:
    void pick(int trimestre);

    std::array<AjustesLogic::RangoFechas, 3> m_rangos;
    std::array<SettingsRow*, 3> m_rows{};
    QPushButton* m_save;
    QPushButton* m_cancel;
};
