#pragma once

#include <QWidget>

class QAbstractAnimation;

// The floating school icon of the sign-in screen: a white school icon
// (120) in a circle of white at 15 % with an inner padding of 32, moving
// between its place and 8 % of its own height lower and back, 3 s each
// way, for as long as it exists.
class FloatingHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 120;
    static constexpr int padding = 32;
    static constexpr int periodMs = 3000;
    static constexpr qreal travel = 0.08;

    explicit FloatingHero(QWidget* parent = nullptr);

    QAbstractAnimation* animation() const { return m_animation; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QAbstractAnimation* m_animation;
};

// The decorative side of the sign-in screen: a diagonal gradient of the
// primary colour with two faint circles, and the floating hero above the
// product's title and tagline.
class LoginHeroPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Plumaris App Pro");
    static inline const QString tagline =
        QStringLiteral("La herramienta definitiva para la\nNueva Escuela Mexicana");

    explicit LoginHeroPanel(QWidget* parent = nullptr);

    FloatingHero* hero() const { return m_hero; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    FloatingHero* m_hero;
};
