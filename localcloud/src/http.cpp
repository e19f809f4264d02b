#include "http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

namespace localcloud::http {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxTargetBytes = 8 * 1024;
// After an answer that ends the connection, what the client still sends is read and dropped for this long at
// most: closed with unread bytes, the socket would reset the connection, and the client could lose the answer.
constexpr std::chrono::milliseconds kLinger{2000};
constexpr int kSendBuffer = 256 * 1024;  // the kernel doubles it

char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = lowerChar(c);
  return out;
}

std::string trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

// A header's name is a token (RFC 9110, 5.1): white space before the colon, or a line folded onto the one
// before it, is not a name (RFC 9112, 5.1 and 5.2).
bool validFieldName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool writable(const Headers& headers) {
  for (const auto& [name, value] : headers)
    if (!validFieldName(name) || !validFieldValue(value)) return false;
  return true;
}

enum class Io { Ok, Closed, Late };

// Waits until `fd` is ready for `events` (or has failed, which the next call on it reports), up to `deadline`.
Io await(int fd, short events, Clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Io::Late;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Io::Closed;
    if (r > 0) return Io::Ok;
  }
}

// A transfer that may pause `pause` at most and, once `pause` has passed since it began, must have kept up
// `rate` bytes a second on average: a client that trickles holds its place no longer than one that stalls.
class Pace {
public:
  Pace(std::chrono::milliseconds pause, std::size_t rate)
      : start_(Clock::now()), last_(start_), pause_(pause), rate_(rate) {}
  void moved(std::size_t n) {
    bytes_ += n;
    last_ = Clock::now();
  }
  Clock::time_point deadline() const {
    const Clock::time_point stalled = last_ + pause_;
    if (rate_ == 0) return stalled;
    const auto earned = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes_) / static_cast<double>(rate_)));
    return std::min(stalled, start_ + pause_ + earned);
  }

private:
  Clock::time_point start_, last_;
  std::chrono::milliseconds pause_;
  std::size_t rate_;
  std::size_t bytes_ = 0;
};

// Appends what arrives by `deadline`, at most `most` bytes.
Io receive(int fd, std::string& buf, Clock::time_point deadline, Pace* pace = nullptr,
           std::size_t most = std::size_t{64} * 1024) {
  char chunk[64 * 1024];
  while (true) {
    const Io ready = await(fd, POLLIN, deadline);
    if (ready != Io::Ok) return ready;
    const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, most), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return Io::Closed;
    buf.append(chunk, static_cast<std::size_t>(n));
    if (pace) pace->moved(static_cast<std::size_t>(n));
    return Io::Ok;
  }
}

Io receive(int fd, std::string& buf, Pace& pace) { return receive(fd, buf, pace.deadline(), &pace); }

// Moves `n` bytes of the stream to the end of `out`: those already read first, then straight from the socket,
// so that a body is held once, in a string sized for it from the start.
Io receiveInto(int fd, std::string& buf, std::string& out, std::size_t n, Pace& pace) {
  const std::size_t buffered = std::min(n, buf.size());
  out.append(buf, 0, buffered);
  buf.erase(0, buffered);
  for (std::size_t left = n - buffered; left > 0;) {
    const std::size_t before = out.size();
    const Io got = receive(fd, out, pace.deadline(), &pace, left);
    if (got != Io::Ok) return got;
    left -= out.size() - before;
  }
  return Io::Ok;
}

// Sends all of `size` bytes within the pace; `more` when another part of the answer follows at once.
Io sendAll(int fd, const char* data, std::size_t size, Pace& pace, bool more = false) {
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      pace.moved(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Io ready = await(fd, POLLOUT, pace.deadline());
      if (ready != Io::Ok) return ready;
    } else {
      return Io::Closed;
    }
  }
  return Io::Ok;
}

Io sendAll(int fd, const std::string& data, Pace& pace) { return sendAll(fd, data.data(), data.size(), pace); }

