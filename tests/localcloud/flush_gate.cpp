// Preloaded into the local cloud by its journal tests: holds every fdatasync() while the file
// "$LOCALCLOUD_FLUSH_GATE/closed" exists, and says so with "$LOCALCLOUD_FLUSH_GATE/held", so that a test
// can look at what the server answers while a change is written but not yet on disk.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

extern "C" int fdatasync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
  if (const char* dir = std::getenv("LOCALCLOUD_FLUSH_GATE")) {
    const std::string closed = std::string(dir) + "/closed";
    if (exists(closed)) {
      const int mark = ::open((std::string(dir) + "/held").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (mark >= 0) ::close(mark);
      const timespec pause{0, 1000000};
      while (exists(closed)) nanosleep(&pause, nullptr);
    }
  }
  return real ? real(fd) : -1;
}
