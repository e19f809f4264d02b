#include "services/export/name_format.h"
#include "services/export/student_lists.h"

#include "services/export/file_output.h"
#include "services/export/xml_text.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace exportacion {

QStringList studentListHeader() {
    return {QStringLiteral("NO"),           QStringLiteral("MATRICULA"), QStringLiteral("NOMBRE"),
            QStringLiteral("CURP"),         QStringLiteral("GENERO"),    QStringLiteral("EDAD"),
            QStringLiteral("OBSERVACIONES")};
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

// A cell's text broken into lines at its width. A word wider than the
// cell breaks where it must, so no text runs into the next column.
struct CellText {
    std::unique_ptr<QTextLayout> layout;
    QList<qreal> tops; // of each line, from the first line's top
    qreal height = 0;  // of all lines

    int lines() const { return int(tops.size()); }
    // Where line i starts; the end of the text for i = lines().
    qreal top(int i) const { return i < lines() ? tops.at(i) : height; }
    // The end of the lines from `from` on that fit in `room`.
    int fitting(int from, qreal room) const {
        int n = from;
        while (n < lines() && top(n + 1) - top(from) <= room)
            ++n;
        return n;
    }
};

CellText layOut(const QString& text, const QFont& font, qreal width, Qt::Alignment align,
                const QPaintDevice* device) {
    QString shown = xmlSafe(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : shown) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QChar::LineSeparator;
        else if (c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    CellText cell;
    cell.layout = std::make_unique<QTextLayout>(shown, font, device);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    cell.layout->setTextOption(option);
    cell.layout->beginLayout();
    for (QTextLine line = cell.layout->createLine(); line.isValid(); line = cell.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, cell.height));
        cell.tops.append(cell.height);
        cell.height += line.height();
    }
    cell.layout->endLayout();
    return cell;
}

} // namespace

QByteArray studentPdf(const RegistroDatos& datos, bool withStudents) {
    // Text layout needs the font database, which only a GUI application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw DocumentError(QStringLiteral("El PDF necesita la aplicación gráfica"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // Drawn in device units at a fine resolution: at 72 units an inch
        // glyph advances are rounded to whole points and headers that just
        // fit wrap.
        constexpr int kDpi = 1200;
        constexpr qreal k = kDpi / 72.0; // device units per point
        QPdfWriter writer(&buffer);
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
            painter.drawText(QRectF(0, 0, 500 * k, 30 * k), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("ALUMNOS"));

            QList<qreal> widths{30 * k, 70 * k, 200 * k, 100 * k, 60 * k, 40 * k};
            qreal fixed = 0;
            for (qreal w : widths)
                fixed += w;
            widths.append(std::max<qreal>(width - fixed, 20 * k));

            qreal y = 40 * k;
            auto newPage = [&] {
                if (!writer.newPage())
                    throw DocumentError(QStringLiteral("No se pudo añadir una página al PDF"));
                y = 0;
            };
            // Lines that end within this much of the room still fit: the
            // sums of line heights carry rounding.
            const qreal slack = 0.01 * k;
            auto drawRow = [&](const QStringList& texts, const QFont& font, bool isHeader) {
                std::vector<CellText> cells;
                qreal content = 0;
                for (int c = 0; c < texts.size(); ++c) {
                    Qt::Alignment align = Qt::AlignHCenter;
                    if (!isHeader && (c == 2 || c == 6))
                        align = Qt::AlignLeft;
                    cells.push_back(layOut(texts.at(c), font, widths.at(c) - 2 * padding, align, &writer));
                    content = std::max(content, cells.back().height);
                }
                // A row that fits on a page is kept whole; a taller one
                // fills the room left and goes on, page after page, broken
                // between lines, each piece with its own borders.
                if (y + content + 2 * padding > height + slack && y > 0 && content + 2 * padding <= height)
                    newPage();
                std::vector<int> from(cells.size(), 0); // each cell's first line not yet drawn
                for (;;) {
                    qreal rest = 0; // the tallest of the cells' undrawn lines
                    for (size_t c = 0; c < cells.size(); ++c)
                        rest = std::max(rest, cells[c].height - cells[c].top(from[c]));
                    const bool last = y + rest + 2 * padding <= height + slack;
                    std::vector<int> to(cells.size());
                    bool progress = false;
                    for (size_t c = 0; c < cells.size(); ++c) {
                        to[c] = last ? cells[c].lines()
                                     : cells[c].fitting(from[c], height - y - 2 * padding + slack);
                        progress = progress || to[c] > from[c];
                    }
                    if (!last && !progress) {
                        if (y > 0) {
                            newPage();
                            continue;
                        }
                        // Not one line fits an empty page: one each, to go on.
                        for (size_t c = 0; c < cells.size(); ++c)
                            to[c] = std::min(from[c] + 1, cells[c].lines());
                    }
                    const qreal piece = last ? rest + 2 * padding : height - y;
                    painter.setFont(font);
                    qreal x = 0;
                    for (size_t c = 0; c < cells.size(); ++c) {
                        const CellText& cell = cells[c];
                        const QRectF box(x, y, widths.at(int(c)), piece);
                        if (isHeader)
                            painter.fillRect(box, QColor(70, 161, 217));
                        painter.setPen(QPen(Qt::black, k)); // one point
                        painter.drawRect(box);
                        painter.setPen(isHeader ? Qt::white : Qt::black);
                        // Header texts sit in the middle of their cells.
                        const qreal shown = cell.top(to[c]) - cell.top(from[c]);
                        const qreal dy = isHeader ? (piece - 2 * padding - shown) / 2 : 0;
                        for (int i = from[c]; i < to[c]; ++i)
                            cell.layout->lineAt(i).draw(
                                &painter, QPointF(x + padding, y + padding + dy - cell.top(from[c])));
                        x += widths.at(int(c));
                    }
                    if (last) {
                        y += piece;
                        return;
                    }
                    from = to;
                    newPage();
                }
            };
            drawRow(studentListHeader(), header, true);
            for (int i = 0; i < datos.alumnos.size(); ++i)
                drawRow(studentListRow(datos, i), body, false);
        }
        if (!painter.end())
            throw DocumentError(QStringLiteral("No se pudo terminar el PDF"));
    }
    return buffer.data();
}

void writeStudentPdf(const RegistroDatos& datos, bool withStudents, const QString& path) {
    writeWholeFile(path, studentPdf(datos, withStudents));
}

} // namespace exportacion
