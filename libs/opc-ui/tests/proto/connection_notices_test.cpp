// The notices under a connection's explorer entry, by the row's state, guard and security, and
// the problem count of an active session, over small fixture snapshots.
#include <opc_ui/proto/connection_status.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace live = opc_ui::live;
namespace proto = opc_ui::proto;
namespace icons = tessel_ui::icons;
using halvex::ConnectionNotice;
using halvex::Tone;
using live::StateTone;
using Notices = std::vector<ConnectionNotice>;

// The tests fill a snapshot by hand, without plug-in or engine, and compare the notices that
// connection_notices derives for the row "north". The row starts out signed and encrypted with no
// state set; with_row sets the state and lets a case change further fields, so a case spells out
// just what differs. Order is part of the expectation: a guard or security notice stands before
// the state, and in an active session the problem count stands before the session line, which
// closes the list.
live::ConnSnapshot notices_plant_row() {
    live::ConnSnapshot row;
    row.id = "north";
    row.name = "North Plant";
    row.endpoint_url = "opc.tcp://plc7.plant.example:4840";
    row.policy = "Basic256Sha256";
    row.mode = opc_ui::store::SecurityMode::SignAndEncrypt;
    return row;
}

// The change runs after the state is set, so it has the last word on the row. The default is an
// empty function, and calling that would throw std::bad_function_call, hence the test before the
// call.
live::Snapshot with_row(StateTone state, const std::function<void(live::ConnSnapshot&)>& change = {}) {
    live::ConnSnapshot row = notices_plant_row();
    row.state_tone = state;
    if (change) change(row);
    live::Snapshot s;
    s.connections = {row};
    return s;
}

// Builds an expected notice in the field order of ConnectionNotice, which keeps its icon as a
// string, so the glyph is converted here.
ConnectionNotice n(std::string text, std::optional<std::string> label, std::optional<std::string> command,
                   halvex::Glyph icon, Tone level) {
    return {std::move(text), std::move(label), std::move(command), std::string(icon), level};
}

// Text for failure messages, one line per notice, with "-" for a missing label or command. The
// icon is not printed, so two lists that read alike here may still differ in it.
std::string notices_text(const Notices& notices) {
    std::string out;
    for (const auto& x : notices)
        out += x.text + " | " + x.label.value_or("-") + " | " + x.command.value_or("-") + " | " +
               std::to_string(int(x.level)) + "\n";
    return out;
}

// The command carries the connection's id after the colon, so this notice fits just the row
// "north".
const ConnectionNotice review_notice = n("Review certificate", "Review", "review:north", icons::eye, Tone::Muted);
const ConnectionNotice no_security =
    n("No security: traffic is neither signed nor encrypted", std::nullopt, std::nullopt, icons::unlock, Tone::Muted);

