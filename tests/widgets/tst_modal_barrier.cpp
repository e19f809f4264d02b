// The modal barrier of the kit's dialogs: the window under an open dialog
// is dimmed with black at 54 %, once, for as long as the dialog shows.

#include "fixtures/waits.h"
#include "kit_test_support.h"

#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/modal_barrier.h"

#include <QPainter>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

using MakeDialog = std::function<QDialog*(QWidget* parent)>;

// Fixed day for the picker rows, which are allowed a year either side of it, so the dialogs look
// the same on every run.
const QDate kDay(2025, 9, 15);

// White under black at 138/255: 255 * (1 - 138/255) = 117.
const QColor dimmedWhite(117, 117, 117);

// The dialog is a window of its own and does not appear in this grab, so the middle pixel shows
// only the window and the barrier; at 900x700 that is (450, 350), well clear of the 200x100 inner
// child.
QColor centreOf(QWidget* window) {
    return QColor(window->grab().toImage().pixel(window->width() / 2, window->height() / 2));
}

// Each channel may be off by 2 for blending round-off: 118 passes against 117, 120 fails. Alpha is
// not compared.
bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// The window with the dialog drawn where it stands over it, for a look.
void saveDimmedShot(QWidget* window, QDialog* dialog, const QString& name) {
    // Screenshots are taken only when KIT_SHOTS_DIR is set; otherwise the test writes nothing.
    const QString dir = qEnvironmentVariable("KIT_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QImage image = window->grab().toImage();
    QPainter p(&image);
    // Both geometries are in screen coordinates for top-level windows, so the difference is where
    // the dialog sits inside the window's own image.
    const QPoint at = dialog->geometry().topLeft() - window->geometry().topLeft();
    p.drawPixmap(at, dialog->grab());
    p.end();
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Registers the factory type so a QTest data column can hold it.
Q_DECLARE_METATYPE(MakeDialog)

class TestModalBarrier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installKitLook(); }

    // Each row is a factory that builds its dialog on the given parent. The two pickers delete
    // themselves on close; the loop deletes through a QPointer, which holds null once the dialog
    // is gone.
    void dimsTheWindowWhileOpen_data() {
        QTest::addColumn<MakeDialog>("make");
        QTest::newRow("confirm dialog") << MakeDialog([](QWidget* parent) -> QDialog* {
            return new ConfirmDialog(QStringLiteral("Eliminar Grupo"), QStringLiteral("¿Eliminar 1º A?"),
                                     QStringLiteral("Eliminar"), parent);
        });
        QTest::newRow("date picker") << MakeDialog([](QWidget* parent) -> QDialog* {
            auto* d = new SpanishDatePickerDialog(parent, kDay, kDay.addYears(-1), kDay.addYears(1));
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        QTest::newRow("range picker") << MakeDialog([](QWidget* parent) -> QDialog* {
            auto* d = new SpanishDateRangePickerDialog(parent, kDay, kDay.addDays(4), kDay.addYears(-1),
                                                       kDay.addYears(1));
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
    }

    void dimsTheWindowWhileOpen() {
        QFETCH(MakeDialog, make);
        QWidget window;
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        // An opaque white fill makes the centre read white before the dialog opens, which is what
        // gives the 117 target once dimmed.
        window.setAutoFillBackground(true);
        window.resize(900, 700);
        // The dialog is parented to a nested child, yet the barrier must land on the top-level
        // window, as checked below.
        auto* inner = new QWidget(&window); // the dialog may come from deep inside the page
        inner->setGeometry(0, 0, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(near(centreOf(&window), Qt::white));

        // A second round checks that a new dialog again gets exactly one barrier, with nothing
        // left from the first.
        for (int round = 0; round < 2; ++round) {
            QPointer<QDialog> dialog = make(inner);
            dialog->open();
            QPointer<ModalBarrier> barrier = ModalBarrier::of(dialog);
            QVERIFY(barrier);
            QCOMPARE(barrier->parentWidget(), &window);
            QVERIFY(barrier->isVisible());
            QCOMPARE(barrier->geometry(), window.rect());
            // Exactly one barrier, so opening never stacks a duplicate over the window.
            QCOMPARE(window.findChildren<ModalBarrier*>().size(), 1);
            QVERIFY(near(centreOf(&window), dimmedWhite));
            if (round == 0)
                saveDimmedShot(&window, dialog, QStringLiteral("barrier_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));

            // A widget added under the dialog later stays under the barrier;
            // a new window size is covered at once.
            auto* late = new QWidget(&window);
            late->show();
            // The barrier must become the window's last child, that is, stay above the widget
            // shown after it. The check is retried for up to waits::kMs.
            QTRY_COMPARE_WITH_TIMEOUT(window.children().last(), barrier.data(), waits::kMs);
            window.resize(1000, 760);
            // Compared right after the resize without waiting, so the barrier must follow the new
            // size at once.
            QCOMPARE(barrier->geometry(), window.rect());

            // After reject the barrier must already be gone and the window white again, with no
            // event processing in between.
            dialog->reject();
            QVERIFY(!barrier);
            QVERIFY(near(centreOf(&window), Qt::white));
            delete dialog.data();
            delete late;
            // Restores the size so that the next round starts from 900x700.
            window.resize(900, 700);
        }
    }

    // A modeless dialog with a parent and a modal dialog with no parent: neither gets a barrier,
    // and the window ends with none.
    void dimsNothingWithoutModalityOrWindow() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* modeless = new ConfirmDialog(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("Sí"), &window);
        modeless->setModal(false);
        modeless->show();
        QVERIFY(!ModalBarrier::of(modeless));
        modeless->close();

        auto* alone = new ConfirmDialog(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("Sí"));
        alone->open();
        QVERIFY(!ModalBarrier::of(alone));
        alone->close();
        QCOMPARE(window.findChildren<ModalBarrier*>().size(), 0);
    }

    // Deleting the dialog while it is open, with no reject, must still take its barrier with it.
    void goesWithADialogDeletedWhileOpen() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* dialog = new ConfirmDialog(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("Sí"), &window);
        dialog->open();
        QPointer<ModalBarrier> barrier = ModalBarrier::of(dialog);
        QVERIFY(barrier);
        delete dialog;
        QVERIFY(!barrier);
    }

    // A confirmation over an open dialog dims that dialog, and each
    // barrier goes with its own dialog.
    void stackedDialogsDimTheirOwnWindow() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* picker = new SpanishDatePickerDialog(&window, kDay, kDay.addYears(-1), kDay.addYears(1));
        picker->open();
        auto* confirm = new ConfirmDialog(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("Sí"), picker);
        confirm->open();
        QPointer<ModalBarrier> under = ModalBarrier::of(picker);
        QPointer<ModalBarrier> over = ModalBarrier::of(confirm);
        QVERIFY(under && over);
        // The lower barrier dims the main window, while the confirmation's barrier dims the
        // picker, since the picker is its parent window.
        QCOMPARE(under->parentWidget(), &window);
        QCOMPARE(over->parentWidget(), picker);
        confirm->reject();
        QVERIFY(!over);
        QVERIFY(under);
        picker->reject();
        QVERIFY(!under);
        // The picker was given no WA_DeleteOnClose, so it is deleted here.
        delete picker;
    }
};

// Builds main so that each private slot runs in turn, fed row by row by its _data twin.
QTEST_MAIN(TestModalBarrier)
#include "tst_modal_barrier.moc"
