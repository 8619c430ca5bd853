// The node menu in frames of the headless harness, on a row of the address-space tree: a secondary
// click opens it under its caption, a click on an entry queues that entry's action and closes it.
// On the bench simulator the queued actions go to the real plug-in, which adds the node to a
// subscription of the session and puts the node's NodeId on the clipboard with its notice.
#include "plugin_run.hpp"
#include "screen_text.hpp"

#include <opc_ui/address_space/row_parts.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace items = opc_ui::items;
namespace live = opc_ui::live;
namespace address_space = opc_ui::address_space;
namespace action = opc_ui::action;
namespace shared = opc_engine::engine::shared;
namespace tree = tessel_ui::chrome::tree;
using opc_core::NodeId;
using opc_ui::action::UiAction;
using Texts = std::vector<std::string>;

// The row is drawn under this id and found by it in the harness, so both sides have to use the
// same constant.
constexpr std::string_view row_id = "node-row";

// One tree row of `node` with the node menu attached, as the address-space rows attach it.
void menu_row(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const NodeId& node, const address_space::NodeSummary* facts,
              std::vector<UiAction>& actions) {
    // The row is shown first because the menu hangs on its response. The menu's content then
    // appends to actions when an entry is chosen; nothing is carried out here, so the caller
    // decides what happens with the queue.
    tree::TreeRow row;
    row.id = row_id;
    row.icon = tessel_ui::icons::tag;
    row.label = "the row";
    const tree::TreeRowResponse r = tree::show(ui, row);
    tessel_ui::popup::context_menu(ui, r.row, tessel_ui::popup::frame(ui.colours()), [&](tessel_ui::Ui& menu) {
        opc_ui::address_space::node_menu(menu, conn, node, facts, actions);
    });
}

// The lines the harness reads, top to bottom, icon glyphs and blanks left out.
Texts frame_lines(const tessel_ui::testing::Harness& h) {
    Texts out;
    // squeezed takes the blanks out, so expected lines are written without them: "Copy browse
    // path" reads "Copybrowsepath".
    for (const std::string& l : h.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) out.push_back(opc_ui_test::squeezed(l));
    return out;
}

// Leaves live and is_events at the row's own defaults; the tests below rely on those defaults
// giving an "Add to" entry.
items::SubscriptionRow data_subscription(std::string name, std::uint32_t id) {
    items::SubscriptionRow s;
    s.name = std::move(name);
    s.sub_id = opc_engine::SubId{id};
    return s;
}

// The frame closure keeps a pointer to this object and reads its members at each frame. A test can
// therefore change conn before it draws, but the object must stay where it is while a closure is
// in use.
struct MenuScreen {
    tessel_ui::testing::Harness h;
    live::ConnSnapshot conn;
    NodeId node{2, std::string("Pump.Speed")};
    address_space::NodeSummary facts;
    std::vector<UiAction> actions;

    MenuScreen() {
        conn.id = "plant";
        conn.is_connected = true;
        conn.namespaces = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"http://opcfoundation.org/UA/", "urn:plant"});
        conn.subscriptions = {data_subscription("Fast", 1), data_subscription("Slow", 3)};
        facts.label = "Speed";
        facts.node_class = opc_ui::nodes::EngineClass::Variable;
    }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) { menu_row(ui, conn, node, &facts, actions); };
    }
    void draw() { h.frame(body()); }
    // The rect comes from the last frame drawn, so the item must have been on screen before the
    // click. The extra frame afterwards lets an opened or closed menu show in what the harness
    // finds. A failed ASSERT leaves this helper, not the test that called it.
    void click(std::string_view id, int button = 0) {
        ASSERT_TRUE(h.item(id)) << id;
        h.click(h.rect(id).centre(), body(), button);
        draw();
    }
};

