/*
 * Shows each student's per-field averages as a row of painted chips and updates them in place.
 * set() rebuilds the whole content from a CalificacionesState, pairing students with promedios by
 * index, and records each row's chips in m_chips in the fields' order. setPromedios() walks that
 * same grid and changes only chips whose text differs. It refuses when the student count differs,
 * so the caller falls back to set(). A failed load or an empty group leaves m_chips empty.
 */
#include "pages/trimestre/calificaciones_tab.h"

#include "pages/trimestre/trimestre_look.h"
#include "providers/campos_formativos.h"
#include "utils/promedios.h"
#include "widgets/app_look.h"
#include "widgets/eliding_label.h"
#include "widgets/flow_layout.h"
#include "widgets/material_colors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace MaterialColors;
namespace Look = TrimestreLook;
namespace Logic = TrimestreLogic;

namespace {

// The short name at 80 % opacity, ": " and the average, on the field's
// tint with a 20 % border.
class CampoChip : public QWidget {
public:
    // The name part is fixed here; only m_valor changes later through setPromedio, and the
    // accessible name always carries the same full text that is painted.
    CampoChip(const QString& campo, std::optional<double> promedio, QWidget* parent)
        : QWidget(parent), m_nombre(Logic::nombreCortoCampo(campo) + QStringLiteral(": ")),
          m_valor(Promedios::textoCalificacion(promedio)), m_color(Look::campoColor(campo)) {
        setAttribute(Qt::WA_TranslucentBackground);
        // A fixed policy makes FlowLayout place the chip at its sizeHint, which follows the text
        // width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text());
    }
    QString text() const { return m_nombre + m_valor; }
    // Returns early when the formatted text is unchanged, so refreshing with the same average
    // costs no relayout or repaint. Otherwise updateGeometry lets the flow rewrap, since the text
    // width, and so the sizeHint, may have changed.
    void setPromedio(std::optional<double> promedio) {
        const QString valor = Promedios::textoCalificacion(promedio);
        if (valor == m_valor)
            return;
        m_valor = valor;
        setAccessibleName(text());
        updateGeometry();
        update();
    }
    // The width is the text's advance plus 10 px on each side. The height is the font's line
    // height plus 4 px above and below, so the chip hugs its bold 12-point text.
    QSize sizeHint() const override {
        const QFontMetrics fm(chipFont());
        return {fm.horizontalAdvance(text()) + 2 * kPadH, fm.height() + 2 * kPadV};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1 px antialiased border falls on whole pixels instead of
        // blurring across two.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppColors::withAlpha(m_color, 0.2), 1));
        p.setBrush(AppColors::withAlpha(m_color, 0.08));
        // A radius of half the height makes both ends fully round.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(chipFont());
        const QFontMetrics fm(chipFont());
        QRect text = rect().adjusted(kPadH, 0, -kPadH, 0);
        p.setPen(AppColors::withAlpha(m_color, 0.8));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_nombre);
        // The value starts right after the name's measured width, in the full colour, so the two
        // parts read as one string in two strengths.
        text.setLeft(text.left() + fm.horizontalAdvance(m_nombre));
        p.setPen(m_color);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_valor);
    }

private:
    static constexpr int kPadH = 10;
    static constexpr int kPadV = 4;
    static QFont chipFont() { return AppFonts::font(12, QFont::Bold); }

    QString m_nombre;
    QString m_valor;
    QColor m_color;
};

} // namespace

CalificacionesTab::CalificacionesTab(QWidget* parent) : PanelBody(parent) {
    setObjectName(QStringLiteral("calificacionesTab"));
}

void CalificacionesTab::set(const CalificacionesState& state) {
    // Cleared before the content is rebuilt, so m_chips never refers to chips from an earlier
    // build. On the failure and no-student paths it stays empty, so setPromedios refuses any
    // non-empty list.
    m_chips.clear();
    QWidget* content = fresh();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (state.fallida) {
        column->addWidget(Look::failedLoadLabel(content));
        return;
    }
    if (state.alumnos.isEmpty()) {
        QLabel* none = Look::label(QStringLiteral("Aún no hay alumnos inscritos en este grupo."), 14, QFont::Normal,
                                   QColor(grey600), content);
        none->setObjectName(QStringLiteral("sinAlumnos"));
        none->setAlignment(Qt::AlignCenter);
        column->addSpacing(24);
        column->addWidget(none);
        column->addSpacing(24);
        return;
    }
    // The divider goes only between rows, never before the first.
    for (qsizetype i = 0; i < state.alumnos.size(); ++i) {
        if (i > 0)
            column->addWidget(Look::divider(content));
        auto* rowWidget = new QWidget(content);
        rowWidget->setObjectName(QStringLiteral("promedioAlumno"));
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(8, 10, 8, 10);
        row->setSpacing(12);
        // Numbering starts at 1: index 0 shows "1.".
        QLabel* number = Look::label(QString::number(i + 1) + QLatin1Char('.'), 14, QFont::Normal, QColor(grey500),
                                     rowWidget);
        number->setFixedWidth(28);
        row->addWidget(number, 0, Qt::AlignVCenter);
        auto* name = new ElidingLabel(state.alumnos.at(i).nombreCompleto(), 14, QFont::Bold, QColor(grey900),
                                      rowWidget);
        name->setObjectName(QStringLiteral("promedioAlumnoNombre"));
        name->setMinimumWidth(120);
        // The Ignored horizontal policy lets the eliding label shrink below its text width, down
        // to the 120 px minimum, instead of pushing the chips aside.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 2, Qt::AlignVCenter);
        auto* chips = new QWidget(rowWidget);
        auto* flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        // value(i) yields a default-constructed entry when promedios is shorter than alumnos, and
        // porCampo.value(c) likewise yields a default value, so missing averages do not index out
        // of range.
        const TrimestreLogic::PromediosAlumno promedios = state.promedios.value(i);
        const QStringList& campos = camposFormativos();
        // emplace_back appends this student's chip list and returns a reference to it, keeping
        // m_chips in the same order as the rows.
        QList<QWidget*>& mine = m_chips.emplace_back();
        for (qsizetype c = 0; c < campos.size(); ++c) {
            auto* chip = new CampoChip(campos.at(c), promedios.porCampo.value(c), chips);
            chip->setObjectName(QStringLiteral("campoChip"));
            flow->addWidget(chip);
            mine.append(chip);
        }
        // A stretch of 5 against the name's 2 gives the chips most of the row's spare width.
        row->addWidget(chips, 5);
        column->addWidget(rowWidget);
    }
}

bool CalificacionesTab::setPromedios(const QList<TrimestreLogic::PromediosAlumno>& promedios) {
    // A size mismatch means the rows on screen belong to a different student list; false tells the
    // caller to call set() instead.
    if (promedios.size() != m_chips.size())
        return false;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const QList<QWidget*>& chips = m_chips.at(i);
        // The cast holds because set() stores only CampoChip widgets in m_chips.
        for (qsizetype c = 0; c < chips.size(); ++c)
            static_cast<CampoChip*>(chips.at(c))->setPromedio(promedios.at(i).porCampo.value(c));
    }
    return true;
}
