#pragma once

// What the account screens' tests share: the app's look, a window over a
// real preference store, the local cloud with the app's client pointed at
// it, and ways to read the message bar and wait for a screen.

#include "fixtures/sync/local_cloud_fixture.h"
#include "fixtures/ui_fixture.h"

#include "providers/app_theme_data.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/message_bar_host.h"
#include "widgets/outlined_text_field.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <optional>

inline void installAccountLook() {
    // Logs and other files the app writes go to the test folders.
    QStandardPaths::setTestModeEnabled(true);
    AppLook::initialize();
    AppTheme::instance()->apply(appThemes().front(), false);
}

// The local cloud, then a window over a real preference store. Taken down
// in this order: the screens, then the client (work still running, such as
// an upload the start gate began, ends while the preference store it
// writes to is there), then the store, then the server.
struct AccountFixture {
    explicit AccountFixture(QStringList cloudArguments = {})
        : cloud(std::move(cloudArguments)) {}
    ~AccountFixture() {
        delete ui.navigator;
        ui.navigator = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plumaris::supabase::Supabase::dispose();
        QCoreApplication::processEvents();
    }
    AccountFixture(const AccountFixture&) = delete;
    AccountFixture& operator=(const AccountFixture&) = delete;

    QString barText() {
        auto* host = MessageBarHost::of(&ui.window);
        return host && host->currentBar() ? host->currentText() : QString();
    }
    // The colour in the middle of the bar's left edge (its background).
    QColor barColor() {
        auto* host = MessageBarHost::of(&ui.window);
        if (!host || !host->currentBar())
            return {};
        const QImage image = host->currentBar()->grab().toImage();
        return image.pixelColor(4, image.height() / 2);
    }
    void hideBar() {
        if (auto* host = MessageBarHost::of(&ui.window))
            host->hideCurrent();
    }
    // The request lines the server answered since the last call, those
    // starting with `prefix` only.
    QStringList requests(const QString& prefix) {
        QStringList picked;
        for (const QString& line : cloud.server().takeRequests())
            if (line.startsWith(prefix))
                picked.append(line);
        return picked;
    }

    LocalCloudFixture cloud;
    UiFixture ui;
};

// Types as the keyboard would (QTest::keyClicks takes only ASCII).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

inline void typeInto(OutlinedTextField* field, const QString& text) {
    field->lineEdit()->clear();
    typeText(field->lineEdit(), text);
}

inline void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void pressEnter(OutlinedTextField* field) {
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

template <typename Pred> bool waitFor(Pred done, int timeoutMs = 20000) {
    return synctest::spinUntil(done, timeoutMs);
}

// Turns the event loop for a while (animations, deferred deletes).
inline void settle(int ms) {
    QTest::qWait(ms);
}

// Whether two colours are the same within a small tolerance.
inline bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