// A client that does not take its answer in time: the connection is reset when closed, so that neither a
// thread nor the kernel's buffers keep what it did not read.
void resetOnClose(int fd) {
  const linger resetNow{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &resetNow, sizeof resetNow);
}

Io sendSimple(int fd, int status, Pace pace) {
  const std::string text = reason(status);
  const Io sent = sendAll(fd,
                          "HTTP/1.1 " + std::to_string(status) + " " + text +
                              "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(text.size()) + "\r\n\r\n" + text,
                          pace);
  if (sent == Io::Late) resetOnClose(fd);
  return sent;
}

// A client too slow for a deadline: told so, without waiting any longer for it. What it sent and was not read
// is dropped first, so that the close does not reset the connection under the answer.
void timedOut(int fd) {
  sendSimple(fd, 408, Pace(std::chrono::milliseconds(0), 0));
  ::shutdown(fd, SHUT_WR);
  char sink[4096];
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
}

// A connection the server takes no further: told so, then closed without waiting for it.
void refuse(int fd) {
  sendSimple(fd, 503, Pace(std::chrono::milliseconds(0), 0));
  ::shutdown(fd, SHUT_WR);
  char sink[4096];
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  ::close(fd);
}

// The values of a header given as a list, over all its lines: "a, b" and two lines "a" and "b" alike.
std::vector<std::string> listValues(const Headers& headers, const std::string& key) {
  std::vector<std::string> out;
  const auto range = headers.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    std::size_t start = 0;
    while (true) {
      const auto comma = it->second.find(',', start);
      out.push_back(trimmed(it->second.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return out;
}

enum class ChunkSize { Ok, Malformed, TooLarge };

// The size line of a chunk: hex digits, then extensions after ';' (ignored). A size past `room`, what the
// body may still take, is refused as it is read: added to the body's size first, one near 2^64 would wrap
// past the cap.
ChunkSize parseChunkSize(const std::string& line, std::size_t room, std::size_t& out) {
  std::size_t i = 0;
  std::size_t value = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    const auto d = static_cast<std::size_t>(digit);
    if (room < d || value > (room - d) / 16) return ChunkSize::TooLarge;
    value = value * 16 + d;
  }
  if (i == 0) return ChunkSize::Malformed;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size() && line[i] != ';') return ChunkSize::Malformed;
  out = value;
  return ChunkSize::Ok;
}

std::string headerParam(const std::string& header, const std::string& name) {
  // name="value" or name=value inside a header such as Content-Disposition or Content-Type.
  std::size_t pos = 0;
  const std::string lh = lower(header);
  while ((pos = lh.find(name + "=", pos)) != std::string::npos) {
    if (pos > 0 && lh[pos - 1] != ' ' && lh[pos - 1] != ';') {
      pos += name.size();
      continue;
    }
    std::size_t v = pos + name.size() + 1;
    if (v < header.size() && header[v] == '"') {
      const auto end = header.find('"', v + 1);
      return header.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1);
    }
    const auto end = header.find(';', v);
    return trimmed(header.substr(v, end == std::string::npos ? std::string::npos : end - v));
  }
  return {};
}

