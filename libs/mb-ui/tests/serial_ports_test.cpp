/*
 * Checks how the connection dialog lists serial ports and how it words the outcome of trying a
 * port or a TCP endpoint. The listing runs against a fake sysfs and /dev built in a temporary
 * folder, so its result does not depend on the machine's own ports. The trial runs use real things
 * instead: a socat pty pair, a loopback listener and a port that refuses. Root passes most
 * permission checks, so those run in a forked child that has given up its rights. The last test
 * runs the TCP trial on a thread and reads its reply from a channel.
 */
#include <mb_ui/connection_dialog/serial_ports.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <thread>

// Handed to posix_spawn below, so the child process gets the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fake sysfs and /dev: USB adapters behind usb-serial and cdc-acm, on-board and PCI UARTs, one
// UART without a chip (type 0), a console without a device folder, and adapters that cannot list.
struct FakeTree {
    hvx_test::TempDir dir;
    // The later members are built from the earlier ones, so their order counts. The canonical form
    // keeps a symlink in the temporary path from making resolved paths differ from the expected
    // ones.
    fs::path root = fs::canonical(dir.path());
    fs::path sys = root / "sys";
    fs::path dev = root / "dev";

    // The target is stored as given and need not exist. A relative one counts from the link's own
    // folder: "../../ttyUSB0" in dev/serial/by-id leads to dev/ttyUSB0.
    void link(const fs::path& at, const fs::path& to) {
        fs::create_directories(at.parent_path());
        fs::create_directory_symlink(to, at);
    }
    // A plain file takes the place of the device node, since the listing tests need only its
    // presence, owner and mode.
    void node(const std::string& name, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        hvx_test::write_text(dev / name, "");
        fs::permissions(dev / name, perms);
    }
    // A terminal whose device folder sits on `bus`; gives the device folder.
    fs::path tty(const std::string& name, const fs::path& device, const std::string& bus) {
        fs::create_directories(device);
        fs::create_directories(sys / "bus" / bus);
        // As in real sysfs, the last part of this link's target names the bus.
        link(device / "subsystem", sys / "bus" / bus);
        link(sys / "class" / "tty" / name / "device", device);
        return device;
    }
    void usb_ids(const fs::path& usb, std::string_view vendor, std::string_view product) {
        // Sysfs text ends in a newline, which must not show up in the listed "0403:6001".
        hvx_test::write_text(usb / "idVendor", std::string(vendor) + "\n");
        hvx_test::write_text(usb / "idProduct", std::string(product) + "\n");
    }

