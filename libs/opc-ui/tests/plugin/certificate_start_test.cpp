// The own certificate on a first start: the real plug-in on a fresh configuration folder draws its
// frames while the key is still being made, and a secured connection asked for meanwhile waits for
// the certificate and then presents it. The test holds the certificate's job until it lets it go,
// so what happens before and after does not depend on how fast the key is made.
#include <opc_ui/simulator/bench_connection.hpp>

#include "plugin_run.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace engine = opc_engine::engine;
using opc_ui_test::PluginProbe;
using opc_ui_test::PluginRun;

// Holds every own-certificate job the plug-in hands its engine until `let_go`; lets go when it
// ends, so that no engine waits on a failed test.
struct HeldCertificateJob {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    std::shared_ptr<std::atomic<int>> held = std::make_shared<std::atomic<int>>(0);
    bool let_go_once = false;

    opc_ui::plugin::Starters starters() const {
        opc_ui::plugin::Starters starters;
        starters.engine = [released = released, held = held](engine::StartInputs inputs) {
            if (auto job = std::move(inputs.own_certificate_job)) {
                ++*held;
                inputs.own_certificate_job = [job = std::move(job), released] {
                    released.wait();
                    return job();
                };
            }
            return engine::EngineHandle::start(std::move(inputs));
        };
        return starters;
    }
    void let_go() {
        if (let_go_once) return;
        let_go_once = true;
        release->set_value();
    }
    ~HeldCertificateJob() { let_go(); }
};

// The own certificate's file under the configuration folder, when there is one.
std::optional<fs::path> own_certificate_file(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename() == "cert.der" && entry.path().parent_path().filename() == "own") return entry.path();
    return std::nullopt;
}

std::vector<std::uint8_t> shared_own_der(const PluginRun& run) {
    return PluginProbe::live(*run.plugin).shared->read(
        [](const auto& s) { return s.own_certificate ? s.own_certificate->der : std::vector<std::uint8_t>{}; });
}

const opc_ui::live::ConnSnapshot* bench_row(PluginRun& run) { return PluginProbe::snapshot(*run.plugin).connection("uasim"); }

TEST(PluginCertificateStart, FramesAreDrawnWhileTheKeyIsMadeAndASecuredConnectWaitsForIt) {
    PluginRun run;
    HeldCertificateJob job;  // let go before the plug-in is released
    run.env[opc_ui::simulator::bench_security_env] = "encrypted";
    auto options = run.options();
    options.starters = job.starters();
    run.build(std::move(options));
    ASSERT_EQ(*job.held, 1) << "the engine makes the certificate, not the plug-in's construction";

    for (int frame = 0; frame < 3; ++frame) run.tick();
    EXPECT_FALSE(own_certificate_file(run.dir.path())) << "the frames came before the certificate";
    EXPECT_TRUE(shared_own_der(run).empty());

    // The bench's server comes up on its own; a connect to it with Sign & Encrypt is asked for
    // while the certificate is still missing, and neither fails nor connects without it.
    ASSERT_TRUE(run.frames_until([&] { return PluginProbe::live(*run.plugin).bench_url.has_value(); }));
    ASSERT_TRUE(PluginProbe::connect(*run.plugin, "uasim"));
    for (int frame = 0; frame < 3; ++frame) run.tick();
    if (const auto* row = bench_row(run)) {
        EXPECT_FALSE(row->is_connected);
        EXPECT_FALSE(row->failure) << *row->failure;
    }
    if (const auto* bench = run.summary("uasim")) {
        EXPECT_NE(bench->state, halvex::LinkState::Failed);
    }
    EXPECT_TRUE(run.host.requests.empty()) << "no \"Could not connect\"";
    EXPECT_FALSE(own_certificate_file(run.dir.path()));

    job.let_go();
    // A fresh folder has never seen the bench's certificate: the secured connect stops for its
    // review, is trusted for this run, and goes on with ours.
    ASSERT_TRUE(run.frames_until([&] {
        const auto* row = bench_row(run);
        return row && (row->state_tone == opc_ui::live::StateTone::Untrusted || row->is_connected || row->failure);
    })) << "the connect went on once the certificate was made";
    ASSERT_EQ(bench_row(run)->state_tone, opc_ui::live::StateTone::Untrusted) << bench_row(run)->failure.value_or("");
    const auto& live = PluginProbe::live(*run.plugin);
    const auto entry = std::ranges::find(live.live_entries, std::string("uasim"), &opc_ui::live::LiveEntry::id);
    ASSERT_NE(entry, live.live_entries.end());
    live.engine->send(engine::TrustCertificate{entry->conn, false});
    ASSERT_TRUE(run.frames_until([&] { return bench_row(run)->is_connected || bench_row(run)->failure; }));
    EXPECT_TRUE(bench_row(run)->is_connected) << bench_row(run)->failure.value_or("");
    EXPECT_EQ(bench_row(run)->mode, opc_ui::store::SecurityMode::SignAndEncrypt) << "Sign & Encrypt";
    EXPECT_EQ(bench_row(run)->policy, "Basic256Sha256");

    const auto file = own_certificate_file(run.dir.path());
    ASSERT_TRUE(file) << "the certificate is made once let go";
    const std::string stored = hvx_test::read_text(*file);
    EXPECT_EQ(shared_own_der(run), std::vector<std::uint8_t>(stored.begin(), stored.end()))
        << "the engine reports the certificate it made";
    run.plugin->shutdown();
}

}  // namespace
