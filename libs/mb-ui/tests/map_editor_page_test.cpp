// The register-map page through the headless harness: open a map of the maps folder, edit a cell,
// save with Ctrl+S, and the refusals and confirmations on the way.
#include "engine_wakes.hpp"

#include <mb_ui/map_editor/editor.hpp>
#include <mb_ui/map_editor/page.hpp>
#include <mb_ui/map_editor/page_memory.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;

// The same name serves as the file in the maps folder, the key of the page's state and the name
// looked for in the reload command, so these have to agree.
constexpr std::string_view file = "bench.mbmap.json";

// Two int16 registers, "temp" at 0 and "hum" at 1, so row numbers and addresses coincide. Labels
// and units are left unset, which lets a test tell its own edit from what was there.
mb_core::Map small_map() {
    mb_core::Map map;
    map.title = "Bench";
    for (std::uint16_t a = 0; a < 2; ++a) {
        mb_core::Register r;
        r.address = a;
        r.name = a == 0 ? "temp" : "hum";
        r.type = mb_core::ValueType::I16;
        map.registers.push_back(r);
    }
    return map;
}

// Member order is part of the setup: the plug-in needs the folder, and view and doc are taken from
// the plug-in. doc is a reference into the plug-in's view memory, so tests reset the page by
// assigning to it, which keeps the binding.
struct MapEditorPage : testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();
    tessel_ui::testing::Harness harness;
    // Kept by the plug-in as a map tab's state is: a save's outcome finds the page there.
    mb_ui::plugin::MapEditorState& doc = std::get<mb_ui::plugin::MapEditorState>(plugin->view_memory().keep(
        {std::nullopt, mb_ui::proto::Map{std::string(file)}}, mb_ui::plugin::MapEditorState{.file = std::string(file)}));

    void SetUp() override {
        hvx_test::write_text(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file, *small_map().to_json());
        // The file is written after the plug-in was built, so the store has to read the folder
        // again before a page can open the map.
        mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
    }
    // A frame of the page, then what the plug-in does after it: a save asked for is written and
    // its outcome shown.
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { mb_ui::map_editor::show_map_page(ui, view, doc); });
        EXPECT_TRUE(PluginProbe::settle_saves(*plugin));
    }
    // Settles saves as frame() does, since the click may land on Save or on the button that
    // confirms it.
    void click(ImVec2 at) {
        harness.click(at, [&](tessel_ui::Ui& ui) { mb_ui::map_editor::show_map_page(ui, view, doc); });
        EXPECT_TRUE(PluginProbe::settle_saves(*plugin));
    }
    // The centre of a cell: row `row`, `x` points into the table.
    ImVec2 cell(std::size_t row, float x) const {
        // Uses the table's rectangle from the last drawn frame, so a frame must come first. Rows
        // are 24 points high and 12 reaches the middle: row 0 is at 12, row 1 at 36.
        const auto table = harness.rect("map-table");
        return {table.min.x + x, table.min.y + 12 + 24 * float(row)};
    }
    // Expects a cell that was just clicked. Text typed before the second frame would find no
    // focused field, and the frames after Enter let the cell give up the focus and commit. The
    // text is added to what the cell already holds.
    void type_and_enter(std::string_view text) {
        frame();  // the field asks for the focus
        frame();  // and holds it
        harness.type_text(text);
        frame();
        harness.press_key(tessel_ui::Key::Enter);
        frame();
        frame();
    }
    // Parses the file anew at each call and does not ask the store, so it shows what a save really
    // wrote. It expects a file that exists and is valid.
    mb_core::Map on_disk() const {
        return *mb_core::Map::from_json(hvx_test::read_text(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file));
    }
    // Looks through the engine's pending commands for a reload of this very map; a reload of
    // another file does not count.
    bool reload_queued() const {
        return std::any_of(mb_ui_test::PluginProbe::engine(*plugin).commands().begin(), mb_ui_test::PluginProbe::engine(*plugin).commands().end(), [](const Command& c) {
            const auto* reload = std::get_if<Command::ReloadMap>(&c.value);
            return reload && reload->file == file;
        });
    }
};

// The numbers repeat the column widths of the table: 72 for the address and 150 for the name, so
// this is 252. If the table's layout changes, these clicks land in another column.
constexpr float label_x = 72 + 150 + 30;  // inside the label column, after address and name
constexpr float name_x = 72 + 30;

