#pragma once

#include "pages/exportacion/export_registro_logic.h"
#include "widgets/card.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>

class BusyButton;
class OutlinedDropdown;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVariantAnimation;

// One section of the export: its check box at the end of the title row and
// its options below, shown only while it is checked. A checked card is
// tinted and outlined in the primary colour.
class ExportSectionCard : public Card {
    Q_OBJECT
public:
    ExportSectionCard(const QString& title, const QString& subtitle, const QColor& primary, QWidget* parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const;
    QCheckBox* checkBox() const { return m_check; }
    // Where the card's option rows go.
    QWidget* options() const { return m_options; }

signals:
    void toggled(bool checked);

private:
    void paintState(qreal t);

    QColor m_primary;
    QLabel* m_title;
    QCheckBox* m_check;
    QWidget* m_options;
    QVariantAnimation* m_fade;
    qreal m_t = 0.0;
};

// The quarterly record export of one group and trimester: period, folder,
// sections with their options and the file format; "Guardar Reporte"
// gathers the data from the stores and writes the file.
class ExportRegistroModal : public QDialog {
    Q_OBJECT
public:
    ExportRegistroModal(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent = nullptr);

    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }
    int trimestre() const { return m_trimestre; }
    const ExportRegistroState& state() const { return m_state; }

    // What a chosen folder or period does, as the pickers call them.
    void chooseFolder(const QString& folder);
    void choosePeriodo(const QDate& start, const QDate& end);

    // How the output folder is shown after an export; the platform's URL
    // opener unless replaced (tests).
    using FolderOpener = std::function<void(const QUrl&)>;
    static void setFolderOpener(FolderOpener opener);

private:
    void loadDefaultDates();
    void build();
    void refresh();
    void toggleSection(ExportRegistroLogic::Section section, bool on);
    void seleccionarRangos();
    QWidget* buildOptionDropdown(QWidget* parent, const QString& label, const QList<std::pair<QString, QString>>& items,
                                 const QString& name, std::function<void(const QString&)> onChosen);
    ExportSectionCard* buildSectionCard(const QString& title, const QString& subtitle, const QString& name);

    static QCoro::Task<void> generarRegistro(QPointer<ExportRegistroModal> self);
    static QCoro::Task<void> elegirCarpeta(QPointer<ExportRegistroModal> self);
    static void openFolder(const QString& folder);

    QString m_grupoId;
    QString m_grupoNombre;
    int m_trimestre;
    ExportRegistroState m_state;
    QColor m_primary;

    QLabel* m_periodo = nullptr;
    QLabel* m_carpeta = nullptr;
    std::array<ExportSectionCard*, 4> m_cards{};
    struct FormatChoice {
        ExportFormat format;
        QRadioButton* radio = nullptr;
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
        QString subtitleText;
    };
    std::array<FormatChoice, 3> m_formats{};
    QPushButton* m_cancel = nullptr;
    BusyButton* m_save = nullptr;
};
