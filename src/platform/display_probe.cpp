/*
 * Tests whether a display server accepts connections by connecting a socket and closing it at
 * once, without speaking the display protocol. The two public functions turn a display name into a
 * socket path or a host and port. connect_local and connect_tcp then make the attempt through
 * connect_within, which bounds the wait. Errors travel as errno values and become text only where
 * the address tried can be put in front.
 */
#include "platform/display_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// A TCP host that does not answer is given this long; a local socket answers at once.
constexpr int CONNECT_TIMEOUT_MS = 3000;

// Connects a socket with a time limit; 0, or the errno of the failure.
int connect_within(int fd, const sockaddr* address, socklen_t length) {
    const int flags = fcntl(fd, F_GETFL);
    // Non-blocking, so that connect returns at once and the wait can be limited by poll.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (connect(fd, address, length) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    pollfd ready{fd, POLLOUT, 0};
    const int got = poll(&ready, 1, CONNECT_TIMEOUT_MS);
    if (got == 0) return ETIMEDOUT;
    if (got < 0) return errno;
    // The socket turns writable when the attempt fails as well as when it succeeds; SO_ERROR tells
    // which.
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    return error;
}

// 0 when a stream socket at `path` accepts a connection (a leading '@' names the
// abstract namespace), else the errno.
int connect_local(const std::string& path) {
    if (path.empty()) return ENOENT;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, which leaves room for the terminating zero of a file path.
    if (path.size() >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t length = sizeof address;
    if (path[0] == '@') {
        address.sun_path[0] = '\0';
        // An abstract name has no terminator and its length is part of it, so trailing zeros must
        // not be counted. "@/tmp/.X11-unix/X0" passes 18 bytes of name, the first now zero.
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const int error = connect_within(fd, reinterpret_cast<const sockaddr*>(&address), length);
    close(fd);
    return error;
}

std::string connect_tcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
        return host + ": " + gai_strerror(error);
    int error = EHOSTUNREACH;
    // Tries each address until one accepts; otherwise the last error is reported. The time limit
    // applies to each address, so two silent ones take about 6 seconds.
    for (addrinfo* at = found; at && error != 0; at = at->ai_next) {
        const int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = connect_within(fd, at->ai_addr, at->ai_addrlen);
        close(fd);
    }
    freeaddrinfo(found);
    return error == 0 ? "" : host + " port " + service + ": " + std::strerror(error);
}

}  // namespace

std::string x11_display_unreachable(const std::string& display) {
    // [protocol/][host]:number[.screen]; the host may itself hold colons (IPv6), so the
    // number follows the last one.
    std::string name = display;
    const size_t slash = name.find('/');
    std::string protocol;
    // A leading slash begins a socket path, not a protocol. "tcp/box:1" splits into "tcp" and
    // "box:1".
    if (slash != std::string::npos && name[0] != '/') {
        protocol = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon + 1 >= name.size()) return "not a display name";
    const std::string host = name.substr(0, colon);
    char* end = nullptr;
    const long number = std::strtol(name.c_str() + colon + 1, &end, 10);
    // The upper limit keeps the TCP port in range: 6000 + 59535 = 65535.
    if (end == name.c_str() + colon + 1 || (*end != '\0' && *end != '.') || number < 0 || number > 59535)
        return "not a display name";

    if (!host.empty() && host[0] == '/') {  // a socket path given whole
        const int error = connect_local(host);
        return error == 0 ? "" : host + ": " + std::strerror(error);
    }
    const bool local = host.empty() || host == "unix" || protocol == "unix";
    if (!local) return connect_tcp(host, 6000 + static_cast<int>(number));
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // A failure here is not reported; the socket file is tried next and its error is the one
    // returned.
    if (connect_local("@" + path) == 0) return "";
    const int error = connect_local(path);
    return error == 0 ? "" : path + ": " + std::strerror(error);
}

std::string wayland_display_unreachable(const std::string& display) {
    std::string path = display;
    if (path.empty() || path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return "XDG_RUNTIME_DIR is not set";
        path = std::string(runtime) + "/" + display;
    }
    const int error = connect_local(path);
    return error == 0 ? "" : path + ": " + std::strerror(error);
}