    FakeTree() {
        // The ids and texts belong to the USB device folder, two levels above the device folder of
        // ttyUSB0 but only one above that of ttyACM0, so both depths are covered.
        const fs::path usb0 = sys / "devices" / "pci0" / "usb1" / "1-1";
        tty("ttyUSB0", usb0 / "1-1:1.0" / "ttyUSB0", "usb-serial");
        usb_ids(usb0, "0403", "6001");
        hvx_test::write_text(usb0 / "product", "FT232R USB UART\n");
        hvx_test::write_text(usb0 / "manufacturer", "FTDI\n");
        hvx_test::write_text(usb0 / "serial", "A10K\n");
        // Comes back as the number 16, so the plus sign and the newline have to be accepted.
        hvx_test::write_text(sys / "bus" / "usb-serial" / "devices" / "ttyUSB0" / "latency_timer", "+16\n");
        node("ttyUSB0");

        const fs::path acm = sys / "devices" / "pci0" / "usb1" / "1-2";
        tty("ttyACM0", acm / "1-2:1.0", "usb");
        // The short product id is listed as 0043, padded to four digits. With no product text the
        // entry reads "USB serial".
        usb_ids(acm, "2341", "43");
        node("ttyACM0");

        tty("ttyUSB1", sys / "devices" / "pci0" / "usb1" / "1-3" / "1-3:1.0" / "ttyUSB1", "usb-serial");  // no ids
        node("ttyUSB1");
        tty("ttyUSB9", sys / "devices" / "pci0" / "usb1" / "1-4" / "1-4:1.0" / "ttyUSB9", "usb-serial");  // no node
        usb_ids(sys / "devices" / "pci0" / "usb1" / "1-4", "0403", "6001");

        tty("ttyS0", sys / "devices" / "pnp0" / "00:01", "pnp");
        hvx_test::write_text(sys / "class" / "tty" / "ttyS0" / "type", "4\n");
        node("ttyS0");
        tty("ttyS1", sys / "devices" / "pnp0" / "00:02", "pnp");
        // The leading blank must not hide the zero: type 0 means that no chip was found, and the
        // port is left out.
        hvx_test::write_text(sys / "class" / "tty" / "ttyS1" / "type", " 0\n");
        node("ttyS1");
        // A missing type file is not the same as type 0, so this port is listed. Its node has no
        // permission bits, which marks it as not accessible for anyone but root.
        tty("ttyS2", sys / "devices" / "pci0" / "0000:03:00.0", "pci");  // no type file
        node("ttyS2", fs::perms::none);
        // Has a device folder and a node, yet it is not in the expected list; here the platform
        // bus is what sets it apart from ttyS0.
        tty("ttyS5", sys / "devices" / "platform" / "serial8250", "platform");
        node("ttyS5");
        fs::create_directories(sys / "class" / "tty" / "tty0");
        node("tty0");

        // Two links lead to each adapter, and the listing is expected to use the one that comes
        // first by name: usb-FTDI_A10K and usb-acm-a.
        link(dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "../../ttyUSB0");
        link(dev / "serial" / "by-id" / "usb-FTDI_A10K", "../../ttyUSB0");
        link(dev / "serial" / "by-id" / "usb-acm-b", "../../ttyACM0");
        link(dev / "serial" / "by-id" / "usb-acm-a", "../../ttyACM0");
        // Leads to a node that does not exist; it must neither add an entry nor make the listing
        // fail.
        link(dev / "serial" / "by-id" / "dangling", "../../ttyUSB7");
    }
};

