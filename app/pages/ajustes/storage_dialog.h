#pragma once

#include "pages/ajustes/ajustes_logic.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

// "Gestión de Almacenamiento Local": three boxes of what to clear. Closes
// with accept() when "Borrar Seleccionados" is pressed with at least one
// box checked; with none checked the button does nothing. The boxes start
// as the choice's defaults every time the dialog is made. Open with open().
class StorageDialog : public QDialog {
    Q_OBJECT
public:
    explicit StorageDialog(QWidget* parent = nullptr);

    AjustesLogic::StorageChoice choice() const;
    QCheckBox* videoCacheBox() const { return m_video; }
    QCheckBox* preferencesBox() const { return m_preferences; }
    QCheckBox* localRecordBox() const { return m_local; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QCheckBox* addBox(const QString& title, const QString& subtitle, bool checked, bool red);
    void paintClearButton();

    QCheckBox* m_video;
    QCheckBox* m_preferences;
    QCheckBox* m_local;
    QPushButton* m_clear;
    QPushButton* m_cancel;
};