void parseMultipart(Request& req) {
  const std::string boundary = headerParam(req.get_header_value("Content-Type"), "boundary");
  if (boundary.empty()) return;
  const std::string delimiter = "--" + boundary;
  const std::string& b = req.body;
  std::size_t pos = b.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    if (b.compare(pos, 2, "--") == 0) break;
    if (b.compare(pos, 2, "\r\n") == 0) pos += 2;
    const auto headersEnd = b.find("\r\n\r\n", pos);
    if (headersEnd == std::string::npos) break;
    MultipartFormData part;
    std::size_t line = pos;
    while (line < headersEnd) {
      auto eol = b.find("\r\n", line);
      if (eol == std::string::npos || eol > headersEnd) eol = headersEnd;
      const std::string h = b.substr(line, eol - line);
      const auto colon = h.find(':');
      if (colon != std::string::npos) {
        const std::string key = lower(trimmed(h.substr(0, colon)));
        const std::string value = trimmed(h.substr(colon + 1));
        if (key == "content-disposition") {
          part.name = headerParam(value, "name");
          part.filename = headerParam(value, "filename");
        } else if (key == "content-type") {
          part.content_type = value;
        }
      }
      line = eol + 2;
    }
    const auto contentStart = headersEnd + 4;
    const auto next = b.find("\r\n" + delimiter, contentStart);
    if (next == std::string::npos) break;
    part.content = b.substr(contentStart, next - contentStart);
    req.files.emplace(part.name, std::move(part));
    pos = next + 2;
  }
}

}  // namespace

bool validFieldValue(std::string_view text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = lowerChar(a[i]), y = lowerChar(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string urlDecode(const std::string& text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else if (text[i] == '+' && plusAsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::multimap<std::string, std::string> parseQuery(const std::string& text) {
  std::multimap<std::string, std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      const auto eq = part.find('=');
      if (eq == std::string::npos) out.emplace(urlDecode(part, true), std::string());
      else out.emplace(urlDecode(part.substr(0, eq), true), urlDecode(part.substr(eq + 1), true));
    }
    start = end + 1;
  }
  return out;
}

bool Request::has_header(const std::string& key) const { return headers.find(key) != headers.end(); }

std::string Request::get_header_value(const std::string& key, std::size_t n) const {
  auto range = headers.equal_range(key);
  for (auto it = range.first; it != range.second; ++it, --n)
    if (n == 0) return it->second;
  return {};
}

std::size_t Request::get_header_value_count(const std::string& key) const { return headers.count(key); }

bool Request::has_param(const std::string& key) const { return params.find(key) != params.end(); }

std::string Request::get_param_value(const std::string& key) const {
  const auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

bool Request::is_multipart_form_data() const {
  return lower(get_header_value("Content-Type")).rfind("multipart/form-data", 0) == 0;
}

void Response::set_header(const std::string& key, const std::string& value) {
  headers.erase(key);
  headers.emplace(key, value);
}

void Response::set_content(std::string content, const std::string& contentType) {
  body = std::move(content);
  shared.reset();
  set_header("Content-Type", contentType);
}

void Response::set_shared_content(std::shared_ptr<const std::string> content, const std::string& contentType) {
  std::string().swap(body);
  shared = std::move(content);
  set_header("Content-Type", contentType);
}

Server::~Server() {
  stop();
  if (listenFd_ >= 0) ::close(listenFd_);
}

Server& Server::route(const char* method, const std::string& pattern, Handler h) {
  routes_.push_back({method, std::regex(pattern), std::move(h)});
  return *this;
}

int Server::bind(int port) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return -1;
  const int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, SOMAXCONN) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return -1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

bool Server::listen_after_bind() {
  if (listenFd_ < 0) return false;
  bool ok = true;
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    const int r = ::poll(&p, 1, 200);
    if (r < 0 && errno != EINTR) {
      ok = false;
      break;
    }
    if (r <= 0 || stopping_) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // The kernel's share of an answer kept small: the rest waits in the server, where the send timeout
    // reaches it, instead of megabytes per connection that a client which never reads holds in the kernel.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    if (!admit(fd)) {
      refuse(fd);
      continue;
    }
    try {
      std::thread([this, fd] {
        try {
          serveConnection(fd);
        } catch (...) {
          // Memory ran out mid-request: this connection ends, the server goes on.
        }
        release(fd);
        ::close(fd);
      }).detach();
    } catch (...) {
      // No thread to be had (threads or memory ran out): this connection is let go, as if never taken, so
      // that the others go on being served and a stop does not wait for it.
      release(fd);
      refuse(fd);
    }
  }
  std::unique_lock<std::mutex> lock(connMu_);
  for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  connCv_.wait(lock, [this] { return active_ == 0; });
  return ok;
}