// Runs `check` as an unprivileged user (uid and gid 65534 with the supplementary `groups`) in a
// child process when the test runs as root, else right here; true when it held.
bool unprivileged(const std::function<bool()>& check, std::vector<gid_t> groups = {}) {
    // Without root there are no rights to drop, and groups is ignored, so a check that depends on
    // it has to skip itself first.
    if (::geteuid() != 0) return check();
    // A process that gives up root this way cannot take it back, so a child does it and the rest
    // of the tests keep their rights.
    const pid_t child = ::fork();
    if (child == 0) {
        // The user id goes last, because changing groups needs the rights that setuid gives away.
        // If any step fails the check is not run and the child reports failure.
        const bool dropped = ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait and a child killed by a signal all count as not held.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PortScan, ListsKindsLinksDetailsAndAccessInOrder) {
    FakeTree t;
    auto ports = mb_ui::connection_dialog::list_serial_ports({t.sys, t.dev});
    ASSERT_TRUE(ports) << ports.error();
    const std::string by_id = (t.dev / "serial" / "by-id").string() + "/";
    const bool root = ::geteuid() == 0;  // root may open every node
    // USB adapters come first, then the on-board and the PCI port. The last field says that the
    // port cannot be opened, which for ttyS2 depends on who runs the test.
    const std::vector<mb_ui::connection_dialog::SerialPortEntry> expected{
        {by_id + "usb-FTDI_A10K", (t.dev / "ttyUSB0").string(), "FT232R USB UART", "0403:6001", "FTDI", "A10K", 16, false},
        {by_id + "usb-acm-a", (t.dev / "ttyACM0").string(), "USB serial", "2341:0043", std::nullopt, std::nullopt,
         std::nullopt, false},
        {(t.dev / "ttyS0").string(), (t.dev / "ttyS0").string(), "Built-in UART", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, false},
        {(t.dev / "ttyS2").string(), (t.dev / "ttyS2").string(), "PCI serial port", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, !root},
    };
    EXPECT_EQ(*ports, expected);
}

TEST(PortScan, AccessFollowsTheGroupsOfTheProcess) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving the node another group and dropping to it needs root";
    FakeTree t;
    // Lets the other user pass through the temporary folder, so that only the mode of ttyS0
    // decides the outcome.
    fs::permissions(t.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // rw-rw---- for a group the user is not in, then is in.
    constexpr gid_t dialout = 4321;
    // With root as owner and nothing granted to others, the group bits are the only way in for
    // user 65534.
    ASSERT_EQ(::chown((t.dev / "ttyS0").c_str(), 0, dialout), 0);
    fs::permissions(t.dev / "ttyS0", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                         fs::perms::group_write);
    // The inner lambda copies expected, a parameter that is gone once the outer one returns. A
    // failed listing or a missing ttyS0 gives false for either expectation, so neither passes by
    // accident.
    auto ttyS0_denied = [&](bool expected) {
        return [&t, expected] {
            auto ports = mb_ui::connection_dialog::list_serial_ports({t.sys, t.dev});
            if (!ports) return false;
            for (const auto& p : *ports)
                if (p.device == (t.dev / "ttyS0").string()) return p.no_access == expected;
            return false;
        };
    };
    EXPECT_TRUE(unprivileged(ttyS0_denied(true)));
    EXPECT_TRUE(unprivileged(ttyS0_denied(false), {dialout}));
}

TEST(PortScan, WithoutByIdLinksEveryPathIsTheDevice) {
    FakeTree t;
    fs::remove_all(t.dev / "serial");
    auto ports = mb_ui::connection_dialog::list_serial_ports({t.sys, t.dev});
    ASSERT_TRUE(ports);
    // The same four ports remain, so the by-id links supply names but do not decide what is
    // listed.
    ASSERT_EQ(ports->size(), 4u);
    for (const auto& p : *ports) EXPECT_EQ(p.path, p.device);
}

TEST(PortScan, AnUnreadableTtyClassIsAFailure) {
    hvx_test::TempDir dir;
    // The folder is empty, so there is no class/tty to read. That has to be an error naming the
    // folder, not an empty list.
    auto ports = mb_ui::connection_dialog::list_serial_ports({dir / "sys", dir / "dev"});
    ASSERT_FALSE(ports);
    EXPECT_NE(ports.error().find("class/tty"), std::string::npos) << ports.error();
}

// A child process, ended with the test.
class Child {
public:
    // Taken by value because args points into these strings, which must live until the spawn call
    // returns. The list ends in a null pointer, and args[0] has to be a full path, since
    // posix_spawn does not search PATH.
    explicit Child(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        started_ = ::posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) == 0;
    }
    ~Child() {
        // With no child pid_ is still 0, and kill with 0 would signal the test's whole process
        // group. The wait after the signal keeps the ended child from staying behind as a zombie.
        if (!started_) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return started_; }

private:
    pid_t pid_ = 0;
    bool started_ = false;
};

