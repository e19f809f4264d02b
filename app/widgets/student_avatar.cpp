#include "widgets/student_avatar.h"

#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include <QVBoxLayout>

using namespace MaterialColors;

bool StudentAvatar::isFemenino(const QString& genero) {
    return genero.trimmed().toLower() == QLatin1String("femenino");
}

StudentAvatar::StudentAvatar(const QString& genero, int diameter, QWidget* parent)
    : Card(parent), m_femenino(isFemenino(genero)) {
    setObjectName(m_femenino ? QStringLiteral("avatarFemenino") : QStringLiteral("avatarMasculino"));
    setFixedSize(diameter, diameter);
    setRadius(diameter / 2);
    setBorderColor(QColor());
    setBackground(QColor(m_femenino ? pink50 : blue50));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const int iconSize = diameter * 22 / 36;
    layout->addWidget(new IconLabel(m_femenino ? QStringLiteral("face_retouching_natural") : QStringLiteral("face"),
                                    iconSize, QColor(m_femenino ? pink400 : blue400), this),
                      0, Qt::AlignCenter);
}
