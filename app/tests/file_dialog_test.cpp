/*
 * Checks the file dialog up to the point where a desktop would be needed: which environment counts
 * as one, what spawn answers without a session bus, and how a chosen file address becomes a path.
 * spawn returns a receiver at once, and its one answer is either there already or comes from a
 * dialog thread. The tests pass the environment in as a lookup, so their answers do not hang on
 * the variables of the machine.
 */
#include "../file_dialog/file_dialog.hpp"
#include "../file_dialog/pick_path.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace {

using namespace std::chrono_literals;
namespace fd = halvex::file_dialog;

// The lookup owns its map, so it stays valid after the caller's list is gone. A missing name gives
// nullopt, which is not the same as a variable set to an empty text.
hvx_core::EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(FileDialogEnv, DisplayAndSessionBus) {
    hvx_test::TempDir runtime;
    // An empty plain file named "bus" in the runtime folder is enough to count as a session bus.
    hvx_test::write_text(runtime / "bus", "");
    EXPECT_TRUE(fd::display_present(env_of({{"DISPLAY", ":0"}})));
    EXPECT_TRUE(fd::display_present(env_of({{"WAYLAND_DISPLAY", "wayland-0"}})));
    EXPECT_FALSE(fd::display_present(env_of({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}})));
    EXPECT_TRUE(fd::session_bus_present(env_of({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}})));
    EXPECT_TRUE(fd::session_bus_present(env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}})));
    EXPECT_FALSE(fd::session_bus_present(env_of({{"XDG_RUNTIME_DIR", (runtime / "none").string()}})));
}

TEST(FileDialogSpawn, WithoutDisplayOrBusTheAnswerIsAlreadyThere) {
    hvx_test::TempDir runtime;  // no "bus" in it
    // The counter is shared by the whole process, so the tests compare it with its earlier value
    // and not with a fixed number.
    const auto started = fd::dialogs_started();
    auto rx = fd::spawn(hvx_core::RepaintHandle{}, fd::DialogRequest{"Open a project", {}, {}, {}},
                        env_of({{"XDG_RUNTIME_DIR", runtime.path().string()}}));
    auto first = rx.try_recv();
    ASSERT_TRUE(first) << "the answer waits on the first poll";
    ASSERT_FALSE(*first.value);
    EXPECT_EQ(first.value->error(), "No desktop portal (no D-Bus session bus)");
    EXPECT_EQ(fd::dialogs_started(), started) << "no thread was started";
}

TEST(FileDialogSpawn, ADisplayAloneStartsTheDialogThread) {
    const auto started = fd::dialogs_started();
    // Atomic because the repaint may be called from the dialog thread. It is captured by reference
    // and has to outlive such a call.
    std::atomic<int> repaints{0};
    hvx_core::RepaintHandle repaint([&] { ++repaints; });
    auto rx = fd::spawn(repaint, fd::DialogRequest{"Import connections", {}, {}, {}},
                        env_of({{"WAYLAND_DISPLAY", "wayland-0"}}));
    EXPECT_EQ(fd::dialogs_started(), started + 1);
    auto answer = rx.recv_for(10s);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer.value);
    EXPECT_EQ(answer.value->error(), "No desktop portal (no D-Bus session bus)") << "the runner reports it";
    EXPECT_EQ(rx.recv_for(10s).status, hvx_core::RecvStatus::Disconnected) << "exactly one answer";
    EXPECT_GE(repaints.load(), 1) << "the window is woken for the answer";
    EXPECT_TRUE(fd::shutdown(1s));
}

// Scheme case is ignored, "localhost" counts as local, and %2f becomes a real slash, so "a%2fb" is
// b in folder a. Another host, a cut or non-hex escape and a %00 byte, which would end the path
// early in C calls, are refused.
TEST(FileUri, DecodesLocalFileAddresses) {
    const std::pair<const char*, const char*> good[] = {
        {"file:///home/op/plant.hvx.yaml", "/home/op/plant.hvx.yaml"},
        {"file:///home/op/My%20Plant%C3%A9.yaml", "/home/op/My Plant\xC3\xA9.yaml"},
        {"FILE://localhost/tmp/a%2fb", "/tmp/a/b"},
    };
    for (const auto& [uri, path] : good) {
        auto got = fd::path_from_file_uri(uri);
        ASSERT_TRUE(got) << uri << ": " << got.error();
        EXPECT_EQ(got->string(), path);
    }
    for (const char* bad : {"https://example.com/x", "file://server/share/x", "file:///tmp/%2", "file:///tmp/%zz",
                            "file:///tmp/a%00b", "file:", "/tmp/plain"}) {
        auto got = fd::path_from_file_uri(bad);
        ASSERT_FALSE(got) << bad;
        EXPECT_EQ(got.error(), std::string("The file dialog chose an address that is not a local file: ") + bad);
    }
}

}  // namespace
