// A small HTTP/1.1 server for the local cloud: keep-alive, Content-Length and chunked bodies,
// "Expect: 100-continue", multipart forms, HEAD, regex routes. One thread per connection, up to a cap; it
// binds 127.0.0.1 only. (Ready-made servers at hand treat a "Range" header as byte ranges, while the table API
// uses it for row paging, so the server is our own.)
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace localcloud::http {

std::string urlDecode(const std::string& text, bool plusAsSpace);
std::multimap<std::string, std::string> parseQuery(const std::string& text);

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::multimap<std::string, std::string, CaseLess>;

// Whether text may stand as a header's value as it is: no control character but the tab (RFC 9110, 5.5). A line
// break in a value would end the header there, and what follows it would be read as headers of its own. Text
// that becomes a header is refused where it comes in; the writer never sends a header that fails this.
bool validFieldValue(std::string_view text);

struct MultipartFormData {
  std::string name;
  std::string content;
  std::string filename;
  std::string content_type;
};

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // decoded, without the query
  std::string version;
  Headers headers;
  std::string body;
  std::multimap<std::string, std::string> params;  // the query's parameters, decoded
  std::multimap<std::string, MultipartFormData> files;
  std::vector<std::string> matches;  // the route's groups; [0] is the whole path

  bool has_header(const std::string& key) const;
  std::string get_header_value(const std::string& key, std::size_t n = 0) const;
  std::size_t get_header_value_count(const std::string& key) const;
  bool has_param(const std::string& key) const;
  std::string get_param_value(const std::string& key) const;
  bool is_multipart_form_data() const;
};

// How long a client may take over each part of an exchange, and how much of what clients send and are sent the
// server holds in memory at once. The defaults and why: localcloud/README.md.
struct Limits {
  // A request's whole header, from the moment the server waits for it.
  std::chrono::milliseconds header{10000};
  // A kept-alive connection with no new request is closed (within `header`).
  std::chrono::milliseconds idle{5000};
  // A body may pause this long at most; once this long has passed since its header, it must also have come at
  // `minRate` on average.
  std::chrono::milliseconds body{10000};
  // The same for an answer on its way out.
  std::chrono::milliseconds send{10000};
  std::size_t minRate = 1024 * 1024;  // bytes a second
  // The bodies read and the answers being sent, all connections together. Past it a new request with a body is
  // refused 503 before its body is read; a body is always taken when nothing else is held, and a request without
  // one always.
  std::size_t memoryBudget = std::size_t{256} * 1024 * 1024;

  // The command-line form: "--header-timeout", "--body-timeout", "--send-timeout" (whole seconds) and
  // "--memory-budget" (MiB).
  static bool isOption(const std::string& name);
  // False when `value` does not fit the option.
  bool set(const std::string& name, const std::string& value);
};

struct Response {
  int status = -1;
  Headers headers;
  std::string body;
  // In place of `body`: bytes that other answers may be sending at the same time (a stored object that several
  // clients download), never changed while any answer holds them, and counted once against the memory budget.
  std::shared_ptr<const std::string> shared;

  void set_header(const std::string& key, const std::string& value);
  void set_content(std::string content, const std::string& contentType);
  void set_shared_content(std::shared_ptr<const std::string> content, const std::string& contentType);
  const std::string& content() const { return shared ? *shared : body; }
};

class Server {
public:
  using Handler = std::function<void(const Request&, Response&)>;
  using ExceptionHandler = std::function<void(const Request&, Response&, std::exception_ptr)>;
  using Logger = std::function<void(const Request&, const Response&)>;
  enum class HandlerResponse { Handled, Unhandled };
  using PreRouting = std::function<HandlerResponse(const Request&, Response&)>;

  Server() = default;
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  Server& Get(const std::string& pattern, Handler h) { return route("GET", pattern, std::move(h)); }
  Server& Post(const std::string& pattern, Handler h) { return route("POST", pattern, std::move(h)); }
  Server& Put(const std::string& pattern, Handler h) { return route("PUT", pattern, std::move(h)); }
  Server& Patch(const std::string& pattern, Handler h) { return route("PATCH", pattern, std::move(h)); }
  Server& Delete(const std::string& pattern, Handler h) { return route("DELETE", pattern, std::move(h)); }

  void set_pre_routing_handler(PreRouting h) { preRouting_ = std::move(h); }
  void set_error_handler(Handler h) { errorHandler_ = std::move(h); }
  void set_exception_handler(ExceptionHandler h) { exceptionHandler_ = std::move(h); }
  void set_logger(Logger l) { logger_ = std::move(l); }
  void set_payload_max_length(std::size_t n) { maxPayload_ = n; }
  void set_limits(const Limits& limits) { limits_ = limits; }
  // Connections served at once; one more is answered 503 and closed.
  void set_max_connections(std::size_t n) { maxConnections_ = n; }

  // Serves one connection that is already open until its peer closes it (the fuzzing harness feeds
  // requests through a socket pair).
  void serve(int fd) { serveConnection(fd); }

  // Binds 127.0.0.1:port (0 picks a free port); returns the port, or -1.
  int bind(int port);
  // Serves until stop(); returns false when the accept loop failed.
  bool listen_after_bind();
  // Safe from any thread, including a signal-waiting one.
  void stop();

private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  Server& route(const char* method, const std::string& pattern, Handler h);
  void serveConnection(int fd);
  void dispatch(Request& req, Response& res);
  bool admit(int fd);
  void release(int fd);
  class Held;
  bool hold(std::size_t bytes, std::size_t heldAlready, bool always);
  void unhold(std::size_t bytes);
  void holdShared(const std::string* bytes);
  void unholdShared(const std::string* bytes);
  void lingerClose(int fd);
  void turnAway(int fd, int status);

  std::vector<Route> routes_;
  PreRouting preRouting_;
  Handler errorHandler_;
  ExceptionHandler exceptionHandler_;
  Logger logger_;
  std::size_t maxPayload_ = 50 * 1024 * 1024;
  std::size_t maxConnections_ = 256;
  Limits limits_;

  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex connMu_;
  std::condition_variable connCv_;
  std::set<int> connections_;
  std::size_t active_ = 0;
  std::mutex heldMu_;
  std::size_t held_ = 0;  // bytes of bodies and answers, against the memory budget
  std::map<const std::string*, std::size_t> sharedHeld_;  // shared answers' bytes, by how many answers hold them
};

}  // namespace localcloud::http
