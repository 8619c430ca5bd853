// The per-unit interval pick of the register table's header, and the failed-connect banner's texts.
#include "engine_wakes.hpp"

#include <mb_ui/device/header.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/widgets.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;

// A plug-in whose engine is not started, on a scratch folder, so a command stays in the engine's
// list where a test can count and read it. The members depend on their order: they are destroyed
// last to first, so the view context goes before the plug-in it came from, and the folder goes
// last.
struct OfflineWidgets {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    std::optional<mb_ui::plugin::ViewCtx> host;  // the view context of `plugin`
    OfflineWidgets() {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        // The scan body is dropped but reported as started, so no scan runs beside the test.
        o.spawn_scan = [](std::function<void()>) { return true; };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(dir), o);
        // The context is taken from the plug-in, so it can only be filled once the plug-in exists;
        // that is why `host` is an optional.
        host.emplace(plugin->page_ctx());
    }
    // Returns a reference into the store's list, which changes with a save. A test that needs the
    // state from before a pick has to copy it, as both tests below do. `at` throws if the store
    // holds fewer than two connections.
    const mb_engine::ConnectionProfile& client() const { return mb_ui_test::PluginProbe::store(*plugin).connections.at(1); }
};

TEST(DeviceInterval, APickIsSavedForTheUnitAndAppliedToTheRunningConnection) {
    OfflineWidgets t;
    const auto running = t.client();
    const std::uint8_t unit = running.devices.at(0).unit;
    // The 500 is the caller's fallback. It does not come back here because the connection is saved
    // and its own interval stands in for the missing device one.
    EXPECT_EQ(mb_ui::device::saved_interval(*t.host, running.id, unit, 500), running.interval_ms)
        << "a device without its own interval polls at the connection's";
    mb_ui::device::pick_interval(*t.host, running, unit, 2000);
    // A pick is finished by the save, not by the call, so the store and the command list are read
    // only after the saves have settled.
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*t.plugin));
    EXPECT_EQ(t.client().devices.at(0).interval_ms, 2000u);
    EXPECT_EQ(mb_ui::device::saved_interval(*t.host, running.id, unit, 500), 2000u);
    // The count is asserted first, because the next line indexes the list and `std::get` throws on
    // any other kind of command.
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(*t.plugin).commands().size(), 1u);
    const auto& applied = std::get<Command::SetUnitInterval>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[0].value);
    EXPECT_EQ(applied.unit, unit);
    EXPECT_EQ(applied.interval_ms, 2000u);
    EXPECT_EQ(applied.id, running.id);
    // Saved for good: a new store reads it back.
    const auto again = mb_ui::store::ConnectionStore::load(mb_ui_test::PluginProbe::store(*t.plugin).data_dir, mb_ui_test::PluginProbe::store(*t.plugin).maps_dir,
                                                    mb_ui_test::PluginProbe::store(*t.plugin).recordings_dir);
    EXPECT_EQ(again.connections.at(1).devices.at(0).interval_ms, 2000u);

    // Unit 99 is not among the profile's devices. The list still holds the command of the first
    // pick, so the expected count stays at 1 instead of 0.
    mb_ui::device::pick_interval(*t.host, running, 99, 250);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*t.plugin));
    EXPECT_EQ(mb_ui_test::PluginProbe::engine(*t.plugin).commands().size(), 1u) << "a unit the connection does not list is left alone";
    // Here the fallback does come back: 750 is returned both for an unlisted unit and for a
    // connection id the store does not know.
    EXPECT_EQ(mb_ui::device::saved_interval(*t.host, running.id, 99, 750), 750u);
    EXPECT_EQ(mb_ui::device::saved_interval(*t.host, "nobody", unit, 750), 750u);
}

TEST(DeviceInterval, AFailedSaveShowsTheToastAndAppliesNothing) {
    OfflineWidgets t;
    const auto file = mb_ui_test::PluginProbe::store(*t.plugin).connections_file();
    // The file has to go first, since a folder cannot be created at a path a file occupies.
    // Creating the child folder then turns the connections file's own path into a folder that is
    // not empty.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");  // the store cannot replace a folder
    // A copy, so the comparison further down is against the state before the pick and not against
    // the store itself.
    const auto before = t.client();
    const std::uint8_t unit = before.devices.at(0).unit;
    mb_ui::device::pick_interval(*t.host, before, unit, 5000);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*t.plugin));
    // Asserted before the two reads below, which dereference the toast.
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->title, "Interval not saved");
    EXPECT_FALSE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->body.empty());
    // The command depends on the save having succeeded, so the engine never polls at an interval
    // the file does not hold.
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(*t.plugin).commands().empty());
    EXPECT_EQ(t.client(), before) << "the saved connection stays as its file has it";
    EXPECT_EQ(mb_ui::device::saved_interval(*t.host, before.id, unit, 500), before.interval_ms)
        << "the select shows the interval the engine polls at";
}

TEST(ConnectionBanner, TextsOfAFailedConnect) {
    using namespace mb_ui::views;
    mb_engine::ConnectionProfile tcp;
    tcp.transport.value = mb_engine::TcpTransport{"plc.local", 1502, std::nullopt};
    EXPECT_EQ(banner_endpoint(tcp), "plc.local:1502");
    mb_engine::ConnectionProfile ipv6;
    ipv6.transport.value = mb_engine::TcpTransport{"::1", 5020, std::nullopt};
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    EXPECT_EQ(banner_endpoint(ipv6), "[::1]:5020");
    // Ages are given in microseconds and cut down to whole units: 75,000,000 is 75 s and reads 1
    // min, 59,999,999 stays at 59 s, and 7,300 s is a little over two hours and reads 2 h.
    EXPECT_EQ(age_text(75'000'000), "1 min ago");
    EXPECT_EQ(age_text(59'999'999), "59 s ago");
    EXPECT_EQ(age_text(7'300'000'000), "2 h ago");
    // Without a hint a TCP connection gets the general advice about power and client slots; the
    // next case shows that a given hint takes the place of that advice and is not added to it.
    EXPECT_EQ(banner_message(tcp, "connection refused", std::nullopt, 75'000'000),
              "The last connect failed 1 min ago: connection refused. Check that it is powered and that no other "
              "client holds its Modbus TCP slots.");
    EXPECT_EQ(banner_message(tcp, "connection refused", std::string("The port is firewalled."), 1'000'000),
              "The last connect failed 1 s ago: connection refused. The port is firewalled.");
    mb_engine::ConnectionProfile serial;
    serial.transport.value = mb_engine::RtuTransport{};
    // A serial line has no host and port, so there is no endpoint text. The message below likewise
    // ends after the error, since advice about TCP slots would not apply.
    EXPECT_EQ(banner_endpoint(serial), std::nullopt);
    EXPECT_EQ(banner_message(serial, "no such device", std::nullopt, 0), "The last connect failed 0 s ago: no such device.");
    // The banner stays narrower than the width it is given, and the difference is not constant: 30
    // less at 230, 160 less at 600.
    EXPECT_EQ(banner_width(230), 200);
    EXPECT_EQ(banner_width(600), 440);
}

}  // namespace