bool appears(const fs::path& p) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Follows links, so a link counts only once its target exists too.
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(SerialTest, OpensAPtyAndExplainsFailures) {
    hvx_test::TempDir dir;
    const std::string a = (dir / "ttyA").string(), b = (dir / "ttyB").string();
    // Creates two connected ptys and links them under the given names. They appear some time after
    // the spawn, hence the wait below.
    Child socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    ASSERT_TRUE(socat.started());
    ASSERT_TRUE(appears(a) && appears(b));
    const mb_core::LineSettings line{19200, 8, mb_core::Parity::Even, 1};

    // The outcome holds summary, detail, whether the port opened, and whether permission was the
    // obstacle. The summary uses the last part of the path; the two failures that quote the whole
    // path are a missing port and a denied one.
    EXPECT_EQ(mb_ui::connection_dialog::serial_test_outcome(a, line),
              (mb_ui::connection_dialog::TestOutcome{"Port opened \u00B7 ttyA at 19200 8E1", "devices are probed once connected", true, false}));

    const std::string missing = (dir / "ttyUSB7").string();
    EXPECT_EQ(mb_ui::connection_dialog::serial_test_outcome(missing, line),
              (mb_ui::connection_dialog::TestOutcome{missing + " not found", "unplugged? press Rescan", false, false}));

    // A file that is not a terminal is never opened as a port.
    hvx_test::write_text(dir / "notes.txt", "keep me");
    const auto plain = mb_ui::connection_dialog::serial_test_outcome((dir / "notes.txt").string(), line);
    EXPECT_EQ(plain, (mb_ui::connection_dialog::TestOutcome{"Could not open notes.txt", "not a serial port", false, false}));
    EXPECT_EQ(hvx_test::read_text(dir / "notes.txt"), "keep me");

    // Root passes both checks below, so they run as an unprivileged user (who may traverse the
    // folder and open the pty).
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(fs::canonical(a), fs::perms::all);
    {
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
        const int held = ::open(a.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // From here on further opens fail with EBUSY, except for a privileged process, so the
        // descriptor has to stay open until the check is done.
        ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
        EXPECT_TRUE(unprivileged([&] {
            return mb_ui::connection_dialog::serial_test_outcome(a, line) ==
                   mb_ui::connection_dialog::TestOutcome{"ttyA is busy", "another program has the port open", false, false};
        }));
        ::close(held);
    }
    // With no mode bits left even the owner is refused, so this also holds when the test does not
    // run as root.
    fs::permissions(fs::canonical(b), fs::perms::none);
    EXPECT_TRUE(unprivileged([&] {
        return mb_ui::connection_dialog::serial_test_outcome(b, line) ==
               mb_ui::connection_dialog::TestOutcome{"Permission denied opening " + b, "add your user to dialout, then log out and back in",
                                  false, true};
    }));
}

TEST(TcpTest, ConnectsOrSaysWhyNot) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The zeroed port makes bind pick a free one, which getsockname reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into the backlog, so the connect succeeds without an
    // accept.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::uint16_t open_port = ntohs(address.sin_port);

    const auto up = mb_ui::connection_dialog::tcp_test_outcome("127.0.0.1", open_port);
    EXPECT_TRUE(up.ok);
    EXPECT_EQ(up.summary, "Connected");
    // The time differs from run to run, so only its unit is compared.
    EXPECT_TRUE(up.detail.ends_with(" ms")) << up.detail;
    ::close(listener);

    const hvx_test::RefusingPort refusing;
    const std::uint16_t closed = refusing.port();
    const auto refused = mb_ui::connection_dialog::tcp_test_outcome("127.0.0.1", closed);
    EXPECT_EQ(refused, (mb_ui::connection_dialog::TestOutcome{"Could not connect to 127.0.0.1:" + std::to_string(closed),
                                           "Connection refused", false, false}));
    // The IPv6 address is bracketed in the message; the reason is not compared, as it depends on
    // whether the machine has IPv6.
    EXPECT_EQ(mb_ui::connection_dialog::tcp_test_outcome("::1", closed).summary, "Could not connect to [::1]:" + std::to_string(closed));
}

TEST(Probes, ThreadBodiesSendOneReply) {
    auto [tx, rx] = hvx_core::channel<mb_ui::connection_dialog::TestOutcome>();
    const hvx_test::RefusingPort refusing;
    // The sender moves into the thread, so the test keeps no sending end that would hold the
    // channel open and make the second recv wait.
    std::thread worker(mb_ui::connection_dialog::test_tcp_endpoint, std::move(tx), "127.0.0.1", refusing.port());
    auto reply = rx.recv();
    worker.join();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply.value->ok);
    EXPECT_FALSE(rx.recv()) << "one reply, then the sender is gone";
}

}  // namespace
