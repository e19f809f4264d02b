#pragma once

// What the classroom tools' tests share: a random source that answers from
// a script (then repeats a fallback), students written through the real
// repository, the tools opened in a window with its stores.

#include "fixtures/screen_support.h"
#include "fixtures/ui_fixture.h"

#include "models/alumno.h"
#include "models/grupo.h"
#include "providers/app_theme_data.h"
#include "repositories/local_alumno_repository.h"
#include "services/platform.h"
#include "widgets/app_look.h"
#include "widgets/app_theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace tooltest {

using screentest::installLook;
using screentest::settle;
using screentest::click;

// Draws in the order given; past the script, bounded(b) gives b - 1 (so a
// Fisher-Yates shuffle keeps the list as it is) and uniform() gives 0.0.
class ScriptedRandom : public RandomSource {
public:
    QList<quint32> bounds;
    QList<double> uniforms;
    int boundedCalls = 0;

    quint32 bounded(quint32 bound) override {
        ++boundedCalls;
        if (bound == 0)
            return 0;
        if (bounds.isEmpty())
            return bound - 1;
        return bounds.takeFirst() % bound;
    }
    double uniform() override { return uniforms.isEmpty() ? 0.0 : uniforms.takeFirst(); }
    QString uuid() override { return QStringLiteral("id-%1").arg(++m_ids); }

private:
    int m_ids = 0;
};

inline std::shared_ptr<ScriptedRandom> pinRandom() {
    auto random = std::make_shared<ScriptedRandom>();
    Platform::setRandom(random);
    return random;
}

inline Alumno makeAlumno(const QString& grupoId, int i, const QString& genero = QStringLiteral("Masculino")) {
    // Surnames in alphabetical order of their number, so the store's order
    // is the order of creation.
    return Alumno(QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0')), grupoId,
                  QStringLiteral("Apellido%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Materno"),
                  QStringLiteral("Nombre"), genero);
}

inline QList<Alumno> makeAlumnos(const QString& grupoId, int n) {
    QList<Alumno> list;
    for (int i = 0; i < n; ++i)
        list.append(
            makeAlumno(grupoId, i, i % 3 == 1 ? QStringLiteral("Femenino") : QStringLiteral("Masculino")));
    return list;
}

inline QList<Alumno> saveAlumnos(const QList<Alumno>& alumnos) {
    LocalAlumnoRepository repo;
    for (const Alumno& a : alumnos)
        repo.addAlumno(a);
    return alumnos;
}

template <typename T = QWidget> T* child(QWidget* root, const QString& objectName) {
    if (!root)
        return nullptr;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

template <typename T = QWidget> QList<T*> visibleChildren(QWidget* root, const QString& objectName) {
    QList<T*> out;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root))
            out.append(w);
    }
    return out;
}

inline QString text(QWidget* root, const QString& objectName) {
    auto* label = child<QLabel>(root, objectName);
    return label ? label->text() : QString();
}

} // namespace tooltest
