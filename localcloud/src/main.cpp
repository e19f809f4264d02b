// plumaris-localcloud: a stand-in of the hosted backend on 127.0.0.1, for development and tests.
#include "apis.h"
#include "cloud.h"
#include "console.h"
#include "util.h"

#include "http.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <sstream>
#include <thread>

using namespace localcloud;

namespace {

void usage(std::ostream& out) {
  out << "usage: plumaris-localcloud --anon-key KEY [--port N] [--data FILE] [--jwt-secret TEXT]\n"
         "                           [--jwt-expiry SECONDS] [--max-rows N] [--max-connections N]\n"
         "                           [--site-url URL] [--header-timeout S] [--body-timeout S]\n"
         "                           [--send-timeout S] [--memory-budget MIB]\n"
         "                           [--redirect-allow PATTERN,...] [--load-calendar FILE]...\n"
         "                           [--load-videoteca FILE] [--load-only] [--quiet]\n"
         "                           [--set-aside-damaged-journal]\n"
         "Serves on 127.0.0.1 only; the first output line is \"listening on http://127.0.0.1:PORT\".\n"
         "A journal beside the data file with a bad line before complete ones stops the start; with\n"
         "--set-aside-damaged-journal the server starts without those lines, after moving that journal and the\n"
         "ones after it aside as FILE.damaged-journal-N.\n";
}

// Reads the whole file as bytes; false only when the file cannot be opened.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// The whole text must be one number at least `min`: "80x" fails because not every character was
// used, "-1" fails with min 0, and a value too large for long long throws and returns false. `out`
// may be written even when false comes back.
bool parseInt(const std::string& text, long long min, long long& out) {
  try {
    std::size_t used = 0;
    out = std::stoll(text, &used);
    return used == text.size() && out >= min;
  } catch (...) {
    return false;
  }
}

// Options may come in any order; a repeated scalar option keeps its last value, --load-calendar
// and --load-videoteca collect every file, and --redirect-allow replaces the whole list each time.
bool parseArgs(int argc, char** argv, Options& opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the next argument by advancing the loop's `i`, so the value is never read again as
    // an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "plumaris-localcloud: " << a << " needs a value\n";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    auto bad = [&]() {
      std::cerr << "plumaris-localcloud: invalid value for " << a << "\n";
      return false;
    };
    // Help prints to stdout and ends the process at once with status 0, before anything is loaded.
    if (a == "--help" || a == "-h") {
      usage(std::cout);
      std::exit(0);
    } else if (a == "--port") {
      if (!value(v)) return false;
      // Port 0 passes the check and goes to bind as given; the real port is the one bind returns.
      if (!parseInt(v, 0, n) || n > 65535) return bad();
      opt.port = static_cast<int>(n);
    } else if (a == "--data") {
      if (!value(opt.dataFile)) return false;
    } else if (a == "--anon-key") {
      if (!value(opt.anonKey)) return false;
    } else if (a == "--jwt-secret") {
      if (!value(opt.jwtSecret)) return false;
      if (opt.jwtSecret.size() < 32) {
        std::cerr << "plumaris-localcloud: --jwt-secret needs at least 32 characters\n";
        return false;
      }
    } else if (a == "--jwt-expiry") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, n)) return bad();
      opt.jwtExpiry = n;
    } else if (a == "--max-rows") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, n) || n > 1000000) return bad();
      opt.maxRows = static_cast<int>(n);
    } else if (a == "--max-connections") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, n) || n > 100000) return bad();
      opt.maxConnections = static_cast<int>(n);
    } else if (http::Limits::isOption(a)) {
      if (!value(v)) return false;
      if (!opt.limits.set(a, v)) return bad();
    } else if (a == "--site-url") {
      if (!value(opt.siteUrl)) return false;
    } else if (a == "--redirect-allow") {
      if (!value(v)) return false;
      opt.redirectAllow.clear();
      std::size_t start = 0;
      // Splits on commas and trims each item: "a, ,b" gives ["a","b"], and an empty value leaves
      // the list empty.
      while (start <= v.size()) {
        const auto comma = v.find(',', start);
        const std::string item = trim(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) opt.redirectAllow.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--load-calendar") {
      if (!value(v)) return false;
      opt.loadCalendars.push_back(v);
    } else if (a == "--load-videoteca") {
      if (!value(v)) return false;
      opt.loadVideotecas.push_back(v);
    } else if (a == "--load-only") {
      opt.loadOnly = true;
    } else if (a == "--quiet") {
      opt.quiet = true;
    } else if (a == "--set-aside-damaged-journal") {
      opt.setAsideDamaged = true;
    } else {
      std::cerr << "plumaris-localcloud: unknown option " << a << "\n";
      return false;
    }
  }
  // With --load-only no request is served, so no key is needed.
  if (opt.anonKey.empty() && !opt.loadOnly) {
    std::cerr << "plumaris-localcloud: --anon-key is required\n";
    return false;
  }
  return true;
}