TEST_F(MapEditorPage, OpenEditSaveWritesTheFileAndReloadsConnections) {
    frame();
    ASSERT_TRUE(doc.map);
    EXPECT_FALSE(doc.unsaved);
    // An enabled button senses clicks as well; one that senses just hover is how Save looks while
    // there is nothing to write.
    EXPECT_EQ(harness.item("Save")->sense, tessel_ui::Sense::Hover) << "nothing to save yet";

    click(cell(0, label_x));
    ASSERT_TRUE(doc.pending_edit);
    // Columns count from the address at 0, so the name is 1 and the label 2.
    EXPECT_EQ(doc.pending_edit->column, 2u);
    type_and_enter("Room");
    ASSERT_EQ(doc.map->registers[0].label, "Room");
    EXPECT_TRUE(doc.unsaved);
    EXPECT_EQ(on_disk(), small_map()) << "an edit never writes the file";

    // The key is handled by the next frame, and frame() then lets the plug-in write the file, so
    // the results can be checked right after it.
    harness.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    frame();
    EXPECT_FALSE(doc.unsaved);
    EXPECT_EQ(on_disk().registers[0].label, "Room");
    EXPECT_TRUE(reload_queued()) << "connections using the map must pick up the saved version";
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Map saved");
    // An entry of the store is either a shared map or an error text. The comparison below is
    // between pointers, so the page must hold the very object the store holds, not an equal copy.
    const auto* held = std::get_if<std::shared_ptr<const mb_core::Map>>(&mb_ui_test::PluginProbe::store(*plugin).maps.at(std::string(file)));
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, doc.file_version) << "the saved map is the new base of the page";

    // Clears the toast and the commands of the first save, so that whatever is found after the
    // second Ctrl+S can come from that press alone.
    plugin->page_ctx().sink.toast_slot().reset();
    PluginProbe::commands(*plugin).clear();
    harness.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    frame();
    EXPECT_FALSE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()) << "Ctrl+S without edits does nothing";
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).commands().empty());
}

// A byte swap on a one-word register reaches the values the device page decodes: the order cell
// and the detail pane show it, and the order menu sets it back.
TEST_F(MapEditorPage, AByteSwapOnOneWordShowsAndCanBeSetBack) {
    constexpr float type_x = 72 + 150 + 140 + 104 + 40;
    // The order column starts at 72 + 150 + 140 + 104 + 124 = 590 and the click goes 30 points
    // into it, to 620.
    constexpr float order_x = 72 + 150 + 140 + 104 + 124 + 30;
    const auto order_cell = [&] {
        const auto at = cell(0, order_x);
        // From 591 to 664 across and one full row in height: inside the order column, so no text
        // of the neighbouring cells or rows gets in.
        return harness.text_in(tessel_ui::Rect({at.x - 29, at.y - 12}, {at.x + 44, at.y + 12}));
    };
    // Everything to the right of the table. The harness returns text without its spaces, which is
    // why the search below is for "order:BADC" with no blank.
    const auto detail_pane = [&] {
        const float left = harness.rect("map-table").max.x;
        std::string text;
        for (const auto& line : harness.text_lines_in(tessel_ui::Rect({left, 0}, {10000, 800}))) text += line + "\n";
        return text;
    };
    struct Case {
        const char* name;
        mb_core::ValueType type;  // in the file
        mb_core::WordOrder order;
        const char* picked_type;  // chosen in the type column first, or nullptr
        const char* shown;
    };
    // The first case finds the swap already in the file. The second makes it: a float32 in DCBA
    // turned into an int16 keeps its order, and one word is then left with a swap.
    for (const Case& c : {Case{"uint16 BADC in the file", mb_core::ValueType::U16, mb_core::WordOrder::BADC, nullptr, "BADC"},
                          Case{"float32 DCBA turned into int16", mb_core::ValueType::F32, mb_core::WordOrder::DCBA, "int16", "DCBA"}}) {
        SCOPED_TRACE(c.name);
        auto map = small_map();
        map.registers[0].type = c.type;
        map.registers[0].order = c.order;
        hvx_test::write_text(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file, *map.to_json());
        mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
        // Drops the edits of the case before. Without this the page would still have unsaved
        // changes and would keep the old map instead of taking the rewritten file.
        doc = mb_ui::plugin::MapEditorState{.file = std::string(file)};
        frame();
        if (c.picked_type) {
            // The click opens the type menu, and the next frame draws it, so its entries can be
            // found by their text.
            click(cell(0, type_x));
            frame();
            ASSERT_TRUE(harness.item(c.picked_type));
            click(harness.rect(c.picked_type).centre());
            frame();
            ASSERT_EQ(doc.map->registers[0].type, mb_core::ValueType::I16);
            // Changing the type must leave the order alone; the rest of this case depends on it.
            ASSERT_EQ(doc.map->registers[0].order, c.order);
        }
        EXPECT_NE(order_cell().find(c.shown), std::string::npos) << order_cell();

        // One click does two things: it selects the row, which fills the detail pane, and it opens
        // the order menu.
        click(cell(0, order_x));
        frame();
        EXPECT_EQ(doc.selected, 0u);
        EXPECT_NE(detail_pane().find(std::string("order:") + c.shown), std::string::npos) << detail_pane();
        ASSERT_TRUE(harness.item("ABCD")) << "the order cell opens its menu";
        click(harness.rect("ABCD").centre());
        frame();
        EXPECT_EQ(doc.map->registers[0].order, mb_core::WordOrder::ABCD);
        EXPECT_TRUE(doc.unsaved);
        EXPECT_EQ(order_cell(), "\u2014") << "ABCD on one word is the plain order again";
        EXPECT_EQ(detail_pane().find("order:"), std::string::npos) << detail_pane();
    }
}

