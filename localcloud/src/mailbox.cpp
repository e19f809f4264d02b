// The mails the server "sent", for people (/mailbox) and for tests (/mailbox.json), newest first.
#include "apis.h"
#include "cloud.h"
#include "util.h"

#include "http.h"

#include <utility>

namespace localcloud {

// Registers three GET routes; the two mailbox routes read cloud.state under a shared lock and walk
// the mails backwards, so the last one stored is shown first.
void registerMailbox(http::Server& server, Cloud& cloud) {
  server.Get("/mailbox.json", [&cloud](const http::Request&, http::Response& res) {
    std::shared_lock<FairSharedMutex> lock(cloud.mu);
    Json out = Json::array();
    // std::as_const picks the read-only operator[], so this read under a shared lock never adds a
    // key to the state.
    const Json& mails = std::as_const(cloud.state)["mails"];
    for (auto it = mails.rbegin(); it != mails.rend(); ++it) out.push_back(*it);
    sendJson(res, 200, out);
  });
  server.Get("/mailbox", [&cloud](const http::Request&, http::Response& res) {
    std::shared_lock<FairSharedMutex> lock(cloud.mu);
    std::string html =
        "<!doctype html>\n<html lang=\"es-MX\"><head><meta charset=\"utf-8\"><title>Buzón de la nube local</title>"
        "<style>body{font-family:sans-serif;max-width:48rem;margin:2rem auto;padding:0 1rem}"
        "article{border:1px solid #ccc;border-radius:6px;padding:.5rem 1rem;margin:1rem 0}"
        "small{color:#666}</style></head><body><h1>Buzón de la nube local</h1>";
    const Json& mails = std::as_const(cloud.state)["mails"];
    // An empty list still renders the page, with a notice instead of articles.
    if (mails.empty()) html += "<p>Todavía no hay correos.</p>";
    for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
      const Json& m = *it;
      // A missing field reads as an empty string through value(), so a mail with only some fields
      // still renders.
      const std::string link = m.value("link", std::string());
      // Every stored field is escaped, the link twice: once inside the href attribute and once as
      // the visible text.
      html += "<article><h2>" + htmlEscape(m.value("subject", std::string())) + "</h2><p><small>Para " +
              htmlEscape(m.value("to", std::string())) + " · " + htmlEscape(m.value("sent_at", std::string())) +
              "</small></p><p>" + htmlEscape(m.value("text", std::string())) + "</p><p><a href=\"" +
              htmlEscape(link) + "\">" + htmlEscape(link) + "</a></p></article>";
    }
    html += "</body></html>\n";
    res.set_content(html, "text/html; charset=utf-8");
  });
  // The start page touches no state and takes no lock; it only shows the base URL and a link to
  // the mailbox.
  server.Get("/", [&cloud](const http::Request&, http::Response& res) {
    res.set_content("<!doctype html><html lang=\"es-MX\"><meta charset=\"utf-8\"><title>Nube local</title>"
                    "<h1>Nube local de Plumaris</h1><p>Escucha en " + htmlEscape(cloud.baseUrl()) +
                        ".</p><p><a href=\"/mailbox\">Buzón</a></p></html>\n",
                    "text/html; charset=utf-8");
  });
}

}  // namespace localcloud
