// The plug-in's exit: the settings change that is still pending is written on the calling thread,
// the secret-store jobs queued before the exit finish first, and a secret store that hangs holds
// the exit up for no longer than its limit. The settings and the secrets land in real files.
#include "plugin_run.hpp"

#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/settings/settings.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <hvx_test/blocking_secrets.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace secrets = opc_ui::secrets;
using namespace std::chrono_literals;

// A store that keeps each entry in a file of its own in one folder ("opcua/plant/password" as
// "opcua_plant_password").
class FolderSecrets final : public hvx_core::SecretStore {
public:
    explicit FolderSecrets(std::filesystem::path dir) : dir_(std::move(dir)) { std::filesystem::create_directories(dir_); }
    void fmt(std::string& out) const override { out += "FolderSecrets"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override {
        if (!std::filesystem::exists(file(name))) return std::optional<hvx_core::Secret>();
        return std::optional<hvx_core::Secret>(hvx_core::Secret(hvx_test::read_text(file(name))));
    }
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override {
        hvx_test::write_text(file(name), value.reveal());
        return hvx_core::ok();
    }
    hvx_core::Status erase(std::string_view name) override {
        std::filesystem::remove(file(name));
        return hvx_core::ok();
    }
    std::uint8_t backend_kind() const override { return hvx_core::encrypted_file_backend; }
    std::filesystem::path file(std::string_view name) const {
        std::string flat(name);
        std::ranges::replace(flat, '/', '_');
        return dir_ / flat;
    }

private:
    std::filesystem::path dir_;
};

// A job as the connection dialog's save queues one: it writes a password to the store.
secrets::SecretJob password_write(std::string name, std::string value) {
    return [name = std::move(name), value = std::move(value)](secrets::SecretService& service) {
        const auto store = service.store().get();
        ASSERT_TRUE(store && *store);
        ASSERT_TRUE((*store)->write(name, hvx_core::Secret(value)));
    };
}

opc_core::watchlist::yaml::LoadedWatchList watch_list(std::string name) {
    opc_core::watchlist::yaml::LoadedWatchList loaded;
    loaded.list.subscription_name = std::move(name);
    return loaded;
}

std::filesystem::path settings_file(const opc_ui_test::PluginRun& run) { return run.dir / "opcua" / "settings.json"; }

// With a session of the bench open, a settings change not yet due and a password write queued: the
// exit writes both and does not wait for the limit.
TEST(OpcShutdown, ASessionOpenAPendingSaveAndAQueuedSecretWrite) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    const std::filesystem::path secret_dir = run.dir / "secrets";
    ASSERT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).secrets->store().set(std::make_shared<FolderSecrets>(secret_dir)));
    ASSERT_TRUE(run.bench_connected());

    const std::string list = (run.dir / "tank.yaml").string();
    opc_ui_test::PluginProbe::watch_lists(*run.plugin).read(list, watch_list("Tank"));
    run.tick();
    secrets::submit(opc_ui_test::PluginProbe::live(*run.plugin).secrets, password_write("opcua/plant/password", "s3cret"));
    ASSERT_FALSE(std::filesystem::exists(settings_file(run))) << "not due yet on the window's clock";

    run.plugin->shutdown();
    EXPECT_EQ(opc_ui_test::PluginProbe::secret_flush(*run.plugin), secrets::FlushEnd::Done) << "the worker answered before the limit";
    EXPECT_EQ(opc_ui::settings::read(settings_file(run)).recent_watch, (std::vector<std::string>{list}));
    EXPECT_EQ(hvx_test::read_text(secret_dir / "opcua_plant_password"), "s3cret");
    EXPECT_FALSE(opc_ui_test::PluginProbe::live(*run.plugin).engine) << "the engine is stopped";
}

// A secret store stuck in a call: the exit writes the settings first and gives the worker up after
// the limit, with the stuck job still running.
TEST(OpcShutdown, AStuckSecretStoreHoldsTheExitOnlyForTheLimit) {
    opc_ui_test::PluginRun run;
    auto options = run.options();
    options.secret_flush_limit = 20ms;
    run.build(std::move(options));
    auto probe = std::make_shared<hvx_test::StoreProbe>();
    ASSERT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).secrets->store().set(std::make_shared<hvx_test::BlockingSecrets>(probe)));
    run.tick();
    auto [reply, answer] = hvx_core::oneshot<opc_ui::live::ConnectReply>();
    opc_ui::store::Profile plant;
    plant.id = "plant";
    plant.login = opc_ui::store::UserName{"operator"};
    secrets::submit(opc_ui_test::PluginProbe::live(*run.plugin).secrets, secrets::connect_job(std::move(reply), plant, {}));
    ASSERT_TRUE(probe->wait_until_reading());
    opc_ui_test::PluginProbe::watch_lists(*run.plugin).read((run.dir / "tank.yaml").string(), watch_list("Tank"));
    run.tick();

    run.plugin->shutdown();
    EXPECT_EQ(opc_ui_test::PluginProbe::secret_flush(*run.plugin), secrets::FlushEnd::TimedOut);
    EXPECT_EQ(answer.try_recv().status, hvx_core::RecvStatus::Empty) << "the stuck read is still under way";
    EXPECT_TRUE(std::filesystem::exists(settings_file(run))) << "the settings were written before the wait";
    probe->release();
    EXPECT_TRUE(answer.recv()) << "the read ends on its own once the store lets it";
}

// Nothing changed and nothing queued: the exit writes no settings file, and the worker it starts to
// flush answers at once, although no store ever came.
TEST(OpcShutdown, NothingPendingWritesNothing) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    run.plugin->shutdown();
    EXPECT_FALSE(std::filesystem::exists(settings_file(run)));
    EXPECT_EQ(opc_ui_test::PluginProbe::secret_flush(*run.plugin), secrets::FlushEnd::Done);
}

}  // namespace