bool Server::admit(int fd) {
  std::lock_guard<std::mutex> lock(connMu_);
  if (active_ >= maxConnections_) return false;
  try {
    connections_.insert(fd);
  } catch (...) {
    return false;
  }
  ++active_;
  return true;
}

// Out of the books before its socket closes: a stop never shuts down a number that accept() gave anew.
void Server::release(int fd) {
  std::lock_guard<std::mutex> lock(connMu_);
  connections_.erase(fd);
  --active_;
  connCv_.notify_all();
}

void Server::stop() {
  stopping_ = true;
  std::lock_guard<std::mutex> lock(connMu_);
  for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
}

void Server::dispatch(Request& req, Response& res) {
  try {
    bool handled = preRouting_ && preRouting_(req, res) == HandlerResponse::Handled;
    if (!handled) {
      const std::string method = req.method == "HEAD" ? std::string("GET") : req.method;
      for (const Route& r : routes_) {
        std::smatch m;
        if (r.method != method || !std::regex_match(req.path, m, r.pattern)) continue;
        req.matches.clear();
        for (const auto& group : m) req.matches.push_back(group.str());
        r.handler(req, res);
        handled = true;
        break;
      }
      if (!handled) res.status = 404;
    }
  } catch (...) {
    res = Response{};
    res.status = 500;
    if (exceptionHandler_) {
      try {
        exceptionHandler_(req, res, std::current_exception());
      } catch (...) {
      }
    }
  }
  if (res.status < 0) res.status = 200;
  if (res.status >= 400 && res.content().empty() && errorHandler_) {
    try {
      errorHandler_(req, res);
    } catch (...) {
    }
  }
  // Every text that becomes a header is checked where it comes in; one that got past (a value kept by an older
  // server, a setting) is not sent, since a line break in it would add headers of its own: the answer is a 500
  // instead, in the handler's form, and the handler says what failed.
  if (!writable(res.headers)) {
    res = Response{};
    res.status = 500;
    if (exceptionHandler_) {
      try {
        const std::runtime_error why("a header of its answer holds a control character");
        exceptionHandler_(req, res, std::make_exception_ptr(why));
      } catch (...) {
      }
    }
    if (!writable(res.headers)) res = Response{500, {}, reason(500), nullptr};
  }
}

