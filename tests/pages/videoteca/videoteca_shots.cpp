// Renders the video library and the grade screen offscreen in their main
// states, so their look can be checked by eye:
//   QT_QPA_PLATFORM=offscreen videoteca_shots
// The pictures land in /tmp/videoteca-shots/videoteca-*.png.

#include "pages/videoteca/videoteca_test_support.h"

#include "pages/videoteca/grade_content_page.h"
#include "pages/videoteca/videoteca_cards.h"
#include "pages/videoteca/videoteca_nem_page.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

using namespace videotest;
using namespace VideotecaCards;
using VideotecaLogic::PeriodKind;

namespace {

// Runs a nested event loop for ms milliseconds, so timers, animations and network replies can
// progress before a picture is taken.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString shotDir() {
    return QDir::temp().filePath(QStringLiteral("videoteca-shots"));
}

// Creates the folder on every call and saves the widget's grab as videoteca-<name>.png.
void save(QWidget* w, const QString& name) {
    QDir().mkpath(shotDir());
    w->grab().save(QDir(shotDir()).filePath(QStringLiteral("videoteca-") + name + QStringLiteral(".png")));
}

// Uses the same domain and short link host as the tests, so the sample's links are recognised.
VideotecaLogic::VideoServiceSettings sampleHosts() {
    VideotecaLogic::VideoServiceSettings settings;
    settings.domain = QStringLiteral("video.example.org");
    settings.shortLinkHost = QStringLiteral("v.example.org");
    // No thumbnails are reachable here: the image's own fallback shows.
    settings.thumbnailHost = QStringLiteral("http://127.0.0.1:9");
    return settings;
}

void library(const QString& name, QSize size, bool waiting) {
    UiFixture ui(size);
    // These are declared after ui, so they are destroyed before it: the client is disposed first,
    // then the server is closed, while the page still exists. When waiting is false, neither is
    // created.
    std::unique_ptr<SilentServer> server;
    std::unique_ptr<ClientAt> client;
    if (waiting) {
        server = std::make_unique<SilentServer>();
        client = std::make_unique<ClientAt>(server->url());
    }
    auto* page = new VideotecaNemPage;
    ui.navigator->push(page);
    settle();
    wait(waiting ? 700 : 200);
    save(&ui.window, name);
}

// Builds a grade page from entry, lets step bring it to the state to be shown, settles, waits 300
// ms and saves a picture of the window. step receives the page and the fixture.
template <typename Step> void grade(const QString& name, const Json& entry, Step step, QSize size = {1100, 850}) {
    UiFixture ui(size);
    auto* page = new GradeContentPage(entry, QStringLiteral("1er Grado"), QColor(0xFF8B2B3F), sampleHosts());
    ui.navigator->push(page);
    settle();
    step(page, ui);
    settle();
    wait(300);
    save(&ui.window, name);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, because the platform plugin is chosen at that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installLook();

    library(QStringLiteral("library-waiting"), {1100, 850}, true);
    library(QStringLiteral("library-loaded"), {1100, 850}, false);
    library(QStringLiteral("library-narrow"), {800, 900}, false);
    library(QStringLiteral("library-smallest"), {800, 600}, false);

    // Leaves the page in the state it opens in.
    auto none = [](GradeContentPage*, UiFixture&) {};
    grade(QStringLiteral("grade-prompt"), sampleGrade(), none);
    grade(QStringLiteral("grade-empty-entry"), Json::object(), none);
    // Week periods are selected with index -1.
    grade(QStringLiteral("grade-week"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::semanaInicio, -1, QStringLiteral("Semana de inicio"));
    });
    grade(QStringLiteral("grade-fields"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
    });
    grade(QStringLiteral("grade-fields-narrow"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
    }, QSize(800, 700));
    grade(QStringLiteral("grade-categories"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
        p->onCampoSelected(0);
    });
    grade(QStringLiteral("grade-category-videos"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
        p->onCampoSelected(0);
        p->onCategorySelected(0);
    });
    grade(
        QStringLiteral("grade-category-videos-smallest"), sampleGrade(),
        [](GradeContentPage* p, UiFixture&) {
            p->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
            p->onCampoSelected(0);
            p->onCategorySelected(0);
        },
        QSize(800, 600));
    grade(QStringLiteral("grade-empty-category"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::trimestre, 0, QStringLiteral("1er Trimestre"));
        p->onCampoSelected(0);
        p->onCategorySelected(1);
    });
    grade(QStringLiteral("grade-empty-trimester"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::trimestre, 1, QStringLiteral("2do Trimestre"));
    });
    grade(QStringLiteral("grade-link-error"), sampleGrade(), [](GradeContentPage* p, UiFixture&) {
        p->onPeriodSelected(PeriodKind::semanaCierre, -1, QStringLiteral("Semana de cierre"));
        // Requests a javascript: link, which the page refuses, so the picture shows the error bar.
        p->launchUrl(QStringLiteral("javascript:alert(1)"));
    });
    // Returns without app.exec(): all of the work ran in nested event loops.
    return 0;
}
