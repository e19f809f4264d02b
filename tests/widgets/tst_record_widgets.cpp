/*
 * Qt Test cases for the widgets that show a record: the student avatar chosen from a gender
 * string, the app bar's title and late actions, the confirm dialog, and the tooltip helper.
 * Data-driven cases pair a _data function that fills named columns with the test that fetches
 * them, so one body runs once per row. Checks either inspect child widgets and their text formats
 * or grab a widget to an image and read its pixels. Dialogs are parented to a stack host, so they
 * are destroyed with it even when a check fails early.
 */
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icon_button.h"
#include "widgets/student_avatar.h"
#include "widgets/material_colors.h"
#include "widgets/material_icons.h"

#include "fixtures/waits.h"
#include "kit_test_support.h"

#include "widgets/app_look.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

class TestRecordWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a gender string with whether the avatar must be the female one. The empty row
    // uses a null QString, so a missing value must give the male avatar.
    void avatarFollowsGender_data() {
        QTest::addColumn<QString>("genero");
        QTest::addColumn<bool>("femenino");
        QTest::newRow("femenino") << QStringLiteral("Femenino") << true;
        QTest::newRow("any letter case") << QStringLiteral("FEMENINO") << true;
        // Compared in lower case only, as the student cards and the grade
        // table do: blanks around the word make it another value.
        QTest::newRow("blanks around") << QStringLiteral(" femenino ") << false;
        QTest::newRow("masculino") << QStringLiteral("Masculino") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void avatarFollowsGender() {
        QFETCH(QString, genero);
        QFETCH(bool, femenino);
        // Built with the gender alone, the avatar must fall back to a 36 by 36 square.
        StudentAvatar avatar(genero);
        QCOMPARE(avatar.femenino(), femenino);
        // The object name must follow the same choice as femenino(), so both are checked in every
        // row.
        QCOMPARE(avatar.objectName(), femenino ? QStringLiteral("avatarFemenino") : QStringLiteral("avatarMasculino"));
        QCOMPARE(avatar.size(), QSize(36, 36));
    }

    // The face with long hair is the kit's own drawing: hair down both
    // sides, the face open in the middle, at any size.
    void femaleAvatarDrawsItsOwnIcon_data() {
        // The pixel checks run at the list-row size and at twice it, so the grid sampling below
        // has to scale with the widget.
        QTest::addColumn<int>("diameter");
        QTest::newRow("list row") << 36;
        QTest::newRow("large") << 72;
    }
    void femaleAvatarDrawsItsOwnIcon() {
        QFETCH(int, diameter);
        StudentAvatar avatar(QStringLiteral("Femenino"), diameter);
        // No IconLabel child may exist: the face must come from the child named avatarIcon, not
        // from an icon glyph.
        QVERIFY(!avatar.findChild<IconLabel*>());
        QWidget* icon = avatar.findChild<QWidget*>(QStringLiteral("avatarIcon"));
        QVERIFY(icon);
        // The avatar is shown before the grab so the layout has placed the icon and its geometry
        // is the one actually painted.
        avatar.show();
        const QImage image = avatar.grab().toImage();
        maybeSaveShot(&avatar, QStringLiteral("avatar_femenino_%1").arg(diameter));
        const QRect box = icon->geometry();
        // A point of the 24-unit icon's grid, in the avatar.
        const auto at = [&](double x, double y) {
            return QColor(image.pixel(box.x() + int(x * box.width() / 24), box.y() + int(y * box.height() / 24)));
        };
        // Each channel may differ by less than 30, which allows for anti-aliased edges.
        const auto near = [](const QColor& a, QRgb b) {
            return qAbs(a.red() - qRed(b)) < 30 && qAbs(a.green() - qGreen(b)) < 30 && qAbs(a.blue() - qBlue(b)) < 30;
        };
        QVERIFY2(near(at(5, 17), MaterialColors::pink400), "hair on the left");
        QVERIFY2(near(at(19, 17), MaterialColors::pink400), "hair on the right");
        QVERIFY2(near(at(12, 12), MaterialColors::pink50), "the face is open");
        QVERIFY2(near(at(9.7, 13.3), MaterialColors::pink400), "an eye");
        // Apart from the sampled points, pink400 must cover more than a sixteenth of the square
        // (81 pixels at diameter 36), and no blue400 pixel may appear at all.
        QVERIFY(countPixels(image, QColor(MaterialColors::pink400), 30) > diameter * diameter / 16);
        QCOMPARE(countPixels(image, QColor(MaterialColors::blue400), 30), 0);
    }

    // A group's or school's name in a title is text, whatever it holds.
    void appBarTitleIsPlainText() {
        // The title is an HTML heading. The label that shows it must use PlainText so the tags
        // appear as characters and do not style the text.
        AppBar bar(QStringLiteral("<h1 style='color:red'>1º A</h1>"));
        const auto labels = bar.findChildren<QLabel*>();
        bool found = false;
        // text() returns the string as it was set, whatever the format, so the title label is
        // found by the name inside the markup. The found flag fails the test if no label holds it.
        for (QLabel* label : labels) {
            if (label->text().contains(QStringLiteral("1º A"))) {
                found = true;
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        QVERIFY(found);
    }

    // An action shown after the bar was laid out gets its room at once.
    void appBarActionShownLaterIsReachable() {
        AppBar bar(QStringLiteral("Ruleta"));
        // The width is fixed before the action exists, so the bar has already been laid out when
        // the hidden action is added.
        bar.resize(600, bar.sizeHint().height());
        auto* action = bar.addActionIcon(QStringLiteral("refresh"), QStringLiteral("Reiniciar"));
        action->hide();
        bar.show();
        // No events are processed after this show. The action's container must therefore be wide
        // enough, and the action's centre inside the bar, right away.
        action->show();
        QVERIFY(action->parentWidget()->width() >= action->sizeHint().width());
        QVERIFY(bar.rect().contains(action->mapTo(&bar, action->rect().center())));
    }

    void confirmDialogAsksOnceWhileBusy() {
        QWidget host;
        auto* dialog = new ConfirmDialog(QStringLiteral("Eliminar Grupo"), QStringLiteral("<b>x</b>"),
                                         QStringLiteral("Eliminar"), &host);
        QSignalSpy confirmed(dialog, &ConfirmDialog::confirmed);
        dialog->open();
        // A record's name is shown as it is written.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmText"))->textFormat(), Qt::PlainText);
        // The first click emits confirmed once. After setBusy(true), a second click must not emit
        // again, and the dialog must stay open.
        dialog->confirmButton()->click();
        dialog->setBusy(true);
        dialog->confirmButton()->click();
        QCOMPARE(confirmed.count(), 1);
        QVERIFY(dialog->isVisible());
        // The QPointer becomes null only when the dialog is destroyed. The timed wait therefore
        // checks that Cancel deletes the dialog rather than only hiding it.
        QPointer<ConfirmDialog> guard(dialog);
        dialog->setBusy(false);
        dialog->cancelButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, waits::kMs);
        // Cancel must not be counted as a confirmation.
        QCOMPARE(confirmed.count(), 1);
    }

    // The trait's "Remover" is red text; a group's "Eliminar" a red button.
    void confirmDialogOffersTwoLooks_data() {
        QTest::addColumn<bool>("filled");
        QTest::newRow("filled") << true;
        QTest::newRow("text") << false;
    }
    void confirmDialogOffersTwoLooks() {
        QFETCH(bool, filled);
        const ConfirmDialog::Look look = filled ? ConfirmDialog::Look::filled : ConfirmDialog::Look::text;
        QWidget host;
        auto* dialog = new ConfirmDialog(QStringLiteral("Remover Rasgo"), QStringLiteral("¿Deseas remover?"),
                                         QStringLiteral("Remover"), &host);
        dialog->setConfirmLook(look);
        dialog->open();
        QCOMPARE(dialog->confirmLook(), look);
        QPushButton* remover = dialog->confirmButton();
        const QImage image = remover->grab().toImage();
        maybeSaveShot(remover, filled ? QStringLiteral("confirm_filled") : QStringLiteral("confirm_text"));
        // Red is counted with tolerance 40 against the button's whole area. For a 100 by 36 button
        // (area 3600), filled needs over 1800 red pixels and the text look fewer than 720.
        const int area = image.width() * image.height();
        const int red = countPixels(image, QColor(MaterialColors::red), 40);
        if (filled) {
            QVERIFY(red > area / 2);
        } else {
            QVERIFY(red > 0);        // the letters
            QVERIFY(red < area / 5); // and no red button behind them
        }
        // Closed before the host goes out of scope and takes the dialog with it.
        dialog->close();
    }

    // Qt reads a tooltip as markup when it looks like markup; a record's
    // text comes out as it was written.
    void toolTipShowsTextAsWritten_data() {
        QTest::addColumn<QString>("text");
        // The rows cover tags Qt would render, an image tag, bare brackets with an ampersand,
        // doubled blanks that HTML would collapse, and a plain name that must pass unchanged.
        QTest::newRow("bold tags") << QStringLiteral("<b>Ana</b>");
        QTest::newRow("an image tag") << QStringLiteral("<img src=\"x.png\">López");
        QTest::newRow("ampersand and brackets") << QStringLiteral("<Ana> & <Luis>");
        QTest::newRow("markup with double blanks") << QStringLiteral("<i>Ana</i>  y  Luis");
        QTest::newRow("plain name") << QStringLiteral("Ana María López");
    }
    void toolTipShowsTextAsWritten() {
        QFETCH(QString, text);
        const QString tip = AppLabels::plainToolTip(text);
        QString shown = tip;
        // The tip is read the way Qt would read it: only when mightBeRichText reports markup is it
        // parsed as HTML, and the resulting plain text must equal the input exactly.
        if (Qt::mightBeRichText(tip)) {
            QTextDocument doc;
            doc.setHtml(tip);
            shown = doc.toPlainText();
        }
        QCOMPARE(shown, text);
        // Text that Qt would not take for markup must come back byte for byte, with no escaping
        // added.
        if (!Qt::mightBeRichText(text))
            QCOMPARE(tip, text);
    }
};

QTEST_MAIN(TestRecordWidgets)
#include "tst_record_widgets.moc"