// What one request holds against the memory budget, given back when it ends.
class Server::Held {
public:
  explicit Held(Server& server) : server_(server) {}
  ~Held() { reset(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Refused when the budget has no room for `bytes` more and something besides this request is held.
  bool take(std::size_t bytes) { return add(bytes, false); }
  // Memory the request holds already (an answer that is made, parts copied out of a form): counted, never refused.
  void charge(std::size_t bytes) { add(bytes, true); }
  // An answer's bytes that other answers may hold too: counted once for all of them, never refused.
  void share(std::shared_ptr<const std::string> bytes) {
    server_.holdShared(bytes.get());
    shared_ = std::move(bytes);
  }
  void reset() {
    server_.unhold(bytes_);
    bytes_ = 0;
    if (shared_) server_.unholdShared(shared_.get());
    shared_.reset();
  }

private:
  bool add(std::size_t bytes, bool always) {
    if (!server_.hold(bytes, bytes_, always)) return false;
    bytes_ += bytes;
    return true;
  }
  Server& server_;
  std::size_t bytes_ = 0;
  std::shared_ptr<const std::string> shared_;  // kept until it is counted out, so that its address is not reused
};

bool Server::hold(std::size_t bytes, std::size_t heldAlready, bool always) {
  std::lock_guard<std::mutex> lock(heldMu_);
  // Alone, any body the payload cap lets through is taken: the budget only keeps bodies from piling up.
  if (!always && held_ > heldAlready && held_ + bytes > limits_.memoryBudget) return false;
  held_ += bytes;
  return true;
}

void Server::unhold(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(heldMu_);
  held_ -= bytes;
}

void Server::holdShared(const std::string* bytes) {
  std::lock_guard<std::mutex> lock(heldMu_);
  if (sharedHeld_[bytes]++ == 0) held_ += bytes->size();
}

void Server::unholdShared(const std::string* bytes) {
  std::lock_guard<std::mutex> lock(heldMu_);
  const auto it = sharedHeld_.find(bytes);
  if (it == sharedHeld_.end() || --it->second > 0) return;
  held_ -= bytes->size();
  sharedHeld_.erase(it);
}

// The end of a connection after its last answer. What the client still sends (a body that was not wanted, a
// request after the last one) is read and dropped for a moment: a socket closed with unread bytes resets the
// connection, and the client could lose the answer before reading it.
void Server::lingerClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  const Clock::time_point end = Clock::now() + kLinger;
  std::string sink;
  for (std::size_t dropped = 0; dropped < maxPayload_; dropped += sink.size()) {
    sink.clear();
    if (receive(fd, sink, end) != Io::Ok) return;
  }
}

// An answer given before the request was read to its end.
void Server::turnAway(int fd, int status) {
  if (sendSimple(fd, status, Pace(limits_.send, limits_.minRate)) == Io::Ok) lingerClose(fd);
}

void Server::serveConnection(int fd) {
  std::string buf;
  while (!stopping_) {
    // Given back after the request and its answer are gone.
    Held held(*this);
    // The whole header within its deadline from now; a kept-alive connection that sends nothing ends sooner.
    const Clock::time_point headerDue = Clock::now() + limits_.header;
    const Clock::time_point idleDue = std::min(headerDue, Clock::now() + limits_.idle);
    std::size_t headerEnd;
    std::size_t searched = 0;
    while ((headerEnd = buf.find("\r\n\r\n", searched)) == std::string::npos) {
      if (buf.size() > kMaxHeaderBytes) return turnAway(fd, 431);
      searched = buf.size() < 3 ? 0 : buf.size() - 3;
      const Io got = receive(fd, buf, buf.empty() ? idleDue : headerDue);
      if (got == Io::Late && !buf.empty()) return timedOut(fd);
      if (got != Io::Ok) return;
    }
    Request req;
    {
      const std::string head = buf.substr(0, headerEnd);
      buf.erase(0, headerEnd + 4);
      std::size_t lineEnd = head.find("\r\n");
      const std::string requestLine = head.substr(0, lineEnd);
      const auto s1 = requestLine.find(' ');
      const auto s2 = s1 == std::string::npos ? std::string::npos : requestLine.find(' ', s1 + 1);
      if (s2 == std::string::npos) return turnAway(fd, 400);
      req.method = requestLine.substr(0, s1);
      req.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
      req.version = requestLine.substr(s2 + 1);
      if (req.version.rfind("HTTP/1.", 0) != 0 || req.target.empty()) return turnAway(fd, 400);
      // Routes are matched with std::regex, whose matcher recurses per character: long targets are refused.
      if (req.target.size() > kMaxTargetBytes) return turnAway(fd, 414);
      while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos || !validFieldName(std::string_view(line).substr(0, colon)))
          return turnAway(fd, 400);
        // A bare CR or LF would end the line for a reader that splits on either, a NUL a C string (RFC 9110,
        // 5.5: refused).
        if (line.find_first_of(std::string_view("\r\n\0", 3), colon) != std::string::npos) return turnAway(fd, 400);
        req.headers.emplace(line.substr(0, colon), trimmed(line.substr(colon + 1)));
      }
    }
    if (req.target.rfind("http://", 0) == 0) {  // absolute form: keep the path
      const auto slash = req.target.find('/', 7);
      req.target = slash == std::string::npos ? std::string("/") : req.target.substr(slash);
    }
    const auto q = req.target.find('?');
    req.path = urlDecode(req.target.substr(0, q), false);
    if (q != std::string::npos) req.params = parseQuery(req.target.substr(q + 1));

