// The plug-ins' exports through the shell's own file chooser, on a private session bus: where no
// portal answers (a bus without one, a bus address that leads nowhere) each export goes into the
// folder it names and says where; with the tests' portal the file goes where the portal answers.
#include "../file_dialog/pick_path.hpp"
#include "desktop/session_bus.hpp"
#include "desktop/test_portal.hpp"

#include <mb_ui/plugin/files.hpp>
#include <mqtt_ui/plugin/file_exports.hpp>

#include <halvex_testing/frames.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* contents = "name,value\n";

// What one exporter writes, and the path and the toast text it reports.
struct Written {
    std::optional<fs::path> path;
    std::string toast;
};

// The MQTT topics export into `folder`, written once its dialog answered.
Written mqtt_topics(const halvex::files::Host& host, halvex_test::Frames& frames, const fs::path& folder) {
    mqtt_ui::views::SaveFileAction save;
    save.title = "Export topics";
    save.file_name = "line-topics-1700000000.csv";
    save.folder = folder;
    save.filter = {"CSV", {"csv"}};
    save.contents = contents;
    save.done_title = "1 topics exported";
    mqtt_ui::plugin::FileExports exports;
    exports.start(host, std::move(save));
    if (!frames.wait_for(1)) return {std::nullopt, "no answer"};
    const auto toasts = exports.poll();
    if (toasts.size() != 1) return {std::nullopt, "no toast"};
    return {fs::path(toasts[0].body), toasts[0].title + " / " + toasts[0].body};
}

// The Modbus frame log export with its fixed path in `folder`.
Written modbus_traffic(const halvex::files::Host& host, halvex_test::Frames& frames, const fs::path& folder) {
    auto pending = mb_ui::plugin::files::start_save_export(host, "Export the frame log", folder / "plc-frames.csv",
                                                           {"CSV", {"csv"}}, contents);
    if (!frames.wait_for(1)) return {std::nullopt, "no answer"};
    const auto outcome = mb_ui::plugin::files::finish_save_export(pending);
    const auto* saved = std::get_if<mb_ui::plugin::files::Saved>(&outcome);
    if (!saved) return {std::nullopt, "not saved"};
    return {saved->path, "Exported / " + saved->path.string()};
}

struct Exporter {
    const char* what;
    std::function<Written(const halvex::files::Host&, halvex_test::Frames&, const fs::path&)> run;
    std::string file;  // its name in the folder it names
};

TEST(ExportPortal, WithoutAPortalEachExportGoesIntoItsFolderAndWithOneWhereThePortalSays) {
    halvex_test::TestSessionBus bare;
    halvex_test::TestSessionBus served;
    if (bare.address().empty() || served.address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
    halvex_test::TestPortal portal(served.address());
    ASSERT_EQ(portal.error(), "");
    const Exporter exporters[] = {
        {"MQTT topics", mqtt_topics, "line-topics-1700000000.csv"},
        {"Modbus frame log", modbus_traffic, "plc-frames.csv"},
    };
    struct Desktop {
        const char* what;
        std::string bus;
        bool portal;
    };
    const Desktop desktops[] = {
        {"a bus without a portal", bare.address(), false},
        {"a bus address that leads nowhere", "unix:path=" + (bare.dir() / "no-such-socket").string(), false},
        {"the tests' portal", served.address(), true},
    };
    for (const Exporter& e : exporters) {
        for (const Desktop& d : desktops) {
            hvx_test::TempDir named;   // the folder the export names
            hvx_test::TempDir picked;  // where the portal's user saves
            const fs::path chosen = picked / "chosen.csv";
            portal.set_behaviour({.response = 0, .uris = {"file://" + chosen.string()}});
            const hvx_test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", d.bus);
            halvex_test::Frames frames;
            const halvex::files::Host host{halvex::file_dialog::desktop_chooser(), frames.handle()};
            const Written written = e.run(host, frames, named.path());
            const fs::path expected = d.portal ? chosen : named / e.file;
            EXPECT_EQ(written.path, expected) << e.what << ", " << d.what << ": " << written.toast;
            EXPECT_NE(written.toast.find(expected.string()), std::string::npos)
                << e.what << ", " << d.what << ": the toast names the file: " << written.toast;
            EXPECT_EQ(hvx_core::read_file(expected).value_or("(none)"), contents) << e.what << ", " << d.what;
        }
    }
}

}  // namespace
