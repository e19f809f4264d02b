#pragma once

#include "widgets/card.h"

#include <QString>

// A student's round avatar: a face with long hair in pink 400 on pink 50
// when `genero` in lower case is "femenino" (blanks around it make another
// value), the icon font's face in blue 400 on blue 50 for anything else.
// Object name "avatarFemenino" or "avatarMasculino"; the face inside is
// "avatarIcon".
class StudentAvatar : public Card {
    Q_OBJECT
public:
    explicit StudentAvatar(const QString& genero, int diameter = 36, QWidget* parent = nullptr);

    static bool isFemenino(const QString& genero);
    bool femenino() const { return m_femenino; }

private:
    bool m_femenino;
};
