#pragma once

// What the class-record screens' tests share: a window with a page stack
// and the root's stores over a real preference store in a temporary folder
// (whose writes can be made to fail), the app's look, records written
// through the real repositories, a pinned "today", and ways to find and
// press what a screen shows.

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

inline void installLook() {
    QStandardPaths::setTestModeEnabled(true);
    AppLook::initialize();
    AppTheme::instance()->apply(appThemes().front(), false);
}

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

inline void pinToday(const QDate& day, const QTime& time = QTime(10, 30)) {
    Platform::setClock(std::make_shared<FixedClock>(QDateTime(day, time)));
}

inline QString newId() {
    return Platform::random().uuid();
}

inline CentroTrabajo addCentro(const QString& nombre, std::optional<QString> clave = std::nullopt) {
    CentroTrabajo centro(newId(), nombre, std::move(clave));
    LocalCentroTrabajoRepository().addCentro(centro);
    return centro;
}

inline Grupo addGrupo(const CentroTrabajo& centro, const QString& grado, const QString& letra,
                      const QString& ciclo = QStringLiteral("2024-2025")) {
    Grupo grupo(newId(), centro.id, grado, letra, ciclo);
    LocalGrupoRepository().addGrupo(grupo);
    return grupo;
}

inline Alumno addAlumno(const Grupo& grupo, const QString& paterno, const QString& nombres,
                        const QString& genero = QStringLiteral("Masculino")) {
    Alumno alumno(newId(), grupo.id, paterno, std::nullopt, nombres, genero);
    LocalAlumnoRepository().addAlumno(alumno);
    return alumno;
}

inline Asistencia mark(const Grupo& grupo, const Alumno& alumno, const QDate& day, EstadoAsistencia estado) {
    return Asistencia(newId(), grupo.id, alumno.id, QDateTime(day, QTime(0, 0)), estado);
}

inline void saveMarks(const QList<Asistencia>& marks) {
    LocalAsistenciaRepository().saveAsistencias(marks);
}

inline QList<Asistencia> marksOf(const Grupo& grupo) {
    return LocalAsistenciaRepository().getAsistenciasPorGrupoRango(
        grupo.id, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QDateTime(QDate(2999, 1, 1), QTime(0, 0)));
}

// Turns the event loop until nothing deferred is left.
inline void settle() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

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

inline void click(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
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
