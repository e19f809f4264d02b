#pragma once

// What the class-record screens' tests share: a window with a page stack
// and the root's stores over a real preference store in a temporary folder
// (whose writes can be made to fail), the app's look, records written
// through the real repositories, a pinned "today", and ways to find and
// press what a screen shows.

#include "fixtures/screen_support.h"
#include "engine/messenger.h"
#include "models/alumno.h"
#include "models/asistencia.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "plugins/preference_store/preference_store_client.h"
#include "plugins/preference_store/preference_store_host.h"
#include "providers/app_stores.h"
#include "providers/app_theme_data.h"
#include "repositories/local_alumno_repository.h"
#include "repositories/local_asistencia_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_grupo_repository.h"
#include "services/platform.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"
#include "widgets/message_bar_host.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace rectest {

using screentest::installLook;
using screentest::pinToday;
using screentest::newId;
using screentest::addCentro;
using screentest::addGrupo;
using screentest::addAlumno;
using screentest::mark;
using screentest::saveMarks;
using screentest::marksOf;
using screentest::settle;
using screentest::click;

class Fixture {
public:
    explicit Fixture(QSize size = QSize(1100, 850)) {
        messenger = std::make_unique<plumaris::engine::Messenger>();
        host = std::make_unique<plumaris::plugins::PreferenceStoreHost>(messenger->host(),
                                                                         dir.filePath(QStringLiteral("prefs")));
        Platform::install(messenger->app());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        stores = new AppStores(&window);
        window.resize(size);
        window.show();
    }
    ~Fixture() {
        qDeleteAll(window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
        delete navigator;
        delete stores;
        Platform::reset();
        Platform::setClock(nullptr);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Every write fails from now on; reads still answer from the copy the
    // client loaded.
    void breakWrites() {
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Platform::preferences().getKeys();
        host.reset();
        host = std::make_unique<plumaris::plugins::PreferenceStoreHost>(messenger->host(),
                                                                         dir.filePath(QStringLiteral("blocker/prefs")));
    }

    void store(const QString& key, const QString& text) { Platform::preferences().setString(key, text); }

    QTemporaryDir dir;
    std::unique_ptr<plumaris::engine::Messenger> messenger;
    std::unique_ptr<plumaris::plugins::PreferenceStoreHost> host;
    QWidget window;
    Navigator* navigator = nullptr;
    AppStores* stores = nullptr;
};

template <typename T = QWidget> T* child(QWidget* root, const QString& objectName) {
    if (!root)
        return nullptr;
    for (T* w : root->findChildren<T*>(objectName))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

template <typename T = QWidget> QList<T*> visibleChildren(QWidget* root, const QString& objectName) {
    QList<T*> result;
    if (!root)
        return result;
    for (T* w : root->findChildren<T*>(objectName))
        if (w->isVisibleTo(root))
            result.append(w);
    return result;
}

// The text of the bar at the foot of `widget`'s window, empty when none.
inline QString barText(QWidget* widget) {
    auto* host = MessageBarHost::of(widget);
    return host && host->currentBar() && host->currentBar()->isVisible() ? host->currentText() : QString();
}

// The dialog of that type on screen, if any.
template <typename T> T* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace rectest
