/*
 * Tests the demo's connection dialog at two levels. The step tests hand made-up presses to
 * apply_presses with a list of their own and check the returned dialog, the list and the requests.
 * The frame tests draw the dialog of a whole demo protocol in the headless harness, click and
 * type, and check the same results from outside. An open dialog is an optional value holding a
 * name, an address and the id being edited; an empty optional means closed, and no id means that a
 * connection is being added.
 */
#include "demo_test_connections.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/dialog.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvex;
using demo::DemoDialog;
using demo::DialogPresses;
using demo_test::connection;
using halvex_test::CtxFixture;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;

// A demo whose list is made by the test, driven through the dialog's own steps.
struct Target {
    ProtocolKind kind = ProtocolKind::Modbus;
    std::vector<demo::fixture::DemoConnection> connections;
    // Counts the additions made so far and is changed by the step itself. It gives the next id its
    // number and picks the colour, so it must not follow the list's size, which shrinks on a
    // delete.
    std::uint64_t added = 0;
    std::vector<PluginRequest> requests;

    // Gives back the dialog while it stays open and nothing once a press has closed it. The list,
    // the counter and the requests are changed in place, so calls in a row build on each other.
    std::optional<DemoDialog> apply(const DialogPresses& presses, DemoDialog dialog) {
        return demo::apply_presses(presses, std::move(dialog), demo::DialogTarget{kind, connections, added}, requests);
    }
    // The protocol has to be the target's own kind: a different one is taken as a switch of
    // protocol and wins over the primary button.
    DialogPresses primary() const { return {.protocol = kind, .primary = true}; }
};

TEST(DemoDialogSteps, AddingNumbersIdsColoursAndTrimsNameAndAddress) {
    Target t;
    // The three additions below share one name and one address and all succeed: neither has to be
    // unique, only the id differs. The list ends with 1 + 3 = 4 connections.
    t.connections = {connection("bench", LinkState::Connected)};
    const std::vector<std::pair<std::string, std::string>> expected{
        {"mb-new1", "#3574F0"}, {"mb-new2", "#C9912C"}, {"mb-new3", "#B4448F"}};
    for (const auto& [id, colour] : expected) {
        EXPECT_FALSE(t.apply(t.primary(), DemoDialog{" \t Cold rooms, line B\u3000", "  10.20.4.16:502 \n", std::nullopt}));
        const auto& added = t.connections.back();
        EXPECT_EQ(added.id, id);
        EXPECT_EQ(added.colour, colour);
        EXPECT_EQ(added.name, "Cold rooms, line B") << "Unicode white space trimmed too";
        EXPECT_EQ(added.status, "10.20.4.16:502") << "the address becomes the status line";
        EXPECT_TRUE(added.endpoints.empty());
        EXPECT_EQ(added.site, "bench");
        EXPECT_EQ(added.state, LinkState::NotConnected);
        EXPECT_FALSE(added.live_plant);
        EXPECT_FALSE(added.read_only);
        ASSERT_FALSE(t.requests.empty());
        EXPECT_EQ(std::get<request::RevealConnection>(t.requests.back()).connection, id);
    }
    EXPECT_EQ(t.added, 3u);
    EXPECT_EQ(t.connections.size(), 4u);
}

TEST(DemoDialogSteps, IdsAreNeverReusedAndEachKindHasItsPrefix) {
    for (const auto& [kind, first] : {std::pair{ProtocolKind::Modbus, "mb-new5"}, std::pair{ProtocolKind::OpcUa, "ua-new5"},
                                      std::pair{ProtocolKind::Mqtt, "mq-new5"}}) {
        Target t;
        t.kind = kind;
        t.added = 4;  // four added before, since deleted
        // The list is empty, so a number taken from its size would be 1. The counter stands at 4
        // and gives 5 instead, and an addition works with no earlier connection to copy from.
        t.apply(t.primary(), DemoDialog{"Line C", "", std::nullopt});
        ASSERT_EQ(t.connections.size(), 1u);
        EXPECT_EQ(t.connections[0].id, first);
        EXPECT_EQ(t.connections[0].colour, "#7B61D1") << "the fifth added takes the palette's last colour";
    }
}

TEST(DemoDialogSteps, InitialsAvoidThoseOfTheSameColour) {
    Target t;
    auto same = connection("a", LinkState::Connected);
    // Nothing has been added yet, so the new connection gets #3574F0. That equals this colour only
    // if case is ignored, and the clash turns "CR" into "CO". With another colour, as in the
    // second half, equal initials may stay.
    same.colour = "#3574f0";  // the first added colour, in other case
    same.initials = "CR";
    t.connections = {same};
    t.apply(t.primary(), DemoDialog{"Cold rooms", "", std::nullopt});
    EXPECT_EQ(t.connections.back().initials, "CO") << "CR is shown in that colour already";

    Target other;
    auto elsewhere = same;
    elsewhere.colour = "#7B61D1";
    other.connections = {elsewhere};
    other.apply(other.primary(), DemoDialog{"Cold rooms", "", std::nullopt});
    EXPECT_EQ(other.connections.back().initials, "CR");
}

