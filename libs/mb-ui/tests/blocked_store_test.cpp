// Saves asked for from a page while the disk does not answer: the store's writes are held on a gate
// the test opens at the end. A frame hands the write over and returns while the write is still
// held; once it ends, the writer wakes the window and the frame after it shows the outcome as the
// page always did (the saved file, the toast, the dialog closed or its error).
#include "engine_wakes.hpp"

#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/map_editor/editor.hpp>
#include <mb_ui/map_editor/page.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace {

using mb_ui_test::PluginProbe;

// The store's file writes, each held until the test opens the gate. A write that is never let go
// gives up after a while, so that a frame that waited on it ends and the test reports.
class WriteGate {
public:
    hvx_core::Status write(const std::filesystem::path& file, std::string_view text) {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        const bool opened = changed_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
        --held_;
        if (!opened) return hvx_core::fail(std::string("the gate was never opened"));
        if (failure_) return hvx_core::fail(*failure_);
        lock.unlock();
        return hvx_core::write_atomic(file, text);
    }
    // Whether a write is held at the gate now, waiting up to `bound` for one to arrive.
    bool holds_a_write(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return held_ > 0; });
    }
    // Lets every write through; with `failure`, each fails with it instead of writing.
    void open(std::optional<std::string> failure = std::nullopt) {
        std::lock_guard lock(mutex_);
        open_ = true;
        failure_ = std::move(failure);
        changed_.notify_all();
    }

    // Holds the writes again.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
        failure_.reset();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
    std::optional<std::string> failure_;
};

constexpr std::string_view map_file = "bench.mbmap.json";

struct BlockedStore : testing::Test {
    hvx_test::TempDir dir;
    WriteGate gate;
    mb_ui_test::Wakes wakes;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;

    BlockedStore() {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        o.spawn_scan = [](std::function<void()>) { return true; };
        o.store_write = [this](const std::filesystem::path& file, std::string_view text) { return gate.write(file, text); };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(dir), o);
        PluginProbe::host(*plugin).set_window_repaint(wakes.handle());
    }
    void TearDown() override {
        gate.open();
        EXPECT_TRUE(PluginProbe::settle_saves(*plugin)) << "the writer ends once the gate is open";
    }
    std::filesystem::path maps_dir() { return PluginProbe::store(*plugin).maps_dir; }
    std::vector<std::string> toasts() const { return mb_ui_test::toast_titles(f.requests); }
};

TEST_F(BlockedStore, AMapSavedFromItsPageIsWrittenAfterTheFrameAndShownOnceWritten) {
    mb_core::Map map;
    map.title = "Bench";
    mb_core::Register temp;
    temp.name = "temp";
    temp.type = mb_core::ValueType::I16;
    map.registers.push_back(temp);
    hvx_test::write_text(maps_dir() / map_file, *map.to_json());
    mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Map{std::string(map_file)}, std::nullopt);
    const auto frame = [&] { harness.frame([&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); }); };
    frame();
    auto& doc = std::get<mb_ui::plugin::MapEditorState>(
        plugin->view_memory().kept({std::nullopt, mb_ui::proto::Map{std::string(map_file)}}));
    ASSERT_TRUE(doc.map);
    mb_ui::map_editor::apply_commit(plugin->page_ctx().sink.toast_slot(), doc, 0, mb_ui::map_editor::Column::Label,
                                    "Room", mb_core::Notation::ZeroBased);
    harness.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    frame();

    ASSERT_TRUE(gate.holds_a_write()) << "the frame returned only once the write had ended";
    frame();  // and the next frame does not wait for it either
    EXPECT_TRUE(doc.unsaved) << "not saved before the file is";
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(mb_core::Map::from_json(hvx_test::read_text(maps_dir() / map_file))->registers.at(0).label, "");

    gate.open();
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return !doc.unsaved;
    })) << "the writer wakes the window and the page takes the outcome";
    EXPECT_EQ(mb_core::Map::from_json(hvx_test::read_text(maps_dir() / map_file))->registers.at(0).label, "Room");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Map saved"});
}

