// The go-to-NodeId dialog: the node page it asks for (index form, a namespace URI resolved on the
// chosen server, the entry's sentences), the server chooser only with two servers or more, what it
// says and does with none connected, Enter and Escape, and a road on the bench simulator: a NodeId
// typed into the dialog opens the node's page.
#include "dialog_fixture.hpp"
#include "dialog_road.hpp"

#include <opc_ui/dialogs/form_dialogs.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace action = opc_ui::action;
namespace address_space = opc_ui::address_space;
using opc_ui::dialogs::GoToDialog;
using opc_ui_test::DialogFrames;

constexpr const char* no_server = "No OPC UA server is connected: connect one first.";

address_space::ConnectedChoice connected_server(std::string id, std::string name, std::vector<std::string> namespaces) {
    return {std::move(id), std::move(name), std::make_shared<const std::vector<std::string>>(std::move(namespaces))};
}

GoToDialog three_servers(std::size_t selected) {
    GoToDialog dialog;
    dialog.choices = {connected_server("mill", "Mill", {"http://opcfoundation.org/UA/", "urn:mill"}),
                      connected_server("plant", "Plant", {"http://opcfoundation.org/UA/", "urn:server", "urn:example:plant"}),
                      connected_server("dock", "Dock", {"http://opcfoundation.org/UA/"})};
    dialog.selected = selected;
    return dialog;
}

struct TargetCase {
    const char* text;
    std::size_t selected;
    std::optional<std::string> node;  // the page's NodeId text; none: refused with `message`
    std::string message{};
};

TEST(DialogGoTo, OpensTheNodeInIndexFormOnTheChosenServerOrSaysWhyNot) {
    const TargetCase cases[] = {
        {"nsu=urn:example:plant;s=Tag", 1, "ns=2;s=Tag"},
        {"i=2258", 1, "i=2258"},
        {"  ns=3;i=12 ", 0, "ns=3;i=12"},
        {"", 1, std::nullopt, "Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level."},
        {"   ", 1, std::nullopt, "Type the NodeId of the variable to read, for example ns=2;s=Storage.T301.Level."},
        {"Tank 3", 1, std::nullopt,
         "\"Tank 3\" is not a NodeId. Write it as ns=2;s=Tag, i=2258 or nsu=urn:example:plant;s=Tag."},
        {"nsu=urn:example:plant;s=Tag", 0, std::nullopt, "nsu=urn:example:plant;s=Tag does not resolve on this server: "},
        {"i=2258", 3, std::nullopt, no_server},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.text);
        GoToDialog dialog = three_servers(c.selected);
        dialog.node = c.text;
        const auto target = opc_ui::dialogs::go_to_view(dialog);
        if (!c.node) {
            ASSERT_FALSE(target);
            EXPECT_TRUE(target.error().starts_with(c.message)) << target.error();
            continue;
        }
        ASSERT_TRUE(target) << target.error();
        const auto* page = std::get_if<opc_ui::state::ViewKey::Node>(&target->view.kind);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->connection, dialog.choices[c.selected].id);
        EXPECT_EQ(page->node, *c.node);
    }
}

DialogFrames go_to_frames(GoToDialog& dialog) {
    return DialogFrames([&dialog](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>& actions) {
        return opc_ui::dialogs::show_go_to_node(dialog, ctx, actions);
    });
}

TEST(DialogGoTo, OneServerIsNamedInTheHintWithoutAChooserAndEnterOpensTheNode) {
    GoToDialog dialog;
    dialog.choices = {connected_server("plant", "Plant", {"http://opcfoundation.org/UA/"})};
    DialogFrames d = go_to_frames(dialog);
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("Read on Plant."));
    EXPECT_FALSE(d.shows("Server"));
    d.harness.type_text("i=2258");
    d.frame();
    EXPECT_EQ(dialog.node, "i=2258") << "the field has the keyboard when the dialog opens";
    d.press(tessel_ui::Key::Enter);
    EXPECT_FALSE(d.open);
    ASSERT_EQ(d.actions.size(), 1u);
    const auto& opened = std::get<action::OpenView>(d.actions[0]);
    EXPECT_EQ(opened.view, opc_ui::state::ViewKey(opc_ui::state::ViewKey::Node{"plant", "i=2258"}));
}