    // Where the body ends (RFC 9112, 6): by its transfer coding, which can only be chunked here, else by one
    // Content-Length.
    bool chunked = false;
    bool closeAfter = false;
    std::optional<std::size_t> length;
    if (req.has_header("Transfer-Encoding")) {
      std::vector<std::string> codings;
      for (const std::string& coding : listValues(req.headers, "Transfer-Encoding"))
        if (!coding.empty()) codings.push_back(lower(coding));
      if (codings.empty() || codings.back() != "chunked") return turnAway(fd, 400);
      if (codings.size() > 1) {  // chunked twice, or a coding this server does not undo
        const bool twice = std::find(codings.begin(), codings.end() - 1, "chunked") != codings.end() - 1;
        return turnAway(fd, twice ? 400 : 501);
      }
      chunked = true;
      // A Content-Length beside it is not what frames the body, though something before this server may
      // have taken it so: the connection ends with this answer, so that no byte after it is read as a request.
      closeAfter = req.has_header("Content-Length");
    } else if (req.has_header("Content-Length")) {
      // One value, maybe repeated; two different ones leave the end of the body unknown.
      for (const std::string& text : listValues(req.headers, "Content-Length")) {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
          return turnAway(fd, 400);
        const std::size_t value = std::stoull(text);
        if (length && *length != value) return turnAway(fd, 400);
        length = value;
      }
    }

    Pace bodyPace(limits_.body, limits_.minRate);
    // A client that waits to be asked for its body (RFC 9110, 10.1.1) is asked once its body is taken, whatever
    // frames it; one that sent part of it already is not waiting. HTTP/1.0 has no such word.
    const bool waitsToSend =
        buf.empty() && req.version != "HTTP/1.0" && lower(req.get_header_value("Expect")) == "100-continue";
    auto askForBody = [&] {
      Pace pace(limits_.send, limits_.minRate);
      if (sendAll(fd, std::string("HTTP/1.1 100 Continue\r\n\r\n"), pace) != Io::Ok) return false;
      bodyPace = Pace(limits_.body, limits_.minRate);  // the client waited for the word to send
      return true;
    };
    if (chunked) {
      if (!held.take(0)) return turnAway(fd, 503);
      if (waitsToSend && !askForBody()) return resetOnClose(fd);
      while (true) {
        std::size_t eol;
        while ((eol = buf.find("\r\n")) == std::string::npos) {
          if (buf.size() > kMaxHeaderBytes) return;
          const Io got = receive(fd, buf, bodyPace);
          if (got == Io::Late) return timedOut(fd);
          if (got != Io::Ok) return;
        }
        std::size_t size = 0;
        switch (parseChunkSize(buf.substr(0, eol), maxPayload_ - req.body.size(), size)) {
          case ChunkSize::Ok: break;
          case ChunkSize::Malformed: return turnAway(fd, 400);
          case ChunkSize::TooLarge: return turnAway(fd, 413);
        }
        buf.erase(0, eol + 2);
        if (size == 0) {
          // Trailers up to the empty line, capped like the headers: a
          // trailer that never ends would otherwise grow without bound.
          std::size_t trailerBytes = 0;
          while ((eol = buf.find("\r\n")) != 0) {
            if (eol == std::string::npos) {
              if (buf.size() > kMaxHeaderBytes) return turnAway(fd, 431);
              const Io got = receive(fd, buf, bodyPace);
              if (got == Io::Late) return timedOut(fd);
              if (got != Io::Ok) return;
            } else {
              trailerBytes += eol + 2;
              if (trailerBytes > kMaxHeaderBytes) return turnAway(fd, 431);
              buf.erase(0, eol + 2);
            }
          }
          buf.erase(0, 2);
          break;
        }
        // Each chunk is held against the budget before it is read, as a body of known length is.
        if (!held.take(size)) return turnAway(fd, 503);
        const Io got = receiveInto(fd, buf, req.body, size, bodyPace);
        if (got == Io::Late) return timedOut(fd);
        if (got != Io::Ok) return;
        while (buf.size() < 2) {
          const Io more = receive(fd, buf, bodyPace);
          if (more == Io::Late) return timedOut(fd);
          if (more != Io::Ok) return;
        }
        // The chunk's data ends with CRLF (RFC 9112, 7.1); anything else there and the chunk's size was not
        // what the client meant.
        if (buf.compare(0, 2, "\r\n") != 0) return turnAway(fd, 400);
        buf.erase(0, 2);
      }
    } else if (length && *length > 0) {
      if (*length > maxPayload_) return turnAway(fd, 413);
      if (!held.take(*length)) return turnAway(fd, 503);
      if (waitsToSend && !askForBody()) return resetOnClose(fd);
      req.body.reserve(*length);
      const Io got = receiveInto(fd, buf, req.body, *length, bodyPace);
      if (got == Io::Late) return timedOut(fd);
      if (got != Io::Ok) return;
    }
    // A request without a body is never refused for what other connections hold: it brings nothing to hold,
    // and what its answer holds is bounded where it is made (a stored object's bytes are shared, not copied).
    if (req.is_multipart_form_data()) {
      parseMultipart(req);
      std::size_t parts = 0;
      for (const auto& [name, part] : req.files) parts += part.content.size();
      held.charge(parts);
    }