TEST(DemoDialogSteps, SavingRenamesOnlyAndSkipsADeletedConnection) {
    Target t;
    auto edited = connection("bench", LinkState::Connected);
    edited.status = "RTU";
    t.connections = {edited};
    EXPECT_FALSE(t.apply(t.primary(), DemoDialog{"  Bench, new name ", "edited address", "bench"}));
    EXPECT_EQ(t.connections[0].name, "Bench, new name");
    EXPECT_EQ(t.connections[0].status, "RTU") << "the address field is not applied when editing";
    ASSERT_EQ(t.requests.size(), 1u);
    EXPECT_EQ(std::get<request::RevealConnection>(t.requests[0]).connection, "bench");

    // The dialog still closes although its connection is gone. The name typed is dropped, and no
    // new connection is made from it: the counter stays at 0.
    EXPECT_FALSE(t.apply(t.primary(), DemoDialog{"Other", "", "gone"}));
    EXPECT_EQ(t.requests.size(), 1u) << "a rename of a deleted connection pushes nothing";
    EXPECT_EQ(t.connections.size(), 1u);
    EXPECT_EQ(t.added, 0u);
}

TEST(DemoDialogSteps, TheOutcomeOfEachPress) {
    struct Case {
        const char* name;
        DialogPresses presses;
        DemoDialog dialog;
        bool stays_open;
        std::size_t connections_after;
        std::size_t requests_after;
    };
    const DemoDialog typed{"Line B", "addr", std::nullopt};
    // Each case starts with one connection, so a 1 afterwards means that nothing was added. In the
    // last case the name is good and the primary button is pressed too, yet the only effect is the
    // one request for the other protocol.
    const std::vector<Case> cases{
        {"nothing_pressed_keeps_the_texts", {.protocol = ProtocolKind::Modbus}, typed, true, 1, 0},
        {"cancel_closes", {.protocol = ProtocolKind::Modbus, .cancel = true}, typed, false, 1, 0},
        {"close_closes", {.protocol = ProtocolKind::Modbus, .close = true}, typed, false, 1, 0},
        {"blank_name_closes_unchanged", {.protocol = ProtocolKind::Modbus, .primary = true}, {" \t", "addr", std::nullopt}, false, 1, 0},
        {"other_protocol_wins_over_the_primary", {.protocol = ProtocolKind::OpcUa, .primary = true}, typed, false, 1, 1},
    };
    for (const auto& k : cases) {
        Target t;
        t.connections = {connection("bench", LinkState::Connected)};
        const auto open = t.apply(k.presses, k.dialog);
        EXPECT_EQ(open.has_value(), k.stays_open) << k.name;
        if (open) {
            EXPECT_EQ(*open, k.dialog) << k.name;
        }
        EXPECT_EQ(t.connections.size(), k.connections_after) << k.name;
        EXPECT_EQ(t.requests.size(), k.requests_after) << k.name;
    }
    Target t;
    t.apply({.protocol = ProtocolKind::Mqtt}, typed);
    ASSERT_EQ(t.requests.size(), 1u);
    EXPECT_EQ(std::get<request::NewConnection>(t.requests[0]).kind, ProtocolKind::Mqtt);
}

TEST(DemoDialogSteps, OpensFilledFromTheConnectionOrEmpty) {
    auto c = connection("bench", LinkState::Connected);
    StatusSegment port;
    port.text = "/dev/ttyUSB0";
    StatusSegment adapter;
    adapter.text = "FTDI";
    // Only the first endpoint's text fills the address; the adapter's text after it is left out.
    // Without endpoints the address is empty.
    c.endpoints = {port, adapter};
    EXPECT_EQ(demo::dialog_for(&c), (DemoDialog{"Name of bench", "/dev/ttyUSB0", "bench"}));
    c.endpoints.clear();
    EXPECT_EQ(demo::dialog_for(&c), (DemoDialog{"Name of bench", "", "bench"}));
    EXPECT_EQ(demo::dialog_for(nullptr), DemoDialog{});

    demo::DemoProtocol opened(ProtocolKind::OpcUa, 0);
    CtxFixture f;
    opened.open_connection(f.ctx, std::string_view("nobody"));
    // Comparing the optional with an empty dialog also proves that one is open, since an empty
    // optional would not be equal.
    EXPECT_EQ(opened.dialog(), DemoDialog{}) << "an unknown id opens a new connection";
    opened.open_connection(f.ctx, std::string_view("hist"));
    EXPECT_EQ(opened.dialog()->editing, "hist") << "opening again replaces the dialog";
}

class DemoDialogFrames : public ::testing::Test {
protected:
    void frame() { h.frame(body); }
    // Aims at where the item was drawn last, so a frame must have shown it before. A failed ASSERT
    // ends this helper only, not the test that called it.
    void click(std::string_view id) {
        ASSERT_TRUE(h.item(id)) << id;
        h.click(h.rect(id).centre(), body);
    }
    // What the frame reads, wrapped lines joined (spaces paint nothing).
    bool shows(std::string_view text) const {
        std::string all;
        for (const auto& line : h.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800}))) all += line;
        return all.find(text) != std::string::npos;
    }

    Harness h;
    CtxFixture f;
    demo::DemoProtocol demo{ProtocolKind::OpcUa, 0};
    // Reads the other members through this, but only when a frame runs, by which time the fixture
    // is fully built.
    std::function<void(Ui&)> body = [this](Ui& ui) { demo.show_dialogs(f.ctx, ui); };
};