TEST(DialogGoTo, TheChooserShowsTheServerTheDialogOpenedOn) {
    GoToDialog dialog = three_servers(1);
    DialogFrames d = go_to_frames(dialog);
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows("Server"));
    EXPECT_TRUE(d.shows("Read on Plant."));
    const auto lines = d.lines();
    EXPECT_TRUE(std::ranges::find(lines, "Plant") != lines.end()) << "the chooser's field";
    EXPECT_TRUE(std::ranges::find(lines, "Mill") == lines.end()) << "the list stays closed";
}

// A disabled button senses the pointer only.
bool go_to_clickable(const std::optional<tessel_ui::Response>& button) {
    return button && button->sense == tessel_ui::Sense::Click;
}

TEST(DialogGoTo, WithNoServerTheButtonIsOffAndEnterTellsWhy) {
    GoToDialog dialog;
    DialogFrames d = go_to_frames(dialog);
    d.frame();
    d.frame();
    EXPECT_TRUE(d.shows(no_server));
    EXPECT_FALSE(go_to_clickable(d.harness.item("Open node")));
    d.harness.type_text("i=2258");
    d.frame();
    d.press(tessel_ui::Key::Enter);
    EXPECT_TRUE(d.open);
    EXPECT_EQ(dialog.error, no_server);
    EXPECT_TRUE(d.actions.empty());
    d.press(tessel_ui::Key::Escape);
    EXPECT_FALSE(d.open);
    EXPECT_TRUE(d.actions.empty());
}

TEST(DialogGoTo, ABadNodeIdStaysTypedWithItsReasonUntilTheNextEdit) {
    GoToDialog dialog = three_servers(1);
    dialog.node = "Tank 3";
    DialogFrames d = go_to_frames(dialog);
    d.click("Open node");
    EXPECT_TRUE(d.open);
    EXPECT_EQ(dialog.node, "Tank 3");
    ASSERT_TRUE(dialog.error);
    d.frame();
    EXPECT_TRUE(d.shows("\"Tank 3\" is not a NodeId."));
    d.click("go-to-node-id");
    d.harness.type_text("x");
    d.frame();
    EXPECT_FALSE(dialog.error);
    EXPECT_TRUE(d.shows("Read on Plant."));
}

TEST(DialogGoTo, OnTheBenchATypedNodeIdOpensItsPage) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    // The dialog takes the server's namespace table as it stands when it opens.
    ASSERT_TRUE(run.bench_namespaces_known());
    opc_ui_test::PluginProbe::queue(*run.plugin, action::OpenGoToDialog{std::nullopt});
    opc_ui_test::window_frame(run);
    const GoToDialog* dialog = opc_ui_test::pending<GoToDialog>(run);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->choices.size(), 1u);
    EXPECT_EQ(dialog->choices[0].id, "uasim");
    opc_ui_test::window_frame(run);
    opc_ui_test::type_into_dialog(run, "nsu=urn:halvex:sim:water-plant;s=Storage.T301.Level");
    opc_ui_test::press_in_dialog(run, tessel_ui::Key::Enter);
    const GoToDialog* left = opc_ui_test::pending<GoToDialog>(run);
    ASSERT_EQ(left, nullptr) << left->node << " / " << left->error.value_or("no error");
    // The page opens as a tab of the shell, with the node resolved to its index on the bench.
    const halvex::TabKey page = opc_ui::proto::tab_key(opc_ui::state::ViewKey::Node{"uasim", "ns=2;s=Storage.T301.Level"});
    EXPECT_TRUE(std::ranges::any_of(run.host.requests, [&](const halvex::PluginRequest& r) {
        const auto* open = std::get_if<halvex::OpenTab>(&r);
        return open && open->key == page;
    }));
    run.plugin->shutdown();
}

}  // namespace
