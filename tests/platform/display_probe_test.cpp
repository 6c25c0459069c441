// Finding out why a named display cannot be reached: X11 names in their forms, local
// and TCP servers that are there and that are not, Wayland sockets.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display_probe.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

namespace {

// A display number with no X server: no socket file and no abstract socket.
int unused_display_number() {
    // A server may listen on an abstract socket alone, which stat() cannot see, so the probe
    // itself is asked as well. If all hundred numbers are taken the result is -1, which the
    // caller's assertion catches.
    for (int n = 900; n < 1000; ++n) {
        struct stat info {};
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        if (stat(path.c_str(), &info) != 0 && !x11_display_unreachable(":" + std::to_string(n)).empty()) return n;
    }
    return -1;
}

// A TCP socket on the loopback address at a port the system picks; listening or not.
class LoopbackPort {
public:
    // The zeroed address asks for port 0, which makes the system choose one, and getsockname()
    // then tells which. If bind() fails, port() stays 0 and the test's check for a port above 6000
    // stops it.
    explicit LoopbackPort(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) return;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (listening) {
            // No accept() is needed: the kernel completes connections to a listening socket by
            // itself, and that is all the probe has to see.
            listen(fd_, 1);
            return;
        }
        close(fd_);  // the port is free again: nothing answers there
        fd_ = -1;
    }
    ~LoopbackPort() {
        if (fd_ >= 0) close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class ListeningUnixSocket {
public:
    explicit ListeningUnixSocket(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the copy leaves out the last byte, so the path always ends
        // in a zero. A path too long for the field would be cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 1);
    }
    ~ListeningUnixSocket() { close(fd_); }

private:
    int fd_ = -1;
};

TEST(DisplayProbe, NamesThatAreNoDisplayNames) {
    // These lack a colon or a number, carry something after the number, or go out of range: 6000 +
    // 99999 is beyond the highest TCP port, 65535.
    for (const char* name : {"", "nonsense", ":", ":x", "host:", ":1x", ":-1", ":99999"})
        EXPECT_EQ(x11_display_unreachable(name), "not a display name") << '"' << name << '"';
}

TEST(DisplayProbe, ALocalDisplayWithoutAServerAndOneWithIt) {
    const int n = unused_display_number();
    ASSERT_GE(n, 0);
    const std::string number = std::to_string(n);
    const std::string why = "/tmp/.X11-unix/X" + number + ": No such file or directory";
    EXPECT_EQ(x11_display_unreachable(":" + number), why);
    // A screen number or the unix prefix must not change which socket is tried, so all three
    // spellings give the same reason.
    EXPECT_EQ(x11_display_unreachable(":" + number + ".0"), why);
    EXPECT_EQ(x11_display_unreachable("unix:" + number), why);

    if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display(320, 200);
    ASSERT_TRUE(display.start());
    EXPECT_EQ(x11_display_unreachable(display.name()), "");
    EXPECT_EQ(x11_display_unreachable(display.name() + ".0"), "");
    EXPECT_EQ(x11_display_unreachable("unix" + display.name()), "");
}

TEST(DisplayProbe, ADisplayOnAHostIsAskedAtPort6000PlusItsNumber) {
    LoopbackPort closed(false), open(true);
    // The display number is the port less 6000, so a lower port could not be written as a display
    // name. Port 40000, for example, is display 34000.
    ASSERT_GT(closed.port(), 6000);
    ASSERT_GT(open.port(), 6000);
    EXPECT_EQ(x11_display_unreachable("127.0.0.1:" + std::to_string(closed.port() - 6000)),
              "127.0.0.1 port " + std::to_string(closed.port()) + ": Connection refused");
    EXPECT_EQ(x11_display_unreachable("127.0.0.1:" + std::to_string(open.port() - 6000) + ".0"), "");
}

TEST(DisplayProbe, WaylandSocketsInTheRuntimeFolderOrGivenWhole) {
    TempDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // The text is copied because the pointer from getenv() may no longer hold it once the variable
    // is changed.
    const std::string old = saved ? saved : "";
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(wayland_display_unreachable("wayland-7"), "XDG_RUNTIME_DIR is not set");
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(wayland_display_unreachable("wayland-7"), dir.file("wayland-7") + ": No such file or directory");
    {
        // The socket listens only within this block. The same display is then reached by its bare
        // name, looked up in the runtime folder, and by its full path.
        ListeningUnixSocket compositor(dir.file("wayland-7"));
        EXPECT_EQ(wayland_display_unreachable("wayland-7"), "");
        EXPECT_EQ(wayland_display_unreachable(dir.file("wayland-7")), "");
    }
    // An unset variable is removed again and not set to an empty text, so later tests find the
    // environment as it was.
    if (saved)
        setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