TEST_F(DemoDialogFrames, NothingOpenDrawsNothing) {
    frame();
    EXPECT_FALSE(h.item("Cancel"));
}

TEST_F(DemoDialogFrames, AddsAConnectionOnlyOnceANameIsTyped) {
    demo.open_in_site(f.ctx, "any site");
    frame();
    ASSERT_TRUE(demo.dialog());
    EXPECT_TRUE(shows("NewOPCUAconnection"));
    EXPECT_TRUE(shows("Demoprotocol:thefulldialog(transport,security,guard)comeswithcrates/opc-ui."));
    // The drawn button holds back the press while the name is blank. Had the press reached
    // apply_presses, the dialog would have closed, as the blank-name case of the step tests shows.
    click("Add connection");
    EXPECT_TRUE(demo.dialog()) << "no name yet: the button does nothing";
    ASSERT_TRUE(h.item("opc.tcp://scada-02.plant:4840")) << "the address field with its hint";

    // The name field is found by its hint text, just as the address field is above.
    click("Cold rooms, line B");
    h.type_text("   ");
    frame();
    EXPECT_EQ(demo.dialog()->name, "   ");
    click("Add connection");
    EXPECT_TRUE(demo.dialog()) << "white space is no name";
    EXPECT_TRUE(f.requests.empty());

    click("Cold rooms, line B");
    h.type_text("Line B ");
    frame();
    const auto before = demo.demo_connections().size();
    click("Add connection");
    EXPECT_FALSE(demo.dialog());
    ASSERT_EQ(demo.demo_connections().size(), before + 1);
    EXPECT_EQ(demo.demo_connections().back().id, "ua-new1");
    EXPECT_EQ(demo.demo_connections().back().name, "Line B");
    // Fetched after the click, because a list that grows can move its elements and leave an
    // earlier reference dangling.
    const auto& first = demo.demo_connections().front();
    EXPECT_EQ(demo.demo_connections().back().rows.size(), first.rows.size()) << "the kind's first connection is the template";
    EXPECT_EQ(demo.demo_connections().back().default_view, first.default_view);
    EXPECT_EQ(demo.connection_notices("ua-new1").front().text, "Not connected");
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<request::RevealConnection>(f.requests[0]).connection, "ua-new1");
    frame();
    EXPECT_FALSE(h.item("Add connection")) << "closed";
}

TEST_F(DemoDialogFrames, EditOpensFilledAndSaves) {
    demo.open_connection(f.ctx, std::string_view("lab"));
    frame();
    EXPECT_TRUE(shows("EditOPCUAconnection"));
    click("Save");
    EXPECT_FALSE(demo.dialog());
    // Saving without a change still asks to reveal the connection.
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<request::RevealConnection>(f.requests[0]).connection, "lab");
}

TEST_F(DemoDialogFrames, EditingOffersNoAddressFieldToDrop) {
    demo.open_connection(f.ctx, std::string_view("wtp"));
    frame();
    EXPECT_TRUE(h.item("Cold rooms, line B")) << "the name can be edited";
    // Matches the step for saving, which ignores the address: a field here would take text that is
    // then lost. The row keeps its label.
    EXPECT_FALSE(h.item("opc.tcp://scada-02.plant:4840")) << "the address cannot";
    EXPECT_TRUE(shows("Address"));
}

TEST_F(DemoDialogFrames, AnotherProtocolHandsOverToTheShell) {
    demo.open_connection(f.ctx, std::nullopt);
    frame();
    click("Cold rooms, line B");
    h.type_text("typed");
    frame();
    // The last segment of the Protocol row's control.
    const auto row = h.rect("protocol-row");
    // Aims 12 points inside the row's right edge, at half its height. The name typed before is not
    // turned into a connection: the list keeps its 6 entries and the request asks only for the new
    // kind.
    h.click({row.max.x - 12, row.centre().y}, body);
    EXPECT_FALSE(demo.dialog());
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<request::NewConnection>(f.requests[0]).kind, ProtocolKind::Mqtt);
    EXPECT_EQ(demo.demo_connections().size(), 6u);
}

TEST_F(DemoDialogFrames, CancelAndEscapeClose) {
    demo.open_connection(f.ctx, std::nullopt);
    frame();
    click("Cancel");
    EXPECT_FALSE(demo.dialog());
    demo.open_connection(f.ctx, std::nullopt);
    frame();
    frame();
    h.press_key(tessel_ui::Key::Escape);
    frame();
    frame();
    EXPECT_FALSE(demo.dialog());
    // Covers both ways of closing, as the requests were not cleared between them.
    EXPECT_TRUE(f.requests.empty());
}

}  // namespace
