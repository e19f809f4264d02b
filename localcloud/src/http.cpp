#include "http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace localcloud::http {

namespace {

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxTargetBytes = 8 * 1024;
constexpr int kIdleMillis = 5000;      // between requests of a kept-alive connection
constexpr int kTransferMillis = 30000;  // while a request is arriving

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

// Waits for data and appends it; false on end of stream, error, timeout or shutdown.
bool readMore(int fd, std::string& buf, int timeoutMillis) {
  pollfd p{fd, POLLIN, 0};
  while (true) {
    const int r = ::poll(&p, 1, timeoutMillis);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    break;
  }
  char chunk[16384];
  while (true) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

bool writeAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void sendSimple(int fd, int status) {
  const std::string text = reason(status);
  writeAll(fd, "HTTP/1.1 " + std::to_string(status) + " " + text +
                   "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                   std::to_string(text.size()) + "\r\n\r\n" + text);
}

// A connection the server takes no further: told so, then closed without waiting for it.
void refuse(int fd) {
  sendSimple(fd, 503);
  ::shutdown(fd, SHUT_WR);
  char sink[4096];
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  ::close(fd);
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

void Response::set_content(const std::string& content, const std::string& contentType) {
  body = content;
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
  if (res.status >= 400 && res.body.empty() && errorHandler_) {
    try {
      errorHandler_(req, res);
    } catch (...) {
    }
  }
}

void Server::serveConnection(int fd) {
  std::string buf;
  while (!stopping_) {
    std::size_t headerEnd;
    while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos) {
      if (buf.size() > kMaxHeaderBytes) return sendSimple(fd, 431);
      if (!readMore(fd, buf, buf.empty() ? kIdleMillis : kTransferMillis)) return;
    }
    Request req;
    {
      const std::string head = buf.substr(0, headerEnd);
      buf.erase(0, headerEnd + 4);
      std::size_t lineEnd = head.find("\r\n");
      const std::string requestLine = head.substr(0, lineEnd);
      const auto s1 = requestLine.find(' ');
      const auto s2 = s1 == std::string::npos ? std::string::npos : requestLine.find(' ', s1 + 1);
      if (s2 == std::string::npos) return sendSimple(fd, 400);
      req.method = requestLine.substr(0, s1);
      req.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
      req.version = requestLine.substr(s2 + 1);
      if (req.version.rfind("HTTP/1.", 0) != 0 || req.target.empty()) return sendSimple(fd, 400);
      // Routes are matched with std::regex, whose matcher recurses per character: long targets are refused.
      if (req.target.size() > kMaxTargetBytes) return sendSimple(fd, 414);
      while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return sendSimple(fd, 400);
        req.headers.emplace(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
      }
    }
    if (req.target.rfind("http://", 0) == 0) {  // absolute form: keep the path
      const auto slash = req.target.find('/', 7);
      req.target = slash == std::string::npos ? std::string("/") : req.target.substr(slash);
    }
    const auto q = req.target.find('?');
    req.path = urlDecode(req.target.substr(0, q), false);
    if (q != std::string::npos) req.params = parseQuery(req.target.substr(q + 1));

    if (lower(req.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos) {
      while (true) {
        std::size_t eol;
        while ((eol = buf.find("\r\n")) == std::string::npos)
          if (buf.size() > kMaxHeaderBytes || !readMore(fd, buf, kTransferMillis)) return;
        std::size_t size = 0;
        switch (parseChunkSize(buf.substr(0, eol), maxPayload_ - req.body.size(), size)) {
          case ChunkSize::Ok: break;
          case ChunkSize::Malformed: return sendSimple(fd, 400);
          case ChunkSize::TooLarge: return sendSimple(fd, 413);
        }
        buf.erase(0, eol + 2);
        if (size == 0) {
          // Trailers up to the empty line, capped like the headers: a
          // trailer that never ends would otherwise grow without bound.
          std::size_t trailerBytes = 0;
          while ((eol = buf.find("\r\n")) != 0) {
            if (eol == std::string::npos) {
              if (buf.size() > kMaxHeaderBytes) return sendSimple(fd, 431);
              if (!readMore(fd, buf, kTransferMillis)) return;
            } else {
              trailerBytes += eol + 2;
              if (trailerBytes > kMaxHeaderBytes) return sendSimple(fd, 431);
              buf.erase(0, eol + 2);
            }
          }
          buf.erase(0, 2);
          break;
        }
        while (buf.size() < size + 2)
          if (!readMore(fd, buf, kTransferMillis)) return;
        req.body.append(buf, 0, size);
        buf.erase(0, size + 2);
      }
    } else if (req.has_header("Content-Length")) {
      const std::string text = req.get_header_value("Content-Length");
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
        return sendSimple(fd, 400);
      const std::size_t length = std::stoull(text);
      if (length > maxPayload_) return sendSimple(fd, 413);
      if (buf.size() < length && lower(req.get_header_value("Expect")) == "100-continue")
        writeAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
      while (buf.size() < length)
        if (!readMore(fd, buf, kTransferMillis)) return;
      req.body = buf.substr(0, length);
      buf.erase(0, length);
    }
    if (req.is_multipart_form_data()) parseMultipart(req);

    Response res;
    dispatch(req, res);

    const std::string connection = lower(req.get_header_value("Connection"));
    const bool keepAlive = !stopping_ && (req.version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive");
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason(res.status) + "\r\n";
    for (const auto& [k, v] : res.headers) {
      if (lower(k) == "content-length" || lower(k) == "connection") continue;
      out += k + ": " + v + "\r\n";
    }
    const bool noBody = res.status == 204 || res.status == 304 || (res.status >= 100 && res.status < 200);
    if (!noBody) out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (req.method != "HEAD" && !noBody) out += res.body;
    // Logged before the answer goes out: whoever reads the log after seeing
    // the answer (another connection's request included) finds the line.
    if (logger_) {
      try {
        logger_(req, res);
      } catch (...) {
      }
    }
    const bool written = writeAll(fd, out);
    if (!written || !keepAlive) return;
  }
}

}  // namespace localcloud::http
