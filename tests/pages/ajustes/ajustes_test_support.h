#pragma once

// What the settings screen's tests share: the app's look, the local cloud
// with the app's client and a window over a real preference store, records
// written through the real repositories, the screen pushed above a first
// page, and the floating bars it raised with their text colours.

#include "fixtures/screen_support.h"
#include "fixtures/account_test_support.h"

#include "models/calendario_escolar.h"
#include "models/centro_trabajo.h"
#include "models/grupo.h"
#include "pages/ajustes/ajustes_page.h"
#include "providers/app_stores.h"
#include "providers/calendario_provider.h"
#include "providers/centro_trabajo_provider.h"
#include "providers/grupo_provider.h"
#include "providers/theme_provider.h"
#include "repositories/local_calendario_repository.h"
#include "repositories/local_centro_trabajo_repository.h"
#include "repositories/local_grupo_repository.h"
#include "services/platform.h"
#include "services/sync_service.h"
#include "widgets/message_bar_host.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

namespace ajustestest {

using screentest::newId;
using screentest::addCentro;

inline void pinNow(const QDateTime& now) {
    Platform::setClock(std::make_shared<FixedClock>(now));
}

inline Grupo addGrupo(const CentroTrabajo& centro, const QString& letra = QStringLiteral("A")) {
    Grupo grupo(newId(), centro.id, QStringLiteral("2º"), letra, QStringLiteral("2025-2026"));
    LocalGrupoRepository().addGrupo(grupo);
    return grupo;
}

inline EventoEspecial festivo(const QString& fecha, const QString& tipo = QStringLiteral("festivo")) {
    EventoEspecial e = EventoEspecial::object();
    e["fecha"] = fecha.toStdString();
    e["tipo"] = tipo.toStdString();
    e["motivo"] = "Día de prueba";
    return e;
}

// A stored calendar: of `centroId` when given, else of `estado`.
inline CalendarioEscolar addCalendario(const QString& ciclo, std::optional<QString> centroId,
                                       std::optional<QString> estado, QList<EventoEspecial> eventos) {
    auto d = [](int y, int m, int day) { return QDate(y, m, day).startOfDay(); };
    const QDateTime now = Platform::clock().now();
    CalendarioEscolar c(newId(), ciclo, d(2025, 8, 25), d(2025, 11, 28), d(2025, 12, 1), d(2026, 3, 27),
                        d(2026, 4, 6), d(2026, 7, 10), now, now, std::move(centroId), std::move(estado),
                        std::move(eventos));
    LocalCalendarioRepository().saveCalendario(c);
    return c;
}

inline std::optional<CalendarioEscolar> storedCalendario(const QString& id) {
    for (const CalendarioEscolar& c : LocalCalendarioRepository().getAllCalendarios())
        if (c.id == id)
            return c;
    return std::nullopt;
}

// The stored text of `key` as it is on disk; empty when the key has no file.
inline QString onDisk(UiFixture& ui, const QString& key) {
    return ui.onDisk(key).value_or(QString());
}

// Every floating bar shown while it lives, with the colour of its text and
// when it came (ms on `clock`, which starts with the log).
class BarLog : public QObject {
public:
    struct Entry {
        QString text;
        QColor color;
        qint64 at = -1;
    };

    explicit BarLog(QWidget* window)
        : m_host(MessageBarHost::of(window)) {
        clock.start();
        connect(m_host, &MessageBarHost::messageShown, this, [this](const QString& text) {
            QColor color;
            if (m_host->currentBar())
                if (auto* label =
                        m_host->currentBar()->findChild<QLabel*>(QStringLiteral("messageBarText"))) {
                    const auto match = QRegularExpression(QStringLiteral("color: (#[0-9a-fA-F]+)"))
                                           .match(label->styleSheet());
                    if (match.hasMatch())
                        color = QColor(match.captured(1));
                }
            entries.append({text, color, clock.elapsed()});
        });
    }

    QStringList texts() const {
        QStringList t;
        for (const Entry& e : entries)
            t.append(e.text);
        return t;
    }
    Entry last() const { return entries.isEmpty() ? Entry{} : entries.last(); }
    void clear() { entries.clear(); }

    QList<Entry> entries;
    QElapsedTimer clock;

private:
    MessageBarHost* m_host;
};

// The settings screen above a plain first page, as the drawer pushes it.
inline AjustesPage* openAjustes(UiFixture& ui) {
    ui.navigator->push(new QWidget);
    auto* page = new AjustesPage;
    ui.navigator->push(page);
    QCoreApplication::processEvents();
    return page;
}

template <typename T> T* child(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

// Whether the screen stack is a new start gate alone.
inline bool restartedAtGate(UiFixture& ui) {
    return ui.navigator->depth() == 1 && ui.navigator->pageAt(0) &&
           QByteArray(ui.navigator->pageAt(0)->metaObject()->className()) == "AuthGate";
}

// When the screen stack became a new start gate, in ms on `clock` (-1 until
// then). Taken from the navigator's own signal, so a restart's delay is
// checked against the timer that makes it, which never fires early, and not
// against how often the test looked.
class RestartWatch : public QObject {
public:
    RestartWatch(UiFixture& ui, const QElapsedTimer& clock) {
        connect(ui.navigator, &Navigator::currentPageChanged, this, [this, &ui, &clock] {
            if (m_at < 0 && restartedAtGate(ui))
                m_at = clock.elapsed();
        });
    }
    qint64 at() const { return m_at; }

private:
    qint64 m_at = -1;
};

} // namespace ajustestest