// Ctrl+S reaches the page while the cell's field holds the keyboard: the typed text is committed
// as Enter commits it, and saved with the map; a text the cell refuses stops the save.
TEST_F(MapEditorPage, CtrlSWhileEditingACellSavesTheTypedText) {
    // Differs from type_and_enter in its key: Ctrl+S arrives while the field still has the focus,
    // so the page itself has to commit the text before it saves.
    const auto type_then_save = [&](std::size_t row, float x, std::string_view text) {
        click(cell(row, x));
        frame();  // the field asks for the focus
        frame();  // and holds it
        harness.type_text(text);
        frame();
        harness.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
        frame();
        frame();
    };
    // Goes straight to the commit step without opening a cell, so it leaves an unsaved change and
    // no open field.
    const auto edit_unit = [&](std::string_view unit) {
        mb_ui::map_editor::apply_commit(plugin->page_ctx().sink.toast_slot(), doc, 0, mb_ui::map_editor::Column::Unit,
                                        std::string(unit), mb_core::Notation::ZeroBased);
    };
    frame();
    // The pass with the earlier edit must run first: it writes unit "C" to row 0, and the second
    // pass expects to find it there. In the second pass the typed text is the sole change, so a
    // save that looked just at the unsaved flag would write nothing.
    for (const bool earlier_edit : {true, false}) {
        SCOPED_TRACE(earlier_edit ? "with an earlier edit" : "no earlier edit");
        plugin->page_ctx().sink.toast_slot().reset();
        if (earlier_edit) edit_unit("C");
        const std::size_t row = earlier_edit ? 1 : 0;
        type_then_save(row, label_x, "Room");
        EXPECT_EQ(on_disk().registers[row].label, "Room");
        EXPECT_EQ(on_disk().registers[0].unit, "C");
        EXPECT_FALSE(doc.unsaved);
        EXPECT_FALSE(doc.pending_edit);
        ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
        EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Map saved");
    }

    // Puts a good edit beside a refused one. The refusal stops the whole save, so the file keeps
    // "C" and the new "F" waits in the page.
    edit_unit("F");
    type_then_save(1, name_x, "a b");
    EXPECT_EQ(on_disk().registers[0].unit, "C") << "saved past a refused cell";
    EXPECT_TRUE(doc.unsaved);
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Not applied");
    ASSERT_TRUE(doc.pending_edit);
    EXPECT_TRUE(doc.pending_edit->rejected);
    // The field opened with "hum" and the typed "a b" went to its end. The blank makes it two
    // words, which a name may not be.
    EXPECT_EQ(doc.pending_edit->text, "huma b") << "the typed text stays in the cell";
}

