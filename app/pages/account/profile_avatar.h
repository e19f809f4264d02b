#pragma once

#include <QWidget>

// The round badge at the top of the profile edit screen: a person icon in
// the primary colour on the primary colour at 12 %.
class ProfileAvatar : public QWidget {
    Q_OBJECT
public:
    ProfileAvatar(int radius, int iconSize, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    int m_radius;
    int m_iconSize;
};
