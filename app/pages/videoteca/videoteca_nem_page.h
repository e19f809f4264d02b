#pragma once

#include "services/videoteca_service.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class GradeContentPage;
namespace VideotecaCards {
class GradeCard;
class VideoCard;
} // namespace VideotecaCards

// The landing screen of the video library: one card per grade, which opens
// that grade's content, and three featured videos. It asks the video
// library service for the table once, when it is made; until the table is
// there the cards show the built-in one under the loading shimmer and do
// nothing when tapped.
class VideotecaNemPage : public QWidget {
    Q_OBJECT
public:
    struct GradeCardInfo {
        QString title;
        quint32 argb;
        QString imageName;
    };
    struct FeaturedVideo {
        QString title;
        quint32 argb;
    };
    static const QList<GradeCardInfo>& gradeCards();
    static const QList<FeaturedVideo>& featuredVideos();

    explicit VideotecaNemPage(QWidget* parent = nullptr);

    bool isWaiting() const { return m_waiting; }
    const VideotecaService::Table& table() const { return m_table; }
    QList<VideotecaCards::GradeCard*> gradeCardWidgets() const { return m_gradeCards; }
    QList<VideotecaCards::VideoCard*> featuredCardWidgets() const { return m_featuredCards; }

    // What a tap on the grade card at `index` does: nothing while waiting
    // (none is returned), else the grade screen pushed with that grade.
    GradeContentPage* openGrade(int index);

signals:
    // The service's table is in.
    void tableArrived();

private:
    static QCoro::Task<void> load(QPointer<VideotecaNemPage> self);
    void showTable(VideotecaService::Table table);
    QWidget* buildContent();

    bool m_waiting = true;
    // How far the content reaches past its column for the cards' shadows.
    int m_sideRoom = 0;
    VideotecaService::Table m_table;
    QList<VideotecaCards::GradeCard*> m_gradeCards;
    QList<VideotecaCards::VideoCard*> m_featuredCards;
};
