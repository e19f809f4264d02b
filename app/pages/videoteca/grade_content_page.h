#pragma once

#include "pages/videoteca/videoteca_logic.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace VideotecaCards {
class SidebarEntry;
}

// The curriculum videos of one grade: a sidebar of its periods (week of
// start, the trimesters, week of close) and a panel that walks a week's
// videos, or a trimester's fields, a field's categories and a category's
// videos. A tap on a video opens its link in the browser. The grade entry
// is read once, when the screen is made; the screen starts with no period.
class GradeContentPage : public QWidget {
    Q_OBJECT
public:
    GradeContentPage(const VideotecaLogic::Json& gradeEntry, const QString& gradeTitle, const QColor& gradeColor,
                     QWidget* parent = nullptr);
    GradeContentPage(const VideotecaLogic::Json& gradeEntry, const QString& gradeTitle, const QColor& gradeColor,
                     VideotecaLogic::VideoServiceSettings settings, QWidget* parent = nullptr);

    const VideotecaLogic::GradeContent& content() const { return m_content; }
    const VideotecaLogic::GradeContentState& state() const { return m_state; }
    QString gradeTitle() const { return m_title; }
    QColor gradeColor() const { return m_color; }

    // The state changes; each rebuilds the screen.
    void onPeriodSelected(VideotecaLogic::PeriodKind kind, int trimester, const QString& label);
    void onCampoSelected(int campo);
    void onCategorySelected(int category);
    void onBackFromCampo();
    void onBackFromCategory();

    // Opens a video's link in the system's browser; a link that is not an
    // http(s) address with a host, or that the system does not take, shows
    // "Could not open video: " and the link.
    void launchUrl(const QString& link);

signals:
    void rebuilt();
    // A launch has ended; `opened` when the system took the link.
    void launchFinished(const QString& link, bool opened);

private:
    static QCoro::Task<void> launch(QPointer<GradeContentPage> self, QString link);
    void rebuild();
    void buildSidebar();
    QWidget* buildPanel();
    QWidget* header(const QString& title, const QString& subtitle, bool back);
    QWidget* videoGrid(const QList<VideotecaLogic::Video>& videos);
    QWidget* emptyNotice();
    QWidget* prompt();

    VideotecaLogic::GradeContent m_content;
    VideotecaLogic::GradeContentState m_state;
    VideotecaLogic::VideoServiceSettings m_settings;
    QString m_title;
    QColor m_color;

    QVBoxLayout* m_sidebarColumn = nullptr;
    QList<QPair<VideotecaCards::SidebarEntry*, std::function<bool()>>> m_sidebarEntries;
    QVBoxLayout* m_panelHolder = nullptr;
    QWidget* m_panel = nullptr;
};
