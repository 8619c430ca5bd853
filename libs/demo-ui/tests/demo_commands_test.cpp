/*
 * Sends command strings to the demo protocol and compares the requests it leaves in the context. A
 * command is either a verb with an argument after a colon, such as "retry:pal", or the whole
 * command of an action, which is answered with a toast. Deleting also changes the demo's own
 * lists, so those tests read the connections, actions, problems and recordings afterwards.
 */
#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace halvex;
using demo::DemoProtocol;
using halvex_test::CtxFixture;
namespace icons = tessel_ui::icons;

request::ShowToast toast(std::string title, std::string body, Glyph icon) {
    return {std::move(title), std::move(body), std::string(icon), Tone::None};
}

// The request is a variant, so the toast is fetched as a pointer, which is null for another
// alternative. The ASSERT then leaves this helper before the pointer is used, but it does not end
// the calling test, which goes on with its next step.
void expect_toast(const PluginRequest& r, const request::ShowToast& want, std::string_view name) {
    const auto* got = std::get_if<request::ShowToast>(&r);
    ASSERT_NE(got, nullptr) << name;
    EXPECT_EQ(got->title, want.title) << name;
    EXPECT_EQ(got->body, want.body) << name;
    EXPECT_EQ(got->icon, want.icon) << name;
    EXPECT_EQ(got->kind, want.kind) << name;
}

TEST(DemoCommands, AnswerEachCommandWithItsToast) {
    const std::string mb = "Demo protocol: the real one comes with crates/mb-ui";
    const std::string ua = "Demo protocol: the real one comes with crates/opc-ui";
    const std::string mq = "Demo protocol: the real one comes with crates/mqtt-ui";
    struct Case {
        const char* name;
        ProtocolKind kind;
        const char* command;
        request::ShowToast toast;
    };
    // The body text follows the demo's kind, not the command. Where nothing matches, the text sent
    // stands in for the title: "ports" is titled "Scan for serial ports" for Modbus, but plain
    // "ports" for Mqtt. In the same way "retry:" has an empty id, which leaves ": still refused".
    const Case cases[] = {
        {"review", ProtocolKind::OpcUa, "review:gw2", toast("Review the server certificate", ua, icons::info)},
        {"review without a colon is an action", ProtocolKind::OpcUa, "review", toast("review", ua, icons::info)},
        {"recording", ProtocolKind::OpcUa, "recording:ua-r2",
         toast("lab-recipe-2610081120", "6 min · 8,640 values · 2,904 messages", icons::circle_dot)},
        {"recording of the kind", ProtocolKind::Modbus, "recording:mbr2",
         toast("linea-20261010-134003", "3 h 12 min · 23,020 reads · 7 errors", icons::circle_dot)},
        {"retry", ProtocolKind::OpcUa, "retry:pal",
         toast("Palletizer: still refused", "Demo protocol: nothing answers at that address", icons::alert_circle)},
        {"retry names a connection of any kind", ProtocolKind::Modbus, "retry:uasim",
         toast("OPC UA simulator: still refused", "Demo protocol: nothing answers at that address", icons::alert_circle)},
        {"retry of an unknown id", ProtocolKind::Modbus, "retry:",
         toast(": still refused", "Demo protocol: nothing answers at that address", icons::alert_circle)},
        {"an action's command", ProtocolKind::Modbus, "ports", toast("Scan for serial ports", mb, icons::info)},
        {"an action's command with a colon", ProtocolKind::Modbus, "scan:bench",
         toast("Scan unit IDs on Bench RS-485", mb, icons::info)},
        {"discovery", ProtocolKind::OpcUa, "discover", toast("Discover OPC UA servers (GetEndpoints)", ua, icons::info)},
        {"an unknown verb is looked up whole", ProtocolKind::Mqtt, "publish:broker", toast("Publish to Plant broker…", mq, icons::info)},
        {"another kind's action", ProtocolKind::Mqtt, "ports", toast("ports", mq, icons::info)},
        {"an unknown command", ProtocolKind::OpcUa, "connect:wtp", toast("connect:wtp", ua, icons::info)},
        {"a method call", ProtocolKind::OpcUa, "call:wtp:Intake.P101.Start", toast("Pump P-101 · Start", ua, icons::info)},
    };
    for (const auto& c : cases) {
        DemoProtocol demo(c.kind, 0);
        CtxFixture f;
        demo.run_command(f.ctx, c.command);
        ASSERT_EQ(f.requests.size(), 1u) << c.name;
        expect_toast(f.requests[0], c.toast, c.name);
    }
}

TEST(DemoCommands, ARecordingNoOneHasAsksForNothing) {
    // Unlike a retry, which answers even for an unknown id, a recording without a match stays
    // silent. The last id shows that capitals are not folded: ids such as "mbr2" are written in
    // small letters.
    for (auto command : {"recording:mq-r1", "recording:", "recording:MBR1"}) {
        DemoProtocol demo(ProtocolKind::Modbus, 0);
        CtxFixture f;
        demo.run_command(f.ctx, command);
        EXPECT_TRUE(f.requests.empty()) << command;
    }
}

TEST(DemoCommands, DeleteRemovesTheConnectionForTheRunAndItsEntries) {
    DemoProtocol demo(ProtocolKind::Modbus, 0);
    CtxFixture f;
    demo.run_command(f.ctx, "delete:linea");
    // The order counts: the request to close the tabs comes before the toast that reports the
    // deletion.
    ASSERT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(std::get<request::CloseTabsOf>(f.requests[0]).connection, "linea");
    expect_toast(f.requests[1], toast("Cold rooms, line A deleted", "Demo protocol: it comes back at the next start", icons::trash_2),
                 "delete");
    std::vector<std::string> ids;
    for (const auto& c : demo.connections()) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"bench", "mbsim", "irr", "pump"}));

    // Its devices and registers leave the action list; the kind-wide actions stay.
    const auto actions = demo.actions();
    // 18 of the 37 actions go and 19 stay: the 4 that name no connection, checked below, and 15
    // that belong to the other connections.
    EXPECT_EQ(actions.size(), 37u - 4u - 14u);
    EXPECT_TRUE(std::none_of(actions.begin(), actions.end(), [](const auto& a) { return a.connection == "linea"; }));
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [](const auto& a) { return !a.connection; }), 4);
    EXPECT_EQ(demo.problem_rows().size(), 4u);
    EXPECT_EQ(demo.recording_rows().size(), 2u);
    EXPECT_FALSE(demo.default_item("linea"));
}

TEST(DemoCommands, DeletingAnIdTheDemoDoesNotHoldReportsNothing) {
    // Nothing was removed: neither a closing of tabs nor a "deleted" toast would be true.
    for (auto command : {"delete:nobody", "delete:", "delete:wtp"}) {
        DemoProtocol demo(ProtocolKind::Modbus, 0);
        CtxFixture f;
        demo.run_command(f.ctx, command);
        EXPECT_TRUE(f.requests.empty()) << command;
        EXPECT_EQ(demo.connections().size(), 5u) << command;
    }
    // Here one demo takes both commands, so the second meets the list the first has changed. The
    // two requests are the closing of tabs and the toast of the first.
    DemoProtocol demo(ProtocolKind::Modbus, 0);
    CtxFixture f;
    demo.run_command(f.ctx, "delete:pump");
    demo.run_command(f.ctx, "delete:pump");
    EXPECT_EQ(f.requests.size(), 2u) << "the second delete finds nothing left";
}

}  // namespace
