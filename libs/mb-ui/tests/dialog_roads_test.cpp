// The roads into the plug-in's dialogs: the delete confirmation (Delete queues exactly one delete,
// Escape and Cancel none), the write command and a project tag write, one dialog at a time.
#include <mb_ui/plugin.hpp>
#include <mb_ui/writes/open_write.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

struct Dialogs : ::testing::Test {
    hvx_test::TempDir dir;
    std::optional<mb_ui::ModbusPlugin> plugin;
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;

    void SetUp() override {
        mb_ui::ModbusPlugin::Options options;
        options.start_engine = false;
        options.spawn_secrets = [](std::function<void()> body) {
            body();
            return true;
        };
        plugin.emplace(mb_ui::ModbusPlugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
    }
    void ask_delete() {
        PluginProbe::dialogs(*plugin).confirmation = mb_ui::PendingConfirmation{
            "Delete connection", "Delete the connection \"Simulator\"?", "Delete",
            mb_ui::ModbusAction{mb_ui::ModbusAction::DeleteConnection{"simulator"}}};
    }
    void frame() {
        h.frame([&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    }
};

TEST_F(Dialogs, DeleteAsksFirstAndEscapeOrCancelKeepTheConnection) {
    ask_delete();
    frame();
    frame();
    ASSERT_TRUE(h.item("Delete"));
    ASSERT_TRUE(h.item("Cancel"));
    h.press_key(tessel_ui::Key::Escape);
    frame();
    EXPECT_FALSE(plugin->dialogs().confirmation) << "Escape closes the confirmation";
    EXPECT_TRUE(plugin->saved("simulator")) << "and deletes nothing";

    ask_delete();
    frame();
    h.click(h.rect("Cancel").centre(), [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    EXPECT_FALSE(plugin->dialogs().confirmation);
    EXPECT_TRUE(plugin->saved("simulator"));

    ask_delete();
    frame();
    h.click(h.rect("Delete").centre(), [&](tessel_ui::Ui& ui) { plugin->show_dialogs(f.ctx, ui); });
    EXPECT_FALSE(plugin->dialogs().confirmation);
    EXPECT_FALSE(plugin->saved("simulator")) << "Delete deletes in the same frame";
    EXPECT_TRUE(plugin->saved("simulator-client"));
}

TEST_F(Dialogs, TheWriteCommandAndATagWriteOpenTheWriteDialogInPlaceOfAnyOther) {
    ask_delete();
    plugin->run_command(f.ctx, "write:simulator-client:10:7:12");
    ASSERT_TRUE(plugin->dialogs().write);
    EXPECT_FALSE(PluginProbe::dialogs(*plugin).confirmation) << "one dialog at a time";
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->connection, "simulator-client");
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->unit, 10);
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->register_index, 7u);
    EXPECT_EQ(PluginProbe::dialogs(*plugin).write->value_text, "12");

    PluginProbe::dialogs(*plugin).write.reset();
    plugin->run_command(f.ctx, "write:nobody:10:7:12");
    plugin->run_command(f.ctx, "write:simulator-client:300:7");
    EXPECT_FALSE(plugin->dialogs().write) << "only a saved connection and a unit number open it";

    EXPECT_EQ(mb_ui::writes::tag_value_text(halvex::TagValue{true}), "1");
    EXPECT_EQ(mb_ui::writes::tag_value_text(halvex::TagValue{std::int64_t{-3}}), "-3");
    EXPECT_EQ(mb_ui::writes::tag_value_text(halvex::TagValue{2.5}), "2.5");
    halvex::project::ProjectTag tag;
    tag.connection = "elsewhere";
    tag.address = halvex::project::ModbusAddress{10, 7};
    EXPECT_FALSE(plugin->write_tag(f.ctx, tag, halvex::TagValue{std::int64_t{12}})) << "an unknown connection is refused";
}

}  // namespace