TEST(ConnectionNotices, ByTheStateOfTheConnection) {
    struct Case {
        const char* what;
        live::Snapshot snapshot;
        Notices notices;
    };
    const auto no_mode = [](live::ConnSnapshot& r) { r.mode = opc_ui::store::SecurityMode::None; };
    // Rows that leave the mode alone are signed and encrypted and therefore expect no security
    // warning. The two failed rows show that the engine's reason replaces the general text and
    // that the general text stands in when the reason is empty.
    const Case cases[] = {
        {"untrusted: the state, then the review button", with_row(StateTone::Untrusted),
         {n("Server certificate not trusted yet", "untrusted", std::nullopt, icons::shield_alert, Tone::Warning), review_notice}},
        {"rejected: the same review button", with_row(StateTone::Rejected),
         {n("Bad_SecurityChecksFailed: the server most likely does not trust this client yet", "rejected", std::nullopt,
            icons::shield_close, Tone::Bad),
          review_notice}},
        {"login refused", with_row(StateTone::LoginRefused),
         {n("ActivateSession refused the user token", "login refused", std::nullopt, icons::user_2, Tone::Bad)}},
        {"opening the session", with_row(StateTone::Connecting),
         {n("Opening the session", "connecting", std::nullopt, icons::loader_2, Tone::Warning)}},
        {"failed with the engine's reason",
         with_row(StateTone::Failed, [](live::ConnSnapshot& r) { r.failure = "BadTimeout: the server did not answer"; }),
         {n("BadTimeout: the server did not answer", "failed", std::nullopt, icons::unplug, Tone::Bad)}},
        {"failed without a reason", with_row(StateTone::Failed),
         {n("The connection failed", "failed", std::nullopt, icons::unplug, Tone::Bad)}},
        {"an offline bench: only the start button, also without security",
         with_row(StateTone::NotConnected,
                  [](live::ConnSnapshot& r) {
                      // An offline row without security would get the warning and "Not connected",
                      // as the next case shows; the bench flag replaces both with the start
                      // button.
                      r.is_bench = true;
                      r.mode = opc_ui::store::SecurityMode::None;
                  }),
         {n("Start the simulator and connect to it", "Start", "connect:north", icons::play, Tone::Muted)}},
        {"offline without security: the warning first", with_row(StateTone::NotConnected, no_mode),
         {no_security, n("Not connected", "offline", std::nullopt, icons::minus, Tone::Muted)}},
        {"offline and encrypted", with_row(StateTone::NotConnected),
         {n("Not connected", "offline", std::nullopt, icons::minus, Tone::Muted)}},
        {"active live plant without security: the guard instead of the warning",
         with_row(StateTone::Connected,
                  [](live::ConnSnapshot& r) {
                      // With both set, the guard's notice takes the first place and the missing
                      // security is told by the session line alone.
                      r.mode = opc_ui::store::SecurityMode::None;
                      r.guard = live::Guard::LivePlant;
                  }),
         {n("Live plant: writes and calls ask for the node name", std::nullopt, std::nullopt, icons::lock, Tone::Muted),
          n("Session active · No security", std::nullopt, std::nullopt, icons::minus, Tone::Lit)}},
        {"active read-only, signed and encrypted",
         with_row(StateTone::Connected, [](live::ConnSnapshot& r) { r.guard = live::Guard::ReadOnly; }),
         {n("Read-only: writes and method calls are hidden", std::nullopt, std::nullopt, icons::eye, Tone::Muted),
          n("Session active · Basic256Sha256 · Sign & Encrypt", std::nullopt, std::nullopt, icons::minus, Tone::Lit)}},
        {"active without guard or security", with_row(StateTone::Connected, no_mode),
         {no_security, n("Session active · No security", std::nullopt, std::nullopt, icons::minus, Tone::Lit)}},
        {"the bench serving, signed only",
         with_row(StateTone::Connected,
                  [](live::ConnSnapshot& r) {
                      // The bench says "Serving" where another connection says "Session active",
                      // and has a tone of its own. The mode Sign is written without "& Encrypt".
                      r.is_bench = true;
                      r.mode = opc_ui::store::SecurityMode::Sign;
                  }),
         {n("Serving · Basic256Sha256 · Sign", std::nullopt, std::nullopt, icons::minus, Tone::LitOther)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Notices got = proto::connection_notices(c.snapshot, "north");
        // The comparison covers icon and tone as well as the texts.
        EXPECT_EQ(got, c.notices) << notices_text(got);
    }
}

TEST(ConnectionNotices, NoneForAnUnknownConnection) {
    // The same snapshot gives "north" two notices, so the empty list shows that the row is looked
    // up by its id.
    EXPECT_TRUE(proto::connection_notices(with_row(StateTone::Untrusted), "south").empty());
    EXPECT_TRUE(proto::connection_notices(live::Snapshot{}, "north").empty());
}

// The connection's id goes in twice, as the notice's owner and as its target without a
// subscription. The texts are fixed, because the cases differ in owner and severity.
live::ConnNotice conn_notice(std::string conn, live::Severity severity) {
    return {"Items bad", "Tank", "2 of 5 items", conn, {conn, std::nullopt}, severity};
}

TEST(ConnectionNotices, ProblemsCountWhatAsksForAction) {
    using live::Severity;
    struct Case {
        const char* what;
        std::vector<live::ConnNotice> items;
        std::optional<std::pair<std::string, Tone>> problems;  // none: no problem notice
    };
    // In the first case the error and the warning of "north" count, while the information and the
    // error of "south" do not, which makes 2, with the tone of the error. A lone warning gives 1
    // and the warning's tone. Where nothing counts there is no notice, not a count of 0.
    const Case cases[] = {
        {"an error, a warning, an information and another connection's error",
         {conn_notice("north", Severity::Error), conn_notice("north", Severity::Warning), conn_notice("north", Severity::Information),
          conn_notice("south", Severity::Error)},
         std::pair<std::string, Tone>{"2 problems", Tone::Bad}},
        {"a single warning keeps the plural", {conn_notice("north", Severity::Warning)},
         std::pair<std::string, Tone>{"1 problems", Tone::Warning}},
        {"information alone", {conn_notice("north", Severity::Information)}, std::nullopt},
        {"only another connection's", {conn_notice("south", Severity::Error)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        live::Snapshot s = with_row(StateTone::Connected);
        // The row is encrypted and has no guard, so the session line is the one other notice and
        // the exact sizes below hold.
        s.notices = c.items;
        const Notices got = proto::connection_notices(s, "north");
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().text, "Session active · Basic256Sha256 · Sign & Encrypt") << notices_text(got);
        if (!c.problems) {
            EXPECT_EQ(got.size(), 1u) << notices_text(got);
            // Leaves before the last check, which would dereference the empty optional.
            continue;
        }
        ASSERT_EQ(got.size(), 2u) << notices_text(got);
        // The count has neither label nor command, so it offers no button.
        EXPECT_EQ(got.front(), n(c.problems->first, std::nullopt, std::nullopt, icons::alert_triangle, c.problems->second));
    }
    // Problems of a connection that is not up are not counted here: its state says it all.
    live::Snapshot offline = with_row(StateTone::Failed);
    // The row has an error of its own, yet the single notice is the one for the failed state.
    offline.notices = {conn_notice("north", Severity::Error)};
    EXPECT_EQ(proto::connection_notices(offline, "north").size(), 1u);
}

}  // namespace
