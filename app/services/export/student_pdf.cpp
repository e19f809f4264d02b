#include "services/export/name_format.h"
#include "services/export/student_lists.h"

#include <QFont>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace exportacion {

QStringList studentListHeader() {
    return {QStringLiteral("NO"),   QStringLiteral("MATRICULA"), QStringLiteral("NOMBRE"), QStringLiteral("CURP"),
            QStringLiteral("GENERO"), QStringLiteral("EDAD"),    QStringLiteral("OBSERVACIONES")};
}

QStringList studentListRow(const RegistroDatos& datos, int index) {
    const Alumno& a = datos.alumnos.at(index);
    return {QString::number(index + 1),
            a.matricula.value_or(QString()),
            applyNameFormat(a.nombreCompleto(), datos.formatoAlumnos),
            QString(), // the CURP column is left for the teacher to fill in
            a.genero,
            a.edad ? QString::number(*a.edad) : QString(),
            a.observaciones.value_or(QString())};
}

namespace {

QFont helvetica(qreal points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // Plain glyph runs: the PDF stays a simple text document and every
    // character maps back to its text.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

constexpr qreal kPadding = 5.0;

} // namespace

void writeStudentPdf(const RegistroDatos& datos, bool withStudents, const QString& path) {
    // Text layout needs the font database, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw DocumentError(QStringLiteral("El PDF necesita la aplicación gráfica"));
    // Drawn in device units at a fine resolution: at 72 units an inch glyph
    // advances are rounded to whole points and headers that just fit wrap.
    constexpr int kDpi = 1200;
    constexpr qreal k = kDpi / 72.0; // device units per point
    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setCreator(QStringLiteral("Registro Trimestral"));
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(40, 40, 40, 40),
                             QPageLayout::Point);
    if (!writer.setPageLayout(layout))
        throw DocumentError(QStringLiteral("No se pudo preparar la página del PDF"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw DocumentError(QStringLiteral("No se pudo escribir el PDF"));
    if (withStudents) {
        const QRectF area = layout.paintRect(QPageLayout::Point);
        const qreal width = area.width() * k;
        const qreal height = area.height() * k;
        const QFont title = helvetica(18, true);
        const QFont header = helvetica(10, true);
        const QFont body = helvetica(10, false);
        const qreal padding = kPadding * k;
        painter.setFont(title);
        painter.drawText(QRectF(0, 0, 500 * k, 30 * k), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("ALUMNOS"));

        QList<qreal> widths{30 * k, 70 * k, 200 * k, 100 * k, 60 * k, 40 * k};
        qreal fixed = 0;
        for (qreal w : widths)
            fixed += w;
        widths.append(std::max<qreal>(width - fixed, 20 * k));

        const int wrap = Qt::TextWordWrap;
        auto rowHeight = [&](const QStringList& cells, const QFont& font) {
            const QFontMetricsF fm(font, &writer);
            qreal h = fm.height();
            for (int c = 0; c < cells.size(); ++c) {
                const QRectF box(0, 0, widths.at(c) - 2 * padding, 1e9);
                h = std::max(h, fm.boundingRect(box, wrap, cells.at(c)).height());
            }
            return h + 2 * padding;
        };
        qreal y = 40 * k;
        auto drawRow = [&](const QStringList& cells, const QFont& font, bool isHeader) {
            const qreal h = rowHeight(cells, font);
            if (y + h > height && y > 0) {
                writer.newPage();
                y = 0;
            }
            painter.setFont(font);
            qreal x = 0;
            for (int c = 0; c < cells.size(); ++c) {
                const QRectF cell(x, y, widths.at(c), h);
                if (isHeader)
                    painter.fillRect(cell, QColor(70, 161, 217));
                painter.setPen(QPen(Qt::black, k)); // one point
                painter.drawRect(cell);
                int flags = wrap;
                if (isHeader)
                    flags |= Qt::AlignCenter;
                else if (c == 2 || c == 6)
                    flags |= Qt::AlignLeft | Qt::AlignTop;
                else
                    flags |= Qt::AlignHCenter | Qt::AlignTop;
                painter.setPen(isHeader ? Qt::white : Qt::black);
                painter.drawText(cell.adjusted(padding, padding, -padding, -padding), flags, cells.at(c));
                x += widths.at(c);
            }
            y += h;
        };
        drawRow(studentListHeader(), header, true);
        for (int i = 0; i < datos.alumnos.size(); ++i)
            drawRow(studentListRow(datos, i), body, false);
    }
    if (!painter.end())
        throw DocumentError(QStringLiteral("No se pudo terminar el PDF"));
}

} // namespace exportacion
