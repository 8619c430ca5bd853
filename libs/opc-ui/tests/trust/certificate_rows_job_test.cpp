// The certificates section's folder rows in the running program: the job reads a real PKI folder
// off the window's thread, and through the plug-in against node-opcua's server with a certificate
// nobody trusted yet the rows follow the user's decisions: rejected, then (the rejected row
// clicked, the rejection forgotten and the certificate offered again) trusted.
#include "live_fixture.hpp"
#include "peer_process.hpp"
#include "saved_connections_run.hpp"
#include "screen_lines.hpp"

#include <opc_ui/trust/pki_folder.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_engine/pki/cert_store.hpp>
#include <opc_engine/pki/cert_summary.hpp>
#include <opc_engine/pki/own_certificate.hpp>
#include <opc_engine/pki/pki_dirs.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace pki = opc_engine::pki;
using opc_ui::live::CertSection;

TEST(CertificateRowsJob, ReadsTheFoldersOfARealPkiOnItsOwnThread) {
    hvx_test::TempDir dir;
    const auto root = dir / "pki";
    ASSERT_TRUE(pki::PkiDirs::create(root));
    auto own = pki::create_own_certificate(dir / "boiler", "urn:boiler:server", "boiler");
    ASSERT_TRUE(own);
    auto boiler = pki::summarize_certificate(own->der);
    ASSERT_TRUE(boiler);
    ASSERT_TRUE(pki::save_trusted(root, *boiler));

    auto reply = opc_ui::trust::read_certificate_rows(opc_ui::job::detached_starter(), {}, root,
                                                    {{"plant", boiler->summary.sha1}});
    auto got = reply.recv_for(10s);
    ASSERT_EQ(got.status, hvx_core::RecvStatus::Value);
    ASSERT_EQ(got.value->size(), 1u);
    EXPECT_EQ((*got.value)[0].section, CertSection::TrustedServers);
    EXPECT_EQ((*got.value)[0].connection, std::optional<std::string>("plant")) << "the server that presented it";
}

TEST(CertificateRowsJob, AReadThatCannotStartKeepsTheRowsShownAndIsNotRetriedUntilTheTrustMoves) {
    opc_ui::trust::CertificateRowsState state;
    state.root = "/nonexistent-pki";
    state.rows = {opc_ui::live::CertRow{"CN=kept", "", std::nullopt, false, CertSection::Issuers}};
    int starts = 0;
    const opc_ui::job::ThreadStarter refusing = [&](std::string, std::function<void()>) -> hvx_core::Status {
        ++starts;
        return hvx_core::fail(std::string("no threads left"));
    };
    const opc_ui::live::LiveLink live;
    // A stamp that moves every frame: the marks are looked at each time and have not moved.
    for (std::uint64_t stamp = 0; stamp < 3; ++stamp)
        EXPECT_FALSE(opc_ui::trust::certificate_rows_step(state, live, stamp, refusing, {}));
    EXPECT_EQ(starts, 1) << "once at start, then only on a change";
    ASSERT_EQ(state.rows.size(), 1u);
    EXPECT_EQ(state.rows[0].title, "CN=kept");
}

// The step over an engine state filled by hand; reads run where they are started, so their rows
// are there at the next frame.
struct StepFrames {
    hvx_test::TempDir dir;
    opc_ui_test::LiveFixture fixture;
    opc_ui::trust::CertificateRowsState state;
    int reads = 0;
    const opc_ui::job::ThreadStarter here = [this](std::string, std::function<void()> body) {
        ++reads;
        body();
        return hvx_core::ok();
    };

    StepFrames() {
        state.root = dir / "pki";
        EXPECT_TRUE(pki::PkiDirs::create(state.root));
        fixture.start("plant", 1, opc_engine::engine::shared::ConnState::Connected);
    }
    // One frame as the plug-in runs it: the snapshot, then the step with the snapshot's stamp.
    bool frame() { return frame_at(fixture.refresh().stamp); }
    bool frame_at(std::uint64_t stamp) {
        return opc_ui::trust::certificate_rows_step(state, fixture.live, stamp, here, {});
    }
};

