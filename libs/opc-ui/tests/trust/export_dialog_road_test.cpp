// The certificate export dialog through the real plug-in: opened from its action it shows our
// certificate and writes it next to the home folder; nested in the connection dialog it closes on
// its own.
#include "dialog_road.hpp"
#include "screen_lines.hpp"

#include <opc_ui/connection_dialog/dialog_state.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace nc = opc_ui::connection_dialog;
using opc_ui::trust::CertExportState;
using opc_ui_test::window_frame;
using opc_ui_test::window_frames_until;

// An empty result means that the engine has not published our certificate yet, which start() uses
// as its sign to keep waiting.
std::vector<std::uint8_t> our_der(const opc_ui::live::LiveLink& live) {
    return live.shared->read([](const auto& s) { return s.own_certificate ? s.own_certificate->der : std::vector<std::uint8_t>{}; });
}

struct ExportRun {
    opc_ui_test::PluginRun run;
    fs::path home;

    // HOME must be set before the plug-in is built, because the suggested export path is made from
    // it. Tests may go on only when this returns true: the export needs our certificate to be
    // present in the shared state.
    bool start() {
        home = run.dir.path() / "home";
        fs::create_directories(home);
        run.env["HOME"] = home.string();
        run.build(run.options());
        // The shared state is tested first because our_der reads through it unchecked.
        return run.frames_until([&] { return opc_ui_test::PluginProbe::live(*run.plugin).shared && !our_der(opc_ui_test::PluginProbe::live(*run.plugin)).empty(); });
    }
    // The screen's lines read one after the other, so that a wrapped hint reads as one text.
    bool shows(std::string_view text) {
        return opc_ui_test::screen_joined(run.harness).find(opc_ui_test::squeezed(text)) != std::string::npos;
    }
};

TEST(CertExportRoad, WritesOurCertificateAndClosesOnClose) {
    ExportRun e;
    ASSERT_TRUE(e.start());
    // The action is queued and then applied, and the dialog is already pending before any frame is
    // drawn.
    opc_ui_test::PluginProbe::queue(*e.run.plugin, opc_ui::action::ExportOwnCertificate{});
    opc_ui_test::PluginProbe::apply(*e.run.plugin);
    ASSERT_TRUE(opc_ui_test::pending<CertExportState>(e.run));
    window_frame(e.run);
    window_frame(e.run);
    const std::string base = (e.home / "opc-ui-client").string();
    EXPECT_TRUE(e.shows("Export our certificate"));
    EXPECT_TRUE(e.shows("SHA-1"));
    EXPECT_TRUE(e.shows("Where to write the files"));
    EXPECT_TRUE(e.shows("Writes " + base + ".der and " + base + ".pem."));
    EXPECT_TRUE(e.shows("Only the public certificate is written, never the private key."));

    // The outcome arrives in some later frame, so frames are drawn until a status is set. The
    // state is fetched anew on each pass instead of being kept across frames.
    opc_ui_test::click_in_dialog(e.run, "Export");
    ASSERT_TRUE(window_frames_until(e.run, [&] {
        const auto* state = opc_ui_test::pending<CertExportState>(e.run);
        return state && state->status;
    }));
    const auto* state = opc_ui_test::pending<CertExportState>(e.run);
    ASSERT_TRUE(state->status->success) << state->status->text;
    const std::vector<std::uint8_t> der = our_der(opc_ui_test::PluginProbe::live(*e.run.plugin));
    // The DER file must equal the engine's bytes exactly, while the PEM file is checked by its
    // opening line only.
    EXPECT_EQ(hvx_test::read_text(base + ".der"), std::string(der.begin(), der.end()));
    EXPECT_TRUE(hvx_test::read_text(base + ".pem").starts_with("-----BEGIN CERTIFICATE-----"));
    // The status was set during the last frame of the wait; one more frame makes sure that its
    // text is on the screen.
    window_frame(e.run);
    EXPECT_TRUE(e.shows("Wrote " + base + ".der and " + base + ".pem."));

    opc_ui_test::click_in_dialog(e.run, "Close");
    EXPECT_FALSE(opc_ui_test::PluginProbe::dialog(*e.run.plugin));
}

TEST(CertExportRoad, NestedInTheConnectionDialogItClosesAlone) {
    ExportRun e;
    ASSERT_TRUE(e.start());
    e.run.plugin->open_connection(e.run.host.ctx, std::nullopt);
    auto* dialog = std::get_if<nc::NewConn>(&*opc_ui_test::PluginProbe::dialog_slot(*e.run.plugin));
    ASSERT_NE(dialog, nullptr);
    // The action is set directly in place of a click, and the frames that follow carry it out.
    dialog->action = nc::DialogAction::ExportCertificate;
    window_frame(e.run);
    window_frame(e.run);
    // The pointer is fetched again after the frames, since drawing may change what the slot holds
    // and an old pointer could dangle.
    dialog = std::get_if<nc::NewConn>(&*opc_ui_test::PluginProbe::dialog_slot(*e.run.plugin));
    ASSERT_TRUE(dialog && dialog->export_dialog);
    // The nested dialog suggests the same path as the one opened by its own action, so the home
    // folder reaches it here too.
    EXPECT_EQ(dialog->export_dialog->path_text, (e.home / "opc-ui-client").string());
    EXPECT_TRUE(e.shows("Export our certificate"));
    EXPECT_TRUE(e.shows("New connection"));

    // The outer dialog is still in its slot after one Escape, with export_dialog empty, so the key
    // was used up by the nested one.
    opc_ui_test::press_in_dialog(e.run, tessel_ui::Key::Escape);
    dialog = std::get_if<nc::NewConn>(&*opc_ui_test::PluginProbe::dialog_slot(*e.run.plugin));
    ASSERT_NE(dialog, nullptr) << "Escape closes the topmost dialog only";
    EXPECT_FALSE(dialog->export_dialog);
    EXPECT_FALSE(e.shows("Export our certificate"));
}

}  // namespace