// Typed text reaches the map only when its cell loses the focus, and neither closing the window nor
// closing the tab draws the page again: the open cell's text counts as an unsaved edit, so the
// window asks first and the closed tab keeps it for the tab opened again.
TEST_F(MapEditorPage, TypedTextInAnOpenCellIsAnUnsavedEdit) {
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Map{std::string(file)}, std::nullopt);
    const mb_ui::plugin::ViewStateKey key{std::nullopt, mb_ui::proto::Map{std::string(file)}};
    // Draws through the plug-in's tab and not the page function, so the state is found by its key
    // and closing the tab has its real effect on it.
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    // The first frame is needed for the table's rectangle, which cell() reads. Enter is not
    // pressed, so the text stays in the open field when this returns.
    const auto open_cell = [&](std::string_view text) {
        harness.frame(draw);
        harness.click(cell(0, label_x), draw);
        harness.frame(draw);  // the field asks for the focus
        harness.frame(draw);  // and holds it
        harness.type_text(text);
        harness.frame(draw);
    };
    // Returns a copy, fetched again at each call. A reference would not outlive the state, which
    // the plug-in may drop when the tab closes.
    const auto held = [&] { return std::get<mb_ui::plugin::MapEditorState>(plugin->view_memory().kept(key)); };

    open_cell("");
    ASSERT_TRUE(held().pending_edit);
    EXPECT_FALSE(plugin->has_unsaved_edits()) << "a cell opened and left as it was holds no edit";
    // Nothing was typed, so the plug-in drops the state. That is the state doc was bound to in the
    // fixture, so from here on the test goes through held().
    plugin->tab_closed(tab);
    EXPECT_FALSE(plugin->view_memory().keeps(key));

    open_cell("Room");
    ASSERT_TRUE(held().pending_edit);
    ASSERT_EQ(held().pending_edit->text, "Room");
    EXPECT_FALSE(held().unsaved) << "the text is still in the field";
    EXPECT_TRUE(plugin->has_unsaved_edits()) << "closing the window now asks first";
    plugin->tab_closed(tab);
    ASSERT_TRUE(plugin->view_memory().keeps(key)) << "the closed tab keeps the typed text";
    EXPECT_TRUE(plugin->has_unsaved_edits());

    // Opened again, the cell still holds the text; the page's Ctrl+S commits it and writes it.
    harness.frame(draw);
    ASSERT_TRUE(held().pending_edit);
    EXPECT_EQ(held().pending_edit->text, "Room");
    // The reopened page commits the kept text before it saves, as it does for a cell opened in
    // this tab. Saves are settled by hand because these frames bypass frame().
    harness.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    harness.frame(draw);
    ASSERT_TRUE(PluginProbe::settle_saves(*plugin));
    harness.frame(draw);
    EXPECT_EQ(on_disk().registers[0].label, "Room");
    EXPECT_FALSE(plugin->has_unsaved_edits());
}

TEST_F(MapEditorPage, RefusedNameKeepsTheCellOpenAndSaysWhy) {
    frame();
    // The change counter, compared further down, shows that the refused text did not touch the map
    // even for a moment.
    const auto before = doc.changes;
    click(cell(1, name_x));
    // Added to "hum" this gives "huma b", which is refused for its blank. The map keeps "hum",
    // while the cell stays open on row 1, marked as rejected.
    type_and_enter("a b");
    EXPECT_EQ(doc.map->registers[1].name, "hum");
    EXPECT_EQ(doc.changes, before);
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Not applied");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, "A name is one word, e.g. temp_room");
    ASSERT_TRUE(doc.pending_edit);
    EXPECT_TRUE(doc.pending_edit->rejected);
    EXPECT_EQ(doc.pending_edit->row, 1u);
}

// A dialog drawn over the page (after it, as the shell draws its dialog layer) holds the keyboard
// though none of its fields is active: the row shortcuts leave the selected register alone until it
// closes, and work again after.
TEST_F(MapEditorPage, RowShortcutsWaitWhileADialogIsOver) {
    struct KeyCase {
        const char* name;
        tessel_ui::Mods mods;
        tessel_ui::Key key;
        int change;  // in the register count once the dialog is closed
    };
    // The order keeps a register to act on: two registers become three with Ctrl+D, two with
    // Delete and one with Backspace.
    const KeyCase cases[] = {{"Ctrl+D", tessel_ui::mods::ctrl, tessel_ui::Key::D, +1},
                             {"Delete", tessel_ui::mods::none, tessel_ui::Key::Delete, -1},
                             {"Backspace", tessel_ui::mods::none, tessel_ui::Key::Backspace, -1}};
    bool dialog = false;
    // The page is drawn before the dialog, so within a frame it cannot see a dialog that comes
    // later; it has to go by what held the keyboard before.
    const auto page_and_dialog = [&](tessel_ui::Ui& ui) {
        mb_ui::map_editor::show_map_page(ui, view, doc);
        if (dialog) tessel_ui::testing::modal_over(ui);
    };
    // Two frames come before the key so that a dialog just opened or closed has taken hold or let
    // go. It draws with its own function, hence the settling of saves here.
    const auto press = [&](const KeyCase& c) {
        harness.frame(page_and_dialog);
        harness.frame(page_and_dialog);
        harness.press_key(c.key, c.mods);
        harness.frame(page_and_dialog);
        EXPECT_TRUE(PluginProbe::settle_saves(*plugin));
    };
    frame();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An action may move or clear the selection, so each case starts again from the first row.
        doc.selected = 0;
        plugin->page_ctx().sink.toast_slot().reset();
        const std::size_t before = doc.map->registers.size();
        dialog = true;
        press(c);
        EXPECT_EQ(doc.map->registers.size(), before) << "acted behind the dialog";
        EXPECT_FALSE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
        dialog = false;
        press(c);
        // The sum is made in int because the change can be negative; adding -1 to a size_t would
        // mix signed and unsigned.
        EXPECT_EQ(doc.map->registers.size(), std::size_t(int(before) + c.change)) << "the key reaches the page again";
    }

    // Ctrl+S is the dialog's too: the edited map stays unsaved behind it.
    ASSERT_TRUE(doc.unsaved);
    dialog = true;
    // The 0 is never read: press uses the key and the modifiers, and the change in count matters
    // just to the loop above.
    press({"Ctrl+S", tessel_ui::mods::ctrl, tessel_ui::Key::S, 0});
    EXPECT_TRUE(doc.unsaved) << "saved behind the dialog";
    dialog = false;
    press({"Ctrl+S", tessel_ui::mods::ctrl, tessel_ui::Key::S, 0});
    EXPECT_FALSE(doc.unsaved);
}

