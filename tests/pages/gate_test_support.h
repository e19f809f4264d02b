#pragma once

// The start gate in a window over a real preference store, with the app's
// client on the local cloud, and the rows and records its tests set up.

#include "account_test_support.h"

#include "pages/auth_gate.h"
#include "pages/gate/profile_check.h"
#include "services/sync_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace gatetest {

using plumaris::supabase::Json;

inline const QString kSchools = QStringLiteral("centros_trabajo");

inline QString schoolsText(const QString& name = QStringLiteral("Escuela Telesecundaria 12")) {
    return QStringLiteral(R"([{"id":"c-1","nombre":"%1","isDeleted":false}])").arg(name);
}

inline void insertProfile(LocalCloudFixture& cloud, const QString& userId, Json nombres = "Ana") {
    Json row = Json::object();
    row["user_id"] = userId.toStdString();
    row["nombres"] = std::move(nombres);
    row["apellido_paterno"] = "López";
    row["genero"] = "femenino";
    synctest::await(cloud.client().from(QStringLiteral("perfiles_maestros")).insert(row));
}

// The newest mail's link for `email` in the local cloud's mailbox.
inline QUrl mailLink(LocalCloudServer& server, const QString& email) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.url().toString() + QStringLiteral("/mailbox.json"))));
    synctest::spinUntil([reply] { return reply->isFinished(); }, 10000);
    const auto mails = plumaris::supabase::parseJson(reply->readAll());
    reply->deleteLater();
    QUrl link;
    if (mails && mails->is_array())
        for (const auto& mail : *mails)
            if (plumaris::supabase::textOf(mail, "to") == email)
                link = QUrl(plumaris::supabase::textOf(mail, "link"));
    return link;
}

inline AuthGate* showGate(AccountFixture& f) {
    auto* gate = AuthGate::build();
    f.ui.navigator->push(gate);
    return gate;
}

inline bool waitForScreen(const QPointer<AuthGate>& gate, AuthGate::Screen screen, int timeoutMs = 20000) {
    return waitFor([&] { return gate && gate->screen() == screen; }, timeoutMs);
}

// The gate at the bottom of the navigator.
inline AuthGate* rootGate(AccountFixture& f) {
    return qobject_cast<AuthGate*>(f.ui.navigator->pageAt(0));
}

} // namespace gatetest
