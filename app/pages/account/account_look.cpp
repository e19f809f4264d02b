/*
 * Builds the pieces the account screens share. centredCard nests host, scroll area, canvas, a
 * wrapper box and the Card, with stretches on every side that centre the box. applySpacing gives
 * the wrapper margins equal to the room the card's shadow needs. setCardCompact later finds the
 * wrapper and the canvas layout through the card's parents, so it works only on cards built by
 * centredCard. The card properties "cardMaxWidth", "roomyPadding" and "compactCard" carry state
 * between these calls. The other helpers style labels, buttons, icons and text fields.
 */
#include "account_look.h"

#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/card.h"
#include "widgets/material_icons.h"
#include "widgets/outlined_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace AccountLook {

namespace {

// The card's shadow, and the page's margins outside the room the shadow
// takes (the wrapper around the card keeps exactly that room: the shadow
// is drawn through the wrapper, which cuts whatever reaches past it).
struct CardSpacing {
    int blur;
    QPointF offset;
    QMargins canvas;
};
constexpr int kShadowAlpha = 28;
const CardSpacing kRoomy{32, QPointF(0, 10), QMargins(8, 26, 8, 6)};
// Narrow windows: a shorter shadow, so the card keeps its width.
const CardSpacing kCompact{12, QPointF(0, 4), QMargins(4, 18, 4, 14)};

// The margins must be read after setShadow, because shadowMargins reflects the shadow just set.
// The wrapper's width cap is the card's cap plus the left and right room: a cap of 420 with 20 px
// of room on each side gives 460.
void applySpacing(Card* card, QWidget* box, QLayout* canvas, const CardSpacing& spacing) {
    card->setShadow(spacing.blur, QColor(0, 0, 0, kShadowAlpha), spacing.offset);
    const QMargins room = card->shadowMargins();
    box->layout()->setContentsMargins(room);
    // A card without the property reads 0 here, and its wrapper is then left without a width
    // limit.
    const int maxWidth = card->property("cardMaxWidth").toInt();
    if (maxWidth > 0)
        box->setMaximumWidth(maxWidth + room.left() + room.right());
    canvas->setContentsMargins(spacing.canvas);
}

} // namespace

Card* centredCard(QWidget* host, const QColor& background, int maxWidth, QWidget** wrapper) {
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("accountCanvas"));
    canvas->setAttribute(Qt::WA_StyledBackground);
    canvas->setStyleSheet(QStringLiteral("#accountCanvas { background-color: %1; }").arg(background.name()));
    scroll->setWidget(canvas);

    auto* rows = new QVBoxLayout(canvas);
    rows->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* box = new QWidget(canvas);
    box->setObjectName(QStringLiteral("cardShadowRoom"));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    new QVBoxLayout(box);
    auto* card = new Card(box);
    card->setRadius(cardRadius);
    card->setBorderColor(QColor());
    card->setProperty("cardMaxWidth", maxWidth);
    box->layout()->addWidget(card);
    applySpacing(card, box, rows, kRoomy);
    // A stretch of 100 against 1 on each side lets the box take almost all the width up to its
    // maximum. The side stretches take whatever is left, which keeps the box centred.
    row->addWidget(box, 100);
    row->addStretch(1);
    rows->addLayout(row);
    rows->addStretch(1);
    if (wrapper)
        *wrapper = box;
    return card;
}

void setCardCompact(Card* card, bool compact) {
    if (!card || !card->layout() || !card->parentWidget() || !card->parentWidget()->parentWidget())
        return;
    // The property is unset until the first call. A repeated call with the same state returns at
    // once, so nothing is applied twice.
    const QVariant current = card->property("compactCard");
    if (current.isValid() && current.toBool() == compact)
        return;
    QLayout* inside = card->layout();
    QWidget* box = card->parentWidget();
    QLayout* canvas = box->parentWidget()->layout();
    if (!box->layout() || !canvas)
        return;
    if (!current.isValid())
        card->setProperty("roomyPadding", QVariant::fromValue(inside->contentsMargins()));
    const QMargins roomy = card->property("roomyPadding").value<QMargins>();
    card->setProperty("compactCard", compact);
    // The compact padding keeps 20 px on the sides and takes 8 px off the top and bottom: a roomy
    // 32/40/32/40 becomes 20/32/20/32.
    inside->setContentsMargins(compact ? QMargins(20, roomy.top() - 8, 20, roomy.bottom() - 8) : roomy);
    applySpacing(card, box, canvas, compact ? kCompact : kRoomy);
}

QLabel* label(const QString& text, int pixelSize, QRgb color, bool bold, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(AppFonts::font(pixelSize, bold ? QFont::Bold : QFont::Normal));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                         .arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    return l;
}

QPushButton* textButton(const QString& text, QRgb color, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("variant", QStringLiteral("text"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    // A colour of 0 sets no style sheet, so the button keeps the theme's colour. When a colour is
    // given, the disabled state gets its own fixed grey.
    if (color != 0)
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: #BDBDBD; }")
                             .arg(QColor::fromRgba(color).name()));
    return b;
}

IconLabel* primaryIcon(const QString& name, int size, QWidget* parent) {
    auto* icon = new IconLabel(name, size, AppTheme::instance()->primary(), parent);
    // The icon is the connection's context object, so the connection ends when the icon is
    // destroyed.
    QObject::connect(AppTheme::instance(), &AppTheme::primaryChanged, icon,
                     [icon](const QColor& color) { icon->setColor(color); });
    return icon;
}

void acceptDigitsOnly(OutlinedTextField* field) {
    QLineEdit* edit = field->lineEdit();
    // The pattern also matches empty text, so the field can still be cleared. The validator is
    // parented to the line edit, which deletes it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
}

void revalidateWhileInvalid(OutlinedTextField* field) {
    // Fields without an error are never checked while typing; only one already showing an error is
    // checked on each change.
    QObject::connect(field, &OutlinedTextField::textChanged, field, [field] {
        if (!field->errorText().isEmpty())
            field->validate();
    });
}

void setBusy(BusyButton* button, bool busy) {
    // The minimum size is read before setBusy changes it. When busy ends, the width is freed to 0
    // and the height is capped at mainButtonHeight: a minimum height of 60 becomes 52, and 0 stays
    // 0.
    const QSize minimum = button->minimumSize();
    button->setBusy(busy);
    if (!busy)
        button->setMinimumSize(0, minimum.height() > 0 ? qMin(minimum.height(), mainButtonHeight) : 0);
}

void styleMainButton(QPushButton* button) {
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(mainButtonHeight);
    button->setFont(AppFonts::font(16, QFont::Bold));
    button->setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 12px; min-height: %1px; padding: 0px 16px; }")
            .arg(mainButtonHeight));
}

} // namespace AccountLook