TEST_F(MapEditorPage, MapFailingItsChecksSavesOnlyAfterConsent) {
    frame();
    // Gives row 1 the name of row 0. The cell accepts it, since "temp" is one word; the clash is
    // an error of the whole map, which is why it comes up at Save and not at the cell.
    mb_ui::map_editor::apply_commit(plugin->page_ctx().sink.toast_slot(), doc, 1, mb_ui::map_editor::Column::Name, "temp",
                                    mb_core::Notation::ZeroBased);
    ASSERT_TRUE(doc.unsaved);
    frame();
    click(harness.rect("Save").centre());
    EXPECT_TRUE(doc.unsaved);
    EXPECT_EQ(on_disk(), small_map()) << "saved without asking";
    // The click on Save leaves the question pending, and this frame draws it, so its button can be
    // found and clicked.
    frame();
    ASSERT_TRUE(harness.item("Save anyway"));
    click(harness.rect("Save anyway").centre());
    EXPECT_FALSE(doc.unsaved);
    EXPECT_EQ(on_disk().registers[1].name, "temp");
}

// Save looks at the file itself: a version changed or removed outside since the working copy was
// taken (a git pull) is replaced only after the user agrees, though no rescan has seen the change.
TEST_F(MapEditorPage, SaveAsksWhenTheFileOnDiskIsNoLongerTheOneOpened) {
    const auto path = mb_ui_test::PluginProbe::store(*plugin).maps_dir / file;
    auto newer = small_map();
    newer.title = "Bench 2";
    // The frame after the commit draws Save as enabled before it is clicked, and the one after the
    // click draws the question, if there is one.
    const auto edit = [&](mb_ui::map_editor::Column column, std::string_view text) {
        mb_ui::map_editor::apply_commit(plugin->page_ctx().sink.toast_slot(), doc, 0, column, std::string(text),
                                        mb_core::Notation::ZeroBased);
        frame();
        click(harness.rect("Save").centre());
        frame();
    };
    struct Case {
        const char* name;
        // Tells apart two origins of the page's base: the file as it was opened, and the map the
        // page wrote itself.
        bool saved_before;  // the page saved once already, so its base is the map it wrote
        std::function<void()> outside;
        bool asks;
    };
    for (const Case& c : {Case{"changed outside", false, [&] { hvx_test::write_text(path, *newer.to_json()); }, true},
                          Case{"removed outside", false, [&] { std::filesystem::remove(path); }, true},
                          Case{"untouched after a save", true, [] {}, false}}) {
        SCOPED_TRACE(c.name);
        // The case before may have replaced or removed the file, so each one writes it again,
        // rescans and starts with a fresh page state.
        hvx_test::write_text(path, *small_map().to_json());
        mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
        doc = mb_ui::plugin::MapEditorState{.file = std::string(file)};
        frame();
        if (c.saved_before) {
            // A trap for a check that compares the working copy with the file: ÷1 comes back from
            // the file in another form, so the two differ though nobody touched the file. The save
            // that follows must not ask.
            edit(mb_ui::map_editor::Column::Scale, "\u00F71");  // written as no scale, read back as ×1
            ASSERT_FALSE(doc.unsaved);
        }
        c.outside();
        edit(mb_ui::map_editor::Column::Unit, "C");
        // One flag gives both expectations: where the page asks, the map must still be unsaved,
        // and where it does not, the save is already done.
        EXPECT_EQ(harness.item("Save anyway").has_value(), c.asks);
        EXPECT_EQ(doc.unsaved, c.asks);
        if (c.asks) {
            // In the removed case there is no file to read until the answer, and on_disk() needs
            // one.
            if (std::filesystem::exists(path)) {
                EXPECT_EQ(on_disk().title, "Bench 2") << "replaced before the answer";
            }
            click(harness.rect("Save anyway").centre());
            EXPECT_FALSE(doc.unsaved);
        }
        // Holds for the three cases, with or without a question: the page's own map ends up on
        // disk, its title included, and the outside change is gone.
        EXPECT_EQ(on_disk().registers[0].unit, "C");
        EXPECT_EQ(on_disk().title, "Bench") << "the working copy is what gets saved";
    }
}

