#pragma once

// The name wheel as drawn: the segments with their names, the hub and the
// pointer. The wheel turns clockwise by the angle it is given.

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

namespace RuletaWheel {

// The wheel in `square` (its width is the diameter), turned clockwise by
// `angle` radians about its centre, segment i in the colour of participant i.
void paintWheel(QPainter& p, const QRectF& square, const QStringList& names, const QColor& primary,
                double angle);
// The pointer: a triangle (0, 0), (w, 0), (w/2, h) with a drop shadow.
void paintPointer(QPainter& p, const QRectF& box, const QColor& color);

} // namespace RuletaWheel

// The 420 × 420 area: the wheel (400 across) in the middle, the hub over
// it and the pointer at the top centre.
class WheelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAreaSize = 420;
    static constexpr int kWheelSize = 400;

    explicit WheelView(QWidget* parent = nullptr);

    void setNames(const QStringList& names);
    const QStringList& names() const { return m_names; }
    void setAngle(double angle);
    double angle() const { return m_angle; }
    void setSpinning(bool spinning);

    // The wheel alone (no hub, no pointer) as it is drawn now, kWheelSize
    // across.
    QImage wheelImage() const;

    QSize sizeHint() const override { return {kAreaSize, kAreaSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The wheel at angle 0, drawn once per set of names, colour and pixel
    // ratio: a spin turns this picture instead of drawing every segment and
    // name again at each of its frames. At rest the wheel is drawn for real,
    // so its names stay sharp at any angle.
    const QImage& face(const QColor& primary);

    QStringList m_names;
    double m_angle = 0;
    bool m_spinning = false;
    QImage m_face;
    QRgb m_faceColor = 0;
};
