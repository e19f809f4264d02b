// The local cloud's request parser and its routes over any bytes a client
// could send on one connection: an answer or a refusal, never a crash.
#include "localcloud/src/apis.h"
#include "localcloud/src/cloud.h"
#include "localcloud/src/http.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <thread>

using namespace localcloud;

namespace {

struct Harness {
    Cloud cloud;
    http::Server server;
    Harness() : cloud(options()) {
        cloud.load();
        server.set_payload_max_length(1024 * 1024);
        registerAuth(server, cloud);
        registerRest(server, cloud);
        registerStorage(server, cloud);
        registerMailbox(server, cloud);
    }
    static Options options() {
        Options o;
        o.anonKey = "clave-publica";
        o.jwtSecret = "un-secreto-de-prueba-de-32-bytes-o-mas";
        o.quiet = true;
        o.maxRows = 5;
        return o;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return new Harness;
    }();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    // The client: sends everything, closes its side for writing, reads the answers to the end.
    std::thread client([fd = fds[0], data, size] {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
        char sink[4096];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {
        }
        ::close(fd);
    });
    harness->server.serve(fds[1]);
    ::shutdown(fds[1], SHUT_RDWR);
    client.join();
    ::close(fds[1]);
    return 0;
}
