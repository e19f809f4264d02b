#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

class Card;
class ConfirmDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the schools screen's panels share.
namespace CentrosLook {

// A plain-text label (record texts never read as markup).
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
              QWidget* parent = nullptr);
// A round badge with one icon in it.
Card* circleIcon(const QString& icon, int diameter, int iconSize, const QColor& background, const QColor& color,
                 QWidget* parent = nullptr);
// Colours a badge made by circleIcon() anew.
void setCircleColors(Card* circle, const QColor& background, const QColor& color);
// A thin grey line across.
QWidget* divider(QWidget* parent = nullptr, const QColor& color = QColor());
// A flat button with an icon and text in one colour ("Ajustes", "Dar de baja").
QPushButton* textButton(const QString& icon, const QString& text, const QColor& color, QWidget* parent = nullptr);
// A filled button with a plus icon ("Nuevo Grupo", "Inscribir Alumno").
QPushButton* addButton(const QString& text, QWidget* parent = nullptr);
// A centred spinner, alone in its box.
QWidget* spinnerBox(QWidget* parent = nullptr);
// A list's empty state: a large grey icon over a line of grey text and one
// button, in the middle of the panel.
struct EmptyState {
    QWidget* widget;
    QPushButton* button;
};
EmptyState emptyState(const QString& icon, const QString& text, const QString& buttonText, QWidget* parent);
// The light grey strip over a list; its contents go in `row`.
struct HeaderStrip {
    QWidget* widget;
    QHBoxLayout* row;
};
HeaderStrip headerStrip(const QMargins& margins, QWidget* parent);

} // namespace CentrosLook
