#include "console.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace localcloud::console {

namespace {

// About a thousand request lines: a console that stalls for a moment loses nothing, one that nobody reads
// costs no more memory than this.
constexpr std::size_t kBacklogBytes = 64 * 1024;

class Console {
public:
  void print(std::string line) {
    line += '\n';
    std::lock_guard<std::mutex> guard(m_mu);
    start();
    if (m_bytes + line.size() > kBacklogBytes && !m_lines.empty()) {
      ++m_dropped;
      return;
    }
    noteDropped();
    m_bytes += line.size();
    m_lines.push_back(std::move(line));
    ++m_handed;
    m_wake.notify_one();
  }

  void drain(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> guard(m_mu);
    const std::uint64_t upTo = m_handed;
    m_written.wait_for(guard, bound, [&] { return m_done >= upTo; });
  }

private:
  // With m_mu held: the line that says how many were dropped goes where they would have been.
  void noteDropped() {
    if (m_dropped == 0) return;
    std::string note =
        "⚠️ " + std::to_string(m_dropped) + " console line(s) dropped: standard output took no more\n";
    m_dropped = 0;
    m_bytes += note.size();
    m_lines.push_back(std::move(note));
    ++m_handed;
  }

  void start() {
    if (m_started) return;
    m_started = true;
    try {
      std::thread([this] { run(); }).detach();
    } catch (...) {
      m_started = false;  // the lines wait in the backlog, and the next one tries again
    }
  }

  void run() {
    // Signals are for the thread that stops the server.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock<std::mutex> guard(m_mu);
    while (true) {
      m_wake.wait(guard, [this] { return !m_lines.empty() || m_dropped > 0; });
      if (m_lines.empty()) noteDropped();
      std::deque<std::string> batch;
      batch.swap(m_lines);
      guard.unlock();
      for (const std::string& line : batch) writeLine(line);
      guard.lock();
      for (const std::string& line : batch) m_bytes -= line.size();
      m_done += batch.size();
      m_written.notify_all();
    }
  }

  // Blocks this thread alone while the console takes nothing. A console that is gone (closed, or a pipe
  // without a reader) loses the line.
  static void writeLine(const std::string& line) {
    std::size_t off = 0;
    while (off < line.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, line.data() + off, line.size() - off);
      if (n >= 0) {
        off += static_cast<std::size_t>(n);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&out, 1, -1);
      } else if (errno != EINTR) {
        return;
      }
    }
  }

  std::mutex m_mu;
  std::condition_variable m_wake;
  std::condition_variable m_written;
  std::deque<std::string> m_lines;
  std::size_t m_bytes = 0;  // of the lines handed over and not yet written
  std::uint64_t m_dropped = 0;
  std::uint64_t m_handed = 0;
  std::uint64_t m_done = 0;
  bool m_started = false;
};

// Never destroyed: its thread may still wait on standard output while the process ends.
Console& instance() {
  static Console* const console = new Console;
  return *console;
}

}  // namespace

void print(std::string line) { instance().print(std::move(line)); }

void drain(std::chrono::milliseconds bound) { instance().drain(bound); }

}  // namespace localcloud::console