// The connection dialog's Save: the dialog waits for the write, then closes on success or shows
// the store's error, with the edited connection put back as the file still has it.
TEST_F(BlockedStore, AConnectionSavedFromItsDialogShowsTheWritesOutcomeOnceWritten) {
    const struct {
        std::string what;
        std::optional<std::string> failure;
    } cases[] = {{"written", std::nullopt}, {"refused by the disk", "No space left on device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gate.close();
        f.requests.clear();
        const auto& dialogs = PluginProbe::dialogs(*plugin);
        const auto frame = [&] { harness.frame([&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); }); };
        const std::string old_name = PluginProbe::store(*plugin).saved("simulator-client")->name;
        const std::string file_before = hvx_test::read_text(PluginProbe::store(*plugin).connections_file());
        plugin->open_connection(f.ctx, "simulator-client");
        frame();
        frame();
        ASSERT_TRUE(dialogs.connection);
        PluginProbe::dialogs(*plugin).connection->form.name = "Renamed " + c.what;
        harness.click(harness.rect("Save").centre(), [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });

        ASSERT_TRUE(gate.holds_a_write()) << "the frame returned only once the write had ended";
        frame();
        ASSERT_TRUE(dialogs.connection) << "the dialog waits for the write";
        EXPECT_TRUE(dialogs.connection->saving);
        EXPECT_EQ(PluginProbe::store(*plugin).saved("simulator-client")->name, "Renamed " + c.what) << "the store changes at once";
        EXPECT_EQ(hvx_test::read_text(PluginProbe::store(*plugin).connections_file()), file_before);

        gate.open(c.failure);
        ASSERT_TRUE(wakes.until([&] {
            frame();
            return !dialogs.connection || !dialogs.connection->saving;
        })) << "the writer wakes the window and the dialog takes the outcome";
        const auto on_disk = mb_ui::store::ConnectionStore::load(mb_ui_test::folders_in(dir).data, mb_ui_test::folders_in(dir).maps,
                                                                 mb_ui_test::folders_in(dir).recordings);
        const auto saved = std::find_if(on_disk.connections.begin(), on_disk.connections.end(),
                                        [](const auto& p) { return p.id == "simulator-client"; });
        ASSERT_NE(saved, on_disk.connections.end());
        if (!c.failure) {
            EXPECT_FALSE(dialogs.connection) << "a saved connection closes the dialog";
            EXPECT_EQ(saved->name, "Renamed " + c.what);
            EXPECT_EQ(toasts(), std::vector<std::string>{"Connection saved"});
            continue;
        }
        ASSERT_TRUE(dialogs.connection) << "a refused save keeps the dialog open";
        EXPECT_EQ(dialogs.connection->save_error, "Could not save the connection: No space left on device");
        EXPECT_EQ(PluginProbe::store(*plugin).saved("simulator-client")->name, old_name) << "the replaced connection is put back";
        EXPECT_EQ(saved->name, old_name);
        EXPECT_TRUE(toasts().empty());
    }
}

// Quitting while a list write is held: a save asked for behind it waits for that write to end, and
// the exit still hands it over, so the file keeps the last save and not the one before it.
TEST_F(BlockedStore, ASaveQueuedBehindAHeldWriteReachesTheDiskAtExit) {
    auto profile = *PluginProbe::store(*plugin).saved("simulator-client");
    profile.name = "First";
    plugin->page_ctx().sink.save_connection(profile, {});
    PluginProbe::saves_start(*plugin);
    ASSERT_TRUE(gate.holds_a_write());
    profile.name = "Second";
    plugin->page_ctx().sink.save_connection(profile, {});
    PluginProbe::saves_start(*plugin);  // the list's write runs: this change waits behind it

    gate.open();
    plugin->shutdown();
    const auto folders = mb_ui_test::folders_in(dir);
    const auto on_disk = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
    const auto saved = std::find_if(on_disk.connections.begin(), on_disk.connections.end(),
                                    [](const auto& p) { return p.id == "simulator-client"; });
    ASSERT_NE(saved, on_disk.connections.end());
    EXPECT_EQ(saved->name, "Second");
}

}  // namespace