TEST_F(MapEditorPage, RevertAndANewerFileOnDisk) {
    frame();
    // Makes the page unsaved before the file changes. Without an edit the next frame would simply
    // follow the newer file and there would be nothing to revert.
    mb_ui::map_editor::apply_commit(plugin->page_ctx().sink.toast_slot(), doc, 0, mb_ui::map_editor::Column::Unit, "C",
                                    mb_core::Notation::ZeroBased);
    // The file changes on disk and the folder is read again: unsaved edits are kept.
    auto newer = small_map();
    newer.title = "Bench 2";
    hvx_test::write_text(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file, *newer.to_json());
    mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
    frame();
    EXPECT_EQ(doc.map->title, "Bench");
    EXPECT_EQ(doc.map->registers[0].unit, "C");
    click(harness.rect("Revert").centre());
    EXPECT_FALSE(doc.unsaved);
    // With nothing unsaved left, the page's next frame picks up the version the store read during
    // the rescan. The unit goes too, since it was an edit to the older map.
    frame();
    EXPECT_EQ(doc.map->title, "Bench 2") << "after Revert the page takes the newer file";
    EXPECT_TRUE(doc.map->registers[0].unit.empty());
}

// A newer file replaces a map without unsaved edits: a cell left open and the selection name rows
// of the old map, so neither carries over to the registers now in those rows.
TEST_F(MapEditorPage, ANewerFileClosesTheOpenCellAndTheSelection) {
    frame();
    // Selects row 1 and opens its label at once, so both the open cell and the selection point at
    // "hum" when the rows shift.
    click(cell(1, label_x));
    frame();
    frame();
    harness.type_text("Outside");
    frame();
    ASSERT_TRUE(doc.pending_edit);
    ASSERT_EQ(doc.selected, 1u);
    // Text in an open field does not set this flag, and so the page is still free to follow the
    // file.
    ASSERT_FALSE(doc.unsaved) << "the typed text is not committed yet";

    auto newer = small_map();
    mb_core::Register flow;
    flow.address = 5;
    flow.name = "flow";
    newer.registers.insert(newer.registers.begin(), flow);  // "temp" is row 1 now
    hvx_test::write_text(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file, *newer.to_json());
    mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
    frame();
    ASSERT_TRUE(doc.map == newer) << "a map without unsaved edits follows the file";
    EXPECT_FALSE(doc.pending_edit);
    EXPECT_FALSE(doc.selected);
    // If the old field were still alive, Enter would commit "Outside" to row 1, which is "temp" by
    // now and not the register the text was typed for.
    harness.press_key(tessel_ui::Key::Enter);
    frame();
    frame();
    EXPECT_EQ(doc.map->registers[1].label, "") << "the old row's text landed on another register";
    EXPECT_FALSE(doc.unsaved);
}

TEST_F(MapEditorPage, DiffViewComparesWithTheSavedFile) {
    frame();
    // The view is switched directly in the state, without going through a button. The scratch
    // folder has no commit, so the saved file is what an edit is compared with.
    doc.page = mb_ui::plugin::MapPage::Differences;
    frame();
    EXPECT_FALSE(harness.item("map-diff-title")) << "no edits and no commit: nothing to list";
    mb_ui::map_editor::apply_commit(plugin->page_ctx().sink.toast_slot(), doc, 0, mb_ui::map_editor::Column::Offset, "-40",
                                    mb_core::Notation::ZeroBased);
    frame();
    const auto& memory = mb_ui::map_editor::memory_of(doc);
    const auto* lines = std::get_if<std::vector<mb_ui::map_editor::DiffLine>>(&memory.diff.value);
    ASSERT_TRUE(lines);
    // The typed "-40" is stored as a number and shown as -40.0; an offset that was not set shows
    // as a dash.
    EXPECT_EQ(*lines, (std::vector<mb_ui::map_editor::DiffLine>{{"temp.offset: \u2014", '-'}, {"temp.offset: -40.0", '+'}}));
    EXPECT_TRUE(harness.item("map-diff-title"));
}