TEST(NodeMenuFrame, ASecondaryClickOpensTheMenuAndAnEntryQueuesItsActionAndClosesIt) {
    MenuScreen s;
    s.draw();
    EXPECT_FALSE(s.h.item("Open")) << "closed until asked";
    // Button 1 is the secondary button; the default 0 picks entries.
    s.click(row_id, 1);
    ASSERT_TRUE(s.h.item("Add to Slow")) << "the menu is open";
    EXPECT_TRUE(s.actions.empty()) << "opening it asks for nothing";
    // Caption first, then the entries in their order, each one row below the one before.
    const char* const order[] = {"Speed", "Open", "Add to Fast", "Add to Slow", "New subscription\u2026", "Add tag\u2026",
                                 "History", "Copy NodeId", "Copy as nsu=", "Copy browse path"};
    // Starts at the row's top edge and moves down with each entry found, so the strict comparison
    // proves the order of the entries as well as their presence.
    float above = s.h.rect(row_id).min.y;
    for (const char* entry : order) {
        ASSERT_TRUE(s.h.item(entry)) << entry;
        EXPECT_GT(s.h.rect(entry).min.y, above) << entry;
        above = s.h.rect(entry).min.y;
    }
    EXPECT_EQ(frame_lines(s.h).back(), "Copybrowsepath") << "what the user reads at the bottom";

    s.click("Add to Slow");
    ASSERT_EQ(s.actions.size(), 1U);
    const auto* added = std::get_if<action::AddNodeToSubscription>(&s.actions[0]);
    ASSERT_NE(added, nullptr);
    // Slow is the second subscription but has id 3, so this tells the subscription's id from its
    // position in the list.
    EXPECT_EQ(added->sub, opc_engine::SubId{3});
    EXPECT_EQ(added->conn, "plant");
    EXPECT_EQ(added->node, "ns=2;s=Pump.Speed");
    EXPECT_EQ(added->label, "Speed");
    EXPECT_FALSE(s.h.item("Add to Slow")) << "a chosen entry closes the menu";
}

TEST(NodeMenuFrame, TwoSubscriptionsOfOneNameEachTakeTheirOwnEntry) {
    MenuScreen s;
    s.conn.subscriptions = {data_subscription("Trend", 1), data_subscription("Trend", 2)};
    s.draw();
    s.click(row_id, 1);
    // The harness finds the first row of a label; the second sits one row further down.
    const tessel_ui::Rect first = s.h.rect("Add to Trend");
    const tessel_ui::Rect next = s.h.rect("New subscription\u2026");
    // "New subscription" follows the last "Add to" entry directly, so one row height above its
    // centre lies the second Trend. With rows 20 high and that centre at 110, the click goes to
    // 90.
    const ImVec2 second{first.centre().x, next.centre().y - next.height()};
    // Makes sure that the point lies below the first Trend; a click that hit the first entry would
    // test nothing about the second.
    ASSERT_GT(second.y, first.max.y);
    s.h.click(second, s.body());
    s.draw();
    ASSERT_EQ(s.actions.size(), 1U);
    const auto* added = std::get_if<action::AddNodeToSubscription>(&s.actions[0]);
    ASSERT_NE(added, nullptr);
    // Equal labels must not merge the two entries: the lower one has to carry id 2, not the 1 of
    // the entry above it.
    EXPECT_EQ(added->sub, opc_engine::SubId{2});
}

// The bench simulator's chlorine residual, browsed into the cache as the tree expands down to it.
struct BenchNodeMenu : ::testing::Test {
    opc_ui_test::PluginRun run;
    const NodeId plant{2, std::string("Plant")};
    const NodeId dosing{2, std::string("Dosing")};
    const NodeId chlorine{2, std::string("Dosing.ChlorineResidual")};
    // Collects what the menu row drawn by this fixture asks for. The plug-in does not see it until
    // choose hands it over.
    std::vector<UiAction> actions;

    void SetUp() override {
        run.build(run.options());
        ASSERT_TRUE(run.bench_connected());
        // Each request opens one level: the connection, then Plant, then Dosing, whose children
        // include the chlorine residual.
        opc_ui_test::PluginProbe::queue(*run.plugin, action::BrowseConnection{"uasim"});
        opc_ui_test::PluginProbe::queue(*run.plugin, action::ToggleBrowseNode{plant, "uasim"});
        opc_ui_test::PluginProbe::queue(*run.plugin, action::ToggleBrowseNode{dosing, "uasim"});
        // Browsing takes a number of frames, so the condition is polled. Waiting for the path, not
        // just for the node, matters because the browse path copy would otherwise give the NodeId
        // text.
        ASSERT_TRUE(run.frames_until([&] {
            const address_space::NodeSummary* f = facts();
            return f && f->path && run.subscription_named("uasim", "Intake overview");
        })) << "the chlorine residual is browsed with its place, the presets are listed";
        // Drops what connecting and browsing asked of the host, so that later toasts come from the
        // tests' own steps.
        run.host.requests.clear();
    }
    void TearDown() override { run.plugin->shutdown(); }