TEST(CertificateRowsStep, AFrameWithNoChangeStartsNoRead) {
    StepFrames run;
    EXPECT_FALSE(run.frame());
    EXPECT_EQ(run.reads, 1) << "the first frame reads the folders";
    EXPECT_TRUE(run.frame()) << "its rows arrive";
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(run.frame());
    EXPECT_EQ(run.reads, 1) << "nothing moved";

    run.fixture.record(1, [](auto& r) { r.read_round_trip_ms = 4.0; });
    EXPECT_FALSE(run.frame());
    EXPECT_EQ(run.reads, 1) << "the engine moved, the trust did not";

    // The step looks at the engine only when the stamp moved: a trust change under the stamp it
    // last looked at is not seen, so a frame whose stamp stayed cannot have taken the lock.
    const std::uint64_t seen = run.fixture.state.snapshot.stamp;
    run.fixture.record(1, [](auto& r) {
        r.state = opc_engine::engine::shared::ConnState::AwaitingTrust;
        r.certificate_review.emplace();
        r.certificate_review->summary.sha1 = "AB:CD";
    });
    EXPECT_FALSE(run.frame_at(seen));
    EXPECT_EQ(run.reads, 1);
    EXPECT_FALSE(run.frame());
    EXPECT_EQ(run.reads, 2) << "a certificate waits for review";
    EXPECT_TRUE(run.frame());
    EXPECT_FALSE(run.frame());
    EXPECT_EQ(run.reads, 2);
}

struct CertificatesRun : opc_ui_test::SavedConnectionsRun {
    explicit CertificatesRun(const std::string& url)
        : SavedConnectionsRun({"Lab"}, {opc_ui_test::secured_peer_profile(url)}) {}
    // The application's frame with its Certificates page open: the tick, the dialogs and the section.
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) {
            plugin->tick(host.ctx, ui.ctx());
            plugin->certificates_section(host.ctx, ui);
            plugin->show_dialogs(host.ctx, ui);
        });
    }
    std::string page() const { return opc_ui_test::screen_text(harness); }
    bool frames_until(const std::function<bool()>& done) {
        return opc_ui_test::frames_until(*plugin, [this] { frame(); }, done);
    }
    bool shows(std::string_view squeezed) { return page().find(squeezed) != std::string::npos; }
    void click(std::string_view id) {
        ASSERT_TRUE(harness.click_item(id, [this] { frame(); })) << id << " is not drawn\n" << page();
    }
};

TEST(CertificateRowsPeer, TheRowsFollowARejectionAndALaterTrust) {
    const std::string peers = ua_test::peers_dir();
    if (peers.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    // The server comes first, in a folder of its own: the saved connection names the port it got.
    const hvx_test::TempDir server_dir;
    std::uint16_t port = 0;
    const auto server = ua_test::start_listening({"node", "--security-revert=CVE-2023-46809",
                                                  peers + "/opcua_session_server.js", "0",
                                                  server_dir.path().string(), "unused-Password1"},
                                                 port);
    ASSERT_NE(port, 0) << "the session server did not start";
    CertificatesRun run("opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer");
    run.start(false);

    ASSERT_TRUE(opc_ui_test::PluginProbe::connect(*run.plugin, "peer"));
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt().has_value(); }));
    run.frame();
    EXPECT_TRUE(run.shows("Applicationinstance")) << run.page();
    EXPECT_FALSE(run.shows("Rejected")) << "asked, nothing filed yet\n" << run.page();

    run.click("trust-reject");
    ASSERT_TRUE(run.frames_until([&] { return run.shows("Rejectedwaitingforreview"); }))
        << run.page();
    EXPECT_FALSE(run.shows("Trustedservers")) << run.page();

    // The rejected row belongs to the connection whose server presented it: its click reviews it.
    run.click("cert-row-1-0");
    ASSERT_TRUE(run.frames_until([&] { return opc_ui_test::PluginProbe::trust(*run.plugin).prompt().has_value(); })) << run.page();
    ASSERT_TRUE(run.frames_until([&] { return !run.shows("waitingforreview"); })) << "the rejection is forgotten\n"
                                                                                  << run.page();
    run.click("Trust permanently");
    ASSERT_TRUE(run.frames_until([&] { return run.shows("Trustedservers1"); })) << run.page();
    EXPECT_FALSE(run.shows("waitingforreview")) << run.page();
}

}  // namespace