    Response res;
    dispatch(req, res);
    // What the request brought is given back before the answer goes out: a slow reader holds only its answer.
    std::string().swap(req.body);
    req.files.clear();
    held.reset();

    const std::string connection = lower(req.get_header_value("Connection"));
    const bool keepAlive = !closeAfter && !stopping_ &&
                           (req.version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive");
    std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    for (const auto& [k, v] : res.headers) {
      if (lower(k) == "content-length" || lower(k) == "connection") continue;
      head += k + ": " + v + "\r\n";
    }
    const bool noBody = res.status == 204 || res.status == 304 || (res.status >= 100 && res.status < 200);
    if (!noBody) head += "Content-Length: " + std::to_string(res.content().size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    const bool withBody = req.method != "HEAD" && !noBody && !res.content().empty();
    if (!withBody) {
      std::string().swap(res.body);
      res.shared.reset();
    }
    held.charge(head.size() + res.body.size());
    if (res.shared) held.share(res.shared);
    // Logged before the answer goes out: whoever reads the log after seeing
    // the answer (another connection's request included) finds the line.
    if (logger_) {
      try {
        logger_(req, res);
      } catch (...) {
      }
    }
    Pace pace(limits_.send, limits_.minRate);
    Io sent = sendAll(fd, head.data(), head.size(), pace, withBody);
    if (sent == Io::Ok && withBody) sent = sendAll(fd, res.content().data(), res.content().size(), pace);
    if (sent == Io::Late) return resetOnClose(fd);
    if (sent != Io::Ok) return;
    if (!keepAlive) return lingerClose(fd);
  }
}

bool Limits::isOption(const std::string& name) {
  return name == "--header-timeout" || name == "--body-timeout" || name == "--send-timeout" ||
         name == "--memory-budget";
}

bool Limits::set(const std::string& name, const std::string& value) {
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::size_t n = std::stoull(value);
  if (n == 0) return false;
  if (name == "--header-timeout") header = std::chrono::seconds(n);
  else if (name == "--body-timeout") body = std::chrono::seconds(n);
  else if (name == "--send-timeout") send = std::chrono::seconds(n);
  else if (name == "--memory-budget") memoryBudget = n * 1024 * 1024;
  else return false;
  return true;
}

}  // namespace localcloud::http