    // Looked up anew on each call, since the plug-in's snapshot may change between frames. It
    // dereferences the row unchecked and so relies on SetUp having seen the connection.
    const live::ConnSnapshot& conn() { return *opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim"); }
    // Null while the connection has no row, has no index yet, or has not browsed the node. SetUp
    // polls this from the start, so all three have to be harmless.
    const address_space::NodeSummary* facts() {
        const live::ConnSnapshot* row = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim");
        if (!row || !row->node_index) return nullptr;
        const auto found = row->node_index->nodes.find(chlorine);
        return found == row->node_index->nodes.end() ? nullptr : &found->second;
    }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) { menu_row(ui, conn(), chlorine, facts(), actions); };
    }
    // Opens the menu on the row, clicks `entry` and hands what it queued to the plug-in.
    void choose(std::string_view entry) {
        // The row must be drawn once before its rect can be clicked, and once more after the
        // secondary click before the entries can be found.
        run.harness.frame(body());
        run.harness.click(run.harness.rect(row_id).centre(), body(), 1);
        run.harness.frame(body());
        ASSERT_TRUE(run.harness.item(entry)) << entry;
        run.harness.click(run.harness.rect(entry).centre(), body());
        // Guards the access to actions[0] and shows that one click queues exactly one action.
        ASSERT_EQ(actions.size(), 1U) << entry;
        opc_ui_test::PluginProbe::queue(*run.plugin, std::move(actions[0]));
        // Moving out of the element leaves it in the vector; without the clear, the next choose
        // would count two actions.
        actions.clear();
        // Gives the plug-in a turn to take the queued action before the caller looks at the toasts
        // or the clipboard.
        run.tick();
    }
    // Returns copies, so the result stays usable after host.requests is cleared; requests of other
    // kinds are passed over.
    std::vector<halvex::request::ShowToast> toasts() const {
        std::vector<halvex::request::ShowToast> out;
        for (const auto& r : run.host.requests)
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(*t);
        return out;
    }
};

TEST_F(BenchNodeMenu, AddToASubscriptionMonitorsTheNode) {
    opc_ui_test::PluginProbe::queue(*run.plugin, action::CreateSubscription{250, -1, "uasim", "Dosing", {}});
    // The subscription needs a row in the snapshot before its id can be read and before the menu
    // can list it.
    ASSERT_TRUE(run.frames_until([&] { return run.subscription_named("uasim", "Dosing"); }));
    const opc_engine::SubId made = run.subscription_named("uasim", "Dosing")->sub_id;
    const std::string label = facts()->label;
    // The test checks the first toast, so any notice about creating the subscription has to be
    // gone before the entry is chosen.
    run.host.requests.clear();
    choose("Add to Dosing");
    // Looks at the engine's shared state and not at the snapshot, so the test proves that the node
    // reached the subscription itself. A subscription not found there yet counts as not monitored,
    // and the poll goes on.
    const auto monitored = [&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            const auto* sub = s.connection(opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim")->conn)->subs.subscription(made);
            return sub && std::ranges::find(sub->items, chlorine, &shared::ItemState::node) != sub->items.end();
        });
    };
    EXPECT_TRUE(run.frames_until(monitored)) << "the engine monitors the node in that subscription";
    const auto shown = toasts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().title, label + " added to Dosing");
}

TEST_F(BenchNodeMenu, EachCopyPutsItsNotationOnTheClipboardWithItsNotice) {
    struct Case {
        const char* entry;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"Copy NodeId", "NodeId copied", "ns=2;s=Dosing.ChlorineResidual"},
        {"Copy as nsu=", "NodeId (Namespace URI) copied", "nsu=urn:halvex:sim:water-plant;s=Dosing.ChlorineResidual"},
        {"Copy browse path", "Browse path copied", "/Objects/2:Plant/2:Dosing/2:ChlorineResidual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared for each case, as the exact count of one toast below would otherwise include the
        // previous copy's notice.
        run.host.requests.clear();
        choose(c.entry);
        const auto shown = toasts();
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_EQ(shown[0].title, c.title);
        // The notice's body and the clipboard must hold the same text, so the user sees exactly
        // what was copied.
        EXPECT_EQ(shown[0].body, c.text);
        EXPECT_EQ(shown[0].icon, tessel_ui::icons::copy);
        EXPECT_STREQ(ImGui::GetClipboardText(), c.text);
    }
}

}  // namespace
