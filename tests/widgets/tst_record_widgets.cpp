#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icon_button.h"
#include "widgets/student_avatar.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestRecordWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void avatarFollowsGender_data() {
        QTest::addColumn<QString>("genero");
        QTest::addColumn<bool>("femenino");
        QTest::newRow("femenino") << QStringLiteral("Femenino") << true;
        QTest::newRow("lower case, spaces") << QStringLiteral(" femenino ") << true;
        QTest::newRow("masculino") << QStringLiteral("Masculino") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void avatarFollowsGender() {
        QFETCH(QString, genero);
        QFETCH(bool, femenino);
        StudentAvatar avatar(genero);
        QCOMPARE(avatar.femenino(), femenino);
        QCOMPARE(avatar.objectName(), femenino ? QStringLiteral("avatarFemenino") : QStringLiteral("avatarMasculino"));
        QCOMPARE(avatar.size(), QSize(36, 36));
    }

    // A group's or school's name in a title is text, whatever it holds.
    void appBarTitleIsPlainText() {
        AppBar bar(QStringLiteral("<h1 style='color:red'>1º A</h1>"));
        const auto labels = bar.findChildren<QLabel*>();
        bool found = false;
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
        bar.resize(600, bar.sizeHint().height());
        auto* action = bar.addActionIcon(QStringLiteral("refresh"), QStringLiteral("Reiniciar"));
        action->hide();
        bar.show();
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
        dialog->confirmButton()->click();
        dialog->setBusy(true);
        dialog->confirmButton()->click();
        QCOMPARE(confirmed.count(), 1);
        QVERIFY(dialog->isVisible());
        QPointer<ConfirmDialog> guard(dialog);
        dialog->setBusy(false);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(confirmed.count(), 1);
    }
};

QTEST_MAIN(TestRecordWidgets)
#include "tst_record_widgets.moc"
