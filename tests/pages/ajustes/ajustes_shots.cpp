// Renders the settings screen offscreen in its main states, so its look can
// be checked by eye:
//   QT_QPA_PLATFORM=offscreen ajustes_shots
// The pictures land in /tmp/ajustes-shots/ajustes-*.png.

#include "pages/ajustes/ajustes_test_support.h"

#include "pages/ajustes/busy_overlay.h"
#include "pages/ajustes/storage_dialog.h"
#include "pages/ajustes/trimestre_dates_dialog.h"
#include "services/preferences_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/switch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace ajustestest;

namespace {

// The shots folder under the system temp folder; `save` and `saveBars` both write here.
QString shotDir() {
    return QDir::temp().filePath(QStringLiteral("ajustes-shots"));
}

// Creates the folder on every call, so the first picture needs no setup; the file is named
// `ajustes-<name>.png`.
void save(QWidget* w, const QString& name) {
    QDir().mkpath(shotDir());
    w->grab().save(QDir(shotDir()).filePath(QStringLiteral("ajustes-") + name + QStringLiteral(".png")));
}

// The bars one under the other, each as grabbed from the window's foot.
QList<QImage> g_bars;
// Keeps only the window's bottom 80 pixels at full width, on the assumption that the floating bar
// sits inside that strip.
void keepBar(QWidget* window) {
    const QPixmap all = window->grab();
    g_bars.append(all.copy(0, all.height() - 80, all.width(), 80).toImage());
}
// With no strips kept, no picture is written.
void saveBars() {
    if (g_bars.isEmpty())
        return;
    // The canvas takes the first strip's width and 80 pixels per strip, so five strips make a
    // picture 400 pixels tall; the white fill shows wherever a strip is narrower.
    QImage out(g_bars.first().width(), 80 * int(g_bars.size()), QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    for (int i = 0; i < g_bars.size(); ++i)
        p.drawImage(0, 80 * i, g_bars.at(i));
    p.end();
    out.save(QDir(shotDir()).filePath(QStringLiteral("ajustes-bars.png")));
}

// `fraction` is a percentage, 0 to 100. It is multiplied before dividing so integer division does
// not round it to zero: a maximum of 1200 at 60 gives 720.
void scrollTo(AjustesPage* page, int fraction) {
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("settingsList"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * fraction / 100);
    settle(50);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication exists, so the tool runs without a display even when the variable
    // was not given.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAccountLook();
    // A fixed clock keeps dates and the school year the same from one run to the next.
    pinNow(QDateTime(QDate(2025, 10, 15), QTime(10, 0)));

    AccountFixture f;
    // Without the server there is nothing to show, so the tool exits with 1 before writing any
    // picture.
    if (!f.cloud.isReady()) {
        qWarning("the local cloud did not start: %s", qPrintable(f.cloud.error()));
        return 1;
    }
    f.cloud.signUpTeacher();
    const CentroTrabajo centro = addCentro(QStringLiteral("Telesecundaria Benito Juárez"));
    addGrupo(centro);
    f.ui.window.resize(900, 1000);
    AjustesPage* page = openAjustes(f.ui);
    settle(400);
    save(&f.ui.window, QStringLiteral("idle-top"));
    scrollTo(page, 60);
    save(&f.ui.window, QStringLiteral("idle-middle"));
    scrollTo(page, 100);
    save(&f.ui.window, QStringLiteral("idle-bottom"));
    scrollTo(page, 0);

    // Busy while an upload runs (white bar).
    // Grabbed before the event loop turns: the local cloud answers within a few milliseconds.
    page->startUpload();
    // Flushes pending layout requests so the busy overlay is placed before the grab, without
    // letting the upload's reply through.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    save(&f.ui.window, QStringLiteral("busy-upload"));
    // The wait's result is ignored: after 30 seconds the picture is taken whatever state the page
    // is in.
    waitFor([page] { return !page->isBusy(); }, 30000);
    settle(100);
    save(&f.ui.window, QStringLiteral("bar-green-upload"));
    keepBar(&f.ui.window);

    // The state row's green bar, the switch's white one.
    page->estadoDropdown()->comboBox()->setCurrentIndex(AjustesLogic::estadoIndex(QStringLiteral("Yucatán")));
    settle(100);
    save(&f.ui.window, QStringLiteral("bar-green-estado"));
    keepBar(&f.ui.window);
    page->autoSyncSwitch()->click();
    settle(200);
    save(&f.ui.window, QStringLiteral("bar-white-switch"));
    keepBar(&f.ui.window);

    // Teal while the demo school is being written.
    MessageBarHost::of(page)->showFloating(AjustesLogic::Texts::seeding, AjustesLogic::BarColor::teal);
    settle(100);
    save(&f.ui.window, QStringLiteral("bar-teal-seeding"));
    keepBar(&f.ui.window);

    // Orange: the seeding refuses an unreadable schools list.
    const auto schools = f.ui.prefs().getString(QStringLiteral("centros_trabajo"));
    f.ui.store(QStringLiteral("centros_trabajo"), QStringLiteral("{roto"));
    page->startSeedDemo();
    waitFor([page] { return !page->isBusy(); }, 30000);
    settle(100);
    save(&f.ui.window, QStringLiteral("bar-orange-seed"));
    keepBar(&f.ui.window);
    // A missing key is restored as empty text, not removed.
    f.ui.store(QStringLiteral("centros_trabajo"), schools.value_or(QString()));

    // Red: the upload fails with the cloud gone.
    f.cloud.server().kill();
    page->startUpload();
    waitFor([page] { return !page->isBusy(); }, 30000);
    settle(100);
    save(&f.ui.window, QStringLiteral("bar-red-upload"));
    keepBar(&f.ui.window);

    // Linking with unsent changes and no cloud: the question first.
    addCentro(QStringLiteral("Escuela sin subir"));
    page->startLinkGoogle();
    QMessageBox* question = nullptr;
    // The question is found among the top-level windows by its object name. If it never shows
    // within 30 seconds, `question` stays null and its picture is skipped.
    waitFor(
        [&question] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("unsentChangesDialog") && w->isVisible())
                    question = qobject_cast<QMessageBox*>(w);
            return question != nullptr;
        },
        30000);
    if (question) {
        settle(100);
        save(question, QStringLiteral("dialog-link-unsent"));
        // Answers with the dialog's first button so the linking can end and the page leaves its
        // busy state.
        question->buttons().first()->click();
    }
    waitFor([page] { return !page->isBusy(); }, 10000);

    // The dialogs.
    page->askDownload();
    settle(100);
    // Each dialog is grabbed only if the page actually opened it.
    if (page->downloadDialog()) {
        save(page->downloadDialog(), QStringLiteral("dialog-download"));
        page->downloadDialog()->reject();
    }
    // Reloads the schools store so the dates dialog sees the schools added above.
    AppStores::current().centros().loadCentros();
    page->openDatesDialog();
    settle(100);
    if (page->datesDialog()) {
        // Sized to its contents so the grab shows the whole dialog at its natural size.
        page->datesDialog()->adjustSize();
        save(page->datesDialog(), QStringLiteral("dialog-dates"));
        page->datesDialog()->reject();
    }
    page->openStorageDialog();
    settle(100);
    if (page->storageDialog()) {
        page->storageDialog()->adjustSize();
        save(page->storageDialog(), QStringLiteral("dialog-storage"));
        // Shows the dialog's other state, where checking the local record turns the clear button
        // red.
        page->storageDialog()->localRecordBox()->setChecked(true);
        settle(50);
        save(page->storageDialog(), QStringLiteral("dialog-storage-local"));
        page->storageDialog()->reject();
    }
    settle(100);
    // Written last, once every bar has been kept.
    saveBars();
    return 0;
}