TEST_F(MapEditorPage, UsedByLinesAreMadeOncePerChangeOfTheirConnections) {
    mb_engine::ConnectionProfile c;
    c.id = "bench-line";
    c.name = "Bench line";
    // The file name is what ties the device to this page, and the last value is the unit number
    // that the panel shows.
    c.devices.push_back(mb_engine::DeviceProfile{"bench", std::string(file), 1000, true, 3});
    PluginProbe::store(*plugin).connections.push_back(c);
    // builds() counts how often the lines were made. The reference is kept over all the frames, so
    // the page's memory has to stay in place meanwhile.
    const auto& used_by = mb_ui::map_editor::memory_of(doc).used_by;
    // Whether some line of the panel beside the table reads `line` (spaces left out).
    const auto shown = [&](std::string_view line) {
        const float left = harness.rect("map-table").max.x;
        // Bands shorter than the line pitch, so that one holds the first corners of one line's glyphs.
        for (float y = 0; y < 720; y += 12)
            if (harness.text_in(tessel_ui::Rect({left, y}, {10000, y + 14})).find(line) != std::string::npos) return true;
        return false;
    };
    for (int i = 0; i < 5; ++i) frame();
    // Five frames, one build: the lines are made again just when something they show has changed.
    EXPECT_EQ(used_by.builds(), 1u) << "not every frame";
    EXPECT_TRUE(shown("Benchline\u00B7unit3"));

    auto& saved = PluginProbe::store(*plugin).connections.back();
    saved.site = "Hall 2";  // nothing a line says
    // This device uses another map file, so it adds no line here; neither it nor the site may
    // cause a build.
    saved.devices.push_back(mb_engine::DeviceProfile{"other", "other.json", 1000, true, 4});
    frame();
    EXPECT_EQ(used_by.builds(), 1u);
    // The name is part of the line, so this makes the second build. The unit change below makes
    // the third and removing the connection the fourth, which gives the 4 at the end.
    saved.name = "Line 2";
    frame();
    frame();
    EXPECT_EQ(used_by.builds(), 2u);
    EXPECT_TRUE(shown("Line2\u00B7unit3"));
    saved.devices[0].unit = 5;
    frame();
    EXPECT_TRUE(shown("Line2\u00B7unit5"));
    // Ends the life of the element that saved refers to, so that reference must not be used below.
    PluginProbe::store(*plugin).connections.pop_back();
    frame();
    EXPECT_EQ(used_by.builds(), 4u);
    EXPECT_FALSE(shown("Line2")) << "the connection went";
    EXPECT_TRUE(shown("0devices"));
}

TEST_F(MapEditorPage, TheTabShowsThePageAndAMissingFileSaysSo) {
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Map{std::string(file)}, std::nullopt);
    harness.frame([&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); });
    EXPECT_TRUE(harness.item("Save"));
    EXPECT_TRUE(harness.item("map-table"));
    std::filesystem::remove(mb_ui_test::PluginProbe::store(*plugin).maps_dir / file);
    // The store still holds the map after the file is removed; the rescan is what makes the tab
    // see it as missing.
    mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
    harness.frame([&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); });
    EXPECT_FALSE(harness.item("Save"));
}

TEST_F(MapEditorPage, SaveWritesOnlyPlainNamesInTheMapsFolder) {
    // Two names with a path, the parent folder itself, a wrong extension, and a zero byte inside.
    // The last needs its length of 8 given, as the literal alone would end at the zero byte and
    // become "a".
    for (const std::string& name : std::vector<std::string>{"../outside.json", "sub/x.json", "..", "notes.txt", std::string("a\0b.json", 8)}) {
        const auto saved = mb_ui::store::save_map_file(PluginProbe::store(*plugin), name, small_map());
        EXPECT_FALSE(saved) << name;
        // A refused name must leave no entry in the store either, or the map would be listed
        // without a file behind it.
        EXPECT_FALSE(PluginProbe::store(*plugin).maps.contains(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(PluginProbe::store(*plugin).maps_dir.parent_path() / "outside.json"));
    // The counterpart to the refusals: a plain name is accepted although no such file existed
    // before.
    EXPECT_TRUE(mb_ui::store::save_map_file(PluginProbe::store(*plugin), "other.mbmap.json", small_map()));
}

// With the engine running: a saved map reaches the units that poll it, with no restart.
TEST(MapPageEndToEnd, SavedMapReachesTheConnectionsUsingIt) {
    hvx_test::TempDir dir;
    // Unlike the fixture's offline plug-in, this one has a running engine, so its state changes on
    // its own between frames and has to be waited for.
    mb_ui::plugin::ModbusPlugin plugin(mb_ui_test::folders_in(dir));
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    mb_ui_test::Wakes wakes;
    // Connects the engine's repaint requests to the object the test waits on, so this must come
    // before the first wait.
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    const std::string cold_room = "cold-room-controller.mbmap.json";
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Map{cold_room}, std::nullopt);
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); });
    };
    // Takes the label of the first unit that uses this map and already has it loaded. It returns a
    // copied string, so nothing of the engine's state is used outside read_state.
    const auto unit_label = [&] {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([&](const mb_engine::shared::EngineState& s) -> std::optional<std::string> {
            for (const auto& c : s.connections)
                for (const auto& u : c.units)
                    if (u.map_file == cold_room && u.map && !u.map->registers.empty()) return u.map->registers[0].label;
            return std::nullopt;
        });
    };
    // Each try runs a tick and a frame, so the plug-in keeps working while the test waits for the
    // engine to load the map.
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return unit_label().has_value();
    })) << "a seeded connection polls the cold-room map";
    // Guards the final wait: if the map already had this label, that wait would succeed without
    // any save.
    ASSERT_NE(unit_label(), "Room probe");

    // The frames above opened the tab, so the plug-in already keeps a state under this key.
    // Editing through it is editing the page being shown.
    auto& doc = std::get<mb_ui::plugin::MapEditorState>(plugin.view_memory().kept({std::nullopt, mb_ui::proto::Map{cold_room}}));
    ASSERT_TRUE(doc.map);
    mb_ui::map_editor::apply_commit(plugin.page_ctx().sink.toast_slot(), doc, 0, mb_ui::map_editor::Column::Label, "Room probe",
                                    mb_core::Notation::ZeroBased);
    harness.press_key(tessel_ui::Key::S, tessel_ui::mods::ctrl);
    frame();
    // This local frame() does not settle saves as the fixture's does, so it is done here before
    // the flag is read.
    ASSERT_TRUE(PluginProbe::settle_saves(plugin));
    EXPECT_FALSE(doc.unsaved);
    EXPECT_TRUE(wakes.until([&] {
        frame();
        return unit_label() == "Room probe";
    })) << unit_label().value_or("(none)");
    // wakes, harness and f are declared after the plug-in and so destroyed before it. Shutting
    // down here happens while they all still exist.
    plugin.shutdown();
}

