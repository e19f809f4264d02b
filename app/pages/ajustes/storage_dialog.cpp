/*
 * Builds the modal dialog that asks which local data to clear. It holds three check boxes, each
 * with a note under it, and choice() returns their states as an AjustesLogic::StorageChoice. The
 * boxes start ticked as a default-built StorageChoice says. The clear button accepts only while
 * choice().any() is true, and Cancel rejects. The third box, for the local databases, is drawn in
 * red and turns the clear button red while it is ticked.
 */
#include "pages/ajustes/storage_dialog.h"

#include "widgets/modal_barrier.h"

#include "widgets/app_look.h"
#include "widgets/dialog_keys.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kRed = QStringLiteral("#F44336"); // red 500
} // namespace

StorageDialog::StorageDialog(QWidget* parent)
    : QDialog(parent) {
    ModalBarrier::install(this);
    setObjectName(QStringLiteral("storageDialog"));
    setWindowTitle(QStringLiteral("Gestión de Almacenamiento Local"));
    setModal(true);
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Gestión de Almacenamiento Local"), this);
    title->setFont(AppFonts::font(20, QFont::Medium));
    column->addWidget(title);
    auto* text =
        new QLabel(QStringLiteral("Selecciona qué datos deseas limpiar de esta computadora. La información "
                                  "respaldada en la nube no se perderá."),
                   this);
    text->setWordWrap(true);
    text->setFont(AppFonts::font(14));
    text->setStyleSheet(QStringLiteral("color: #616161;"));
    column->addWidget(text);

    // The starting ticks are read from a default-built StorageChoice rather than written here.
    const AjustesLogic::StorageChoice defaults;
    m_video = addBox(QStringLiteral("Caché de la Dududivur UDE"),
                     QStringLiteral("Obligará a descargar los últimos videos de internet."),
                     defaults.videoCache, false);
    m_video->setObjectName(QStringLiteral("videoCacheBox"));
    m_preferences =
        addBox(QStringLiteral("Preferencias de la App"),
               QStringLiteral("Restablece el tema, estado y automatización."), defaults.preferences, false);
    m_preferences->setObjectName(QStringLiteral("preferencesBox"));
    m_local = addBox(
        QStringLiteral("Bases de Datos Locales"),
        QStringLiteral("Borra escuelas, grupos y alumnos locales. Requiere descargar de la nube de nuevo."),
        defaults.localRecord, true);
    m_local->setObjectName(QStringLiteral("localRecordBox"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton { color: #757575; background: transparent; border: none; padding: 8px 16px; }"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_clear = new QPushButton(QStringLiteral("Borrar Seleccionados"), this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // With nothing ticked, the click is ignored and the dialog stays open, so this button
        // never accepts an empty choice.
        if (choice().any())
            accept();
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clear);
    column->addSpacing(4);
    column->addLayout(buttons);
    // It deletes: the choice takes a click.
    DialogKeys::enterPressesNothing(this);
    // Only the local-database box changes the button's colour, so only its toggles repaint it.
    connect(m_local, &QCheckBox::toggled, this, &StorageDialog::paintClearButton);
    // Painted once here to match the starting tick of that box.
    paintClearButton();
}

QCheckBox* StorageDialog::addBox(const QString& title, const QString& subtitle, bool checked, bool red) {
    auto* box = new QCheckBox(title, this);
    box->setChecked(checked);
    box->setFont(AppFonts::font(15, QFont::Medium));
    if (red)
        // The style draws the tick in the text colour, so both turn red.
        box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(kRed));
    auto* note = new QLabel(subtitle, this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setFont(AppFonts::font(13));
    // The 28px left margin indents the note under the box's text; the red box gets a red note too.
    note->setStyleSheet(
        QStringLiteral("color: %1; margin-left: 28px;").arg(red ? kRed : QStringLiteral("#757575")));
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(box);
    pair->addWidget(note);
    // layout() is the column made in the constructor. Boxes land in call order, after the text and
    // before the buttons, which the constructor adds after all three.
    static_cast<QVBoxLayout*>(layout())->addLayout(pair);
    return box;
}

AjustesLogic::StorageChoice StorageDialog::choice() const {
    // The braces fill StorageChoice in field order: video cache, preferences, then local record,
    // as the defaults are read above.
    return {m_video->isChecked(), m_preferences->isChecked(), m_local->isChecked()};
}

void StorageDialog::paintClearButton() {
    // Red while the box that deletes local records is ticked, otherwise the palette's highlight
    // colour.
    const QString background = m_local->isChecked() ? kRed : palette().color(QPalette::Highlight).name();
    m_clear->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                          "border-radius: 18px; padding: 8px 20px; font-weight: 500; }")
                               .arg(background));
}