// Paths reached by the browser and public storage objects need no key; every other /auth, /rest
// and /storage path does, and anything else, such as /mailbox and /, is open.
bool needsApiKey(const std::string& path) {
  if (path == "/auth/v1/authorize" || path == "/auth/v1/verify" || path == "/auth/v1/google-standin" ||
      path == "/auth/v1/health")
    return false;  // reached by the browser, which carries no key
  // Checked before the general storage prefix below, which would otherwise demand a key for public
  // objects.
  if (path.rfind("/storage/v1/object/public/", 0) == 0) return false;
  return path.rfind("/auth/v1/", 0) == 0 || path.rfind("/rest/v1/", 0) == 0 || path.rfind("/storage/v1/", 0) == 0;
}

}  // namespace

// Start order: parse options, load the data file, apply any calendar and videoteca files, save,
// then bind, serve and save once more at the end.
int main(int argc, char** argv) {
  Options opt;
  // Bad options end with status 2 and the usage text on stderr.
  if (!parseArgs(argc, argv, opt)) {
    usage(std::cerr);
    return 2;
  }
  Cloud cloud(opt);
  try {
    // A load that throws, like an unreadable file below, ends the start with status 2.
    cloud.load();
    bool loaded = false;
    for (const std::string& file : cloud.opt.loadCalendars) {
      std::string text;
      if (!readFile(file, text)) throw std::runtime_error("cannot read " + file);
      const int n = loadCalendars(cloud, text);
      std::cerr << "loaded " << n << " calendar(s) from " << file << "\n";
      loaded = true;
    }
    for (const std::string& file : cloud.opt.loadVideotecas) {
      std::string text;
      if (!readFile(file, text)) throw std::runtime_error("cannot read " + file);
      loadVideoteca(cloud, text);
      std::cerr << "loaded videoteca/videoteca_completa.json from " << file << "\n";
      loaded = true;
    }
    std::string why;
    // Nothing is saved when no file was loaded and no data file was given, so the state lives in
    // memory only.
    if ((loaded || !cloud.opt.dataFile.empty()) && !cloud.save(&why)) {
      // What was loaded lives in memory only until the data file holds it.
      if (loaded || cloud.opt.loadOnly) throw std::runtime_error("cannot write the data file: " + why);
      // The data file and its journals hold everything; a full disk only stops the changes, each refused by
      // the journal while there is no room for it.
      std::cerr << "⚠️ cannot rewrite " << cloud.opt.dataFile << " at start (" << why
                << "): serving what it and its journals hold; changes are refused while the disk has no room\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "plumaris-localcloud: " << e.what() << "\n";
    return 2;
  }
  // --load-only stops here, after the loaded rows were written.
  if (cloud.opt.loadOnly) return 0;

  // Signals are taken by one thread that stops the server; every other thread keeps them blocked.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocked before the server or the stopper thread exists, so every thread they start inherits
  // the mask and only sigwait receives these signals.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A write to a closed connection then fails as an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  http::Server server;
  // Request bodies are capped at 50 MiB.
  server.set_payload_max_length(50 * 1024 * 1024);
  server.set_max_connections(static_cast<std::size_t>(cloud.opt.maxConnections));
  server.set_limits(cloud.opt.limits);
  server.set_pre_routing_handler([&cloud](const http::Request& req, http::Response& res) {
    // OPTIONS requests go through without a key, so browser preflights are answered by the routes.
    if (!needsApiKey(req.path) || req.method == "OPTIONS") return http::Server::HandlerResponse::Unhandled;
    std::string key = req.get_header_value("apikey");
    // A header key takes precedence; the apikey query parameter is only a fallback.
    if (key.empty() && req.has_param("apikey")) key = req.get_param_value("apikey");
    // A missing key and a wrong one get different 401 messages.
    if (key.empty()) {
      sendJson(res, 401, {{"message", "No API key found in request"},
                          {"hint", "No `apikey` request header or url param was found."}});
      return http::Server::HandlerResponse::Handled;
    }
    if (!cloud.apiKeyOk(req)) {
      sendJson(res, 401, {{"message", "Invalid API key"},
                          {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
      return http::Server::HandlerResponse::Handled;
    }
    return http::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const http::Request&, http::Response& res) {
    // Only an empty 404 is filled in; handlers that wrote their own 404 body keep it.
    if (res.status == 404 && res.body.empty()) sendJson(res, 404, {{"message", "no Route matched with those values"}});
  });
  // Any exception from a handler becomes a generic 500; the detail goes to the console only.
  server.set_exception_handler([&cloud](const http::Request& req, http::Response& res, std::exception_ptr ep) {
    std::string what = "unknown error";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    cloud.console("⚠️ " + req.method + " " + req.path + " failed: " + what);
    sendJson(res, 500, {{"message", "internal error of the local cloud"}});
  });
  if (!cloud.opt.quiet) {
    // Paths only: queries may carry codes and tokens, and no header is ever printed.
    server.set_logger([&cloud](const http::Request& req, const http::Response& res) {
      cloud.console(req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }
  registerAuth(server, cloud);
  registerRest(server, cloud);
  registerStorage(server, cloud);
  registerMailbox(server, cloud);

  // bind reports the port it got, or a value of zero or less on failure, which ends with status 1.
  const int port = server.bind(cloud.opt.port);
  if (port <= 0) {
    std::cerr << "plumaris-localcloud: cannot listen on 127.0.0.1:" << cloud.opt.port << "\n";
    return 1;
  }
  // Set before baseUrl() is used, so the first line printed carries the real port.
  cloud.port = port;
  cloud.console("listening on " + cloud.baseUrl());

  // Waits on the blocked SIGINT/SIGTERM set and stops the server on the first one received.
  std::thread stopper([&server, signals]() {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
  // Started only after bind succeeded, and stopped below before the final save.
  cloud.startCompactor();
  const bool ok = server.listen_after_bind();
  // SIGTERM is in the blocked set, so sigwait takes it and the thread returns; without this, join
  // would wait forever when listen ended on its own.
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the stopper when the server ended by itself
  stopper.join();
  // Every connection has ended: the data file alone holds the state again, without a journal to replay.
  cloud.stopCompactor();
  std::string why;
  // The final save runs only with a data file; on failure the journal stays, so the next start can
  // replay it.
  if (!cloud.opt.dataFile.empty() && !cloud.save(&why))
    cloud.console("⚠️ cannot write the data file (" + why + "): the journal beside it is kept");
  cloud.console("stopped");
  // Gives queued console lines up to two seconds to be written before exit.
  console::drain(std::chrono::seconds(2));
  // Status 1 when listening failed rather than being stopped.
  return ok ? 0 : 1;
}