TEST_F(MapEditorPage, RescanListsEveryJsonEntryInNameOrder) {
    const auto maps = mb_ui_test::PluginProbe::store(*plugin).maps_dir;
    // Empties the folder first, including the map from SetUp, so the expected list holds nothing
    // but the entries made below.
    for (const auto& entry : std::filesystem::directory_iterator(maps)) std::filesystem::remove_all(entry.path());
    // Written before "a", so the names can come out sorted only if the store orders them itself.
    hvx_test::write_text(maps / "b.mbmap.json", *small_map().to_json());
    hvx_test::write_text(maps / "a.mbmap.json", *small_map().to_json());
    hvx_test::write_text(maps / "readme.txt", "maps");
    hvx_test::write_text(maps / "settings copy.json", "[\"not a map\"]");
    // The extension alone decides what is listed: this folder and the JSON that is no map get
    // entries holding an error text, while readme.txt is left out.
    std::filesystem::create_directory(maps / "old.json");
    mb_ui::store::rescan_maps(PluginProbe::store(*plugin));
    std::vector<std::string> names;
    for (const auto& [name, entry] : mb_ui_test::PluginProbe::store(*plugin).maps) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.mbmap.json", "b.mbmap.json", "old.json", "settings copy.json"}));
    EXPECT_TRUE(std::holds_alternative<std::string>(mb_ui_test::PluginProbe::store(*plugin).maps.at("old.json"))) << "a folder is an error entry";
    EXPECT_TRUE(std::holds_alternative<std::string>(mb_ui_test::PluginProbe::store(*plugin).maps.at("settings copy.json")));
}

TEST_F(MapEditorPage, NarrowHeaderDropsLabelsThenMovesCsvIntoMore) {
    // Uses a new harness for each width but the same page state, so the header's width is the one
    // thing that changes. One frame is drawn, so the layout has to fit on the first one.
    const auto header_in = [&](float width) {
        tessel_ui::testing::Harness narrow({.display = {width, 600}});
        narrow.frame([&](tessel_ui::Ui& ui) { mb_ui::map_editor::show_map_page(ui, view, doc); });
        return std::pair{narrow.rect("Save").width(), narrow.item("Import CSV").has_value()};
    };
    const auto [wide_save, wide_import] = header_in(1280);
    EXPECT_GT(wide_save, 28.5f) << "with room the buttons carry their labels";
    EXPECT_TRUE(wide_import);
    // The steps come in order: at 1280 there is room for labels, at 520 Save has shrunk to at most
    // 28.5 points while Import CSV is still in the header, and at 330 that button is gone from it.
    const auto [middle_save, middle_import] = header_in(520);
    EXPECT_LE(middle_save, 28.5f);
    EXPECT_TRUE(middle_import);
    const auto [narrow_save, narrow_import] = header_in(330);
    EXPECT_LE(narrow_save, 28.5f);
    EXPECT_FALSE(narrow_import) << "Import CSV moved into More";
}

}  // namespace
