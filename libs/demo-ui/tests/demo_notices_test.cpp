/*
 * Checks which notice lines a connection gets, given its id, state, flags and the current
 * problems. A table of cases feeds one parameterised test, which compares the complete list, so
 * the number and order of lines count as much as their text. Two further tests cover an empty
 * status and the lookup by id through the demo protocol.
 */
#include "demo_test_connections.hpp"

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/views/notices.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using demo_test::connection;
namespace icons = tessel_ui::icons;

// Only the connection id and the level decide whether a problem is counted. The title is a filler
// that no notice shows.
ProblemRow problem(std::string connection_id, ProblemLevel level) {
    ProblemRow row;
    row.connection_id = std::move(connection_id);
    row.title = "A problem";
    row.level = level;
    return row;
}

// One expected line in a form that is short to write in the table, where empty braces mean no
// label or no command. The test converts it to a ConnectionNotice.
struct NoticeLine {
    std::string text;
    std::optional<std::string> label;
    std::optional<std::string> command;
    Glyph icon;
    Tone tone;
};

struct NoticeCase {
    const char* name;
    demo::fixture::DemoConnection connection;
    std::vector<ProblemRow> problems;
    std::vector<NoticeLine> expected;
};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<NoticeCase>& notice_cases() {
    // The ids "pump", "gw2" and "pal" have fixed notices whatever their state. Any other
    // connection that is down, Failed included, gets the single offline line, even with flags and
    // problems set. A live one gets the problem count, the bastion, then read-only or the live
    // plant guard, and its status last, lit differently when Serving. The count takes only
    // warnings and errors of this connection: in the singular case three problems are passed, the
    // Info one and the one of "wtp" drop out, and "1 problem" remains.
    static const std::vector<NoticeCase> cases{
        {"pump_refused_even_when_up", connection("pump", LinkState::Connected), {},
         {{"Connection refused", "refused", std::nullopt, icons::alert_circle, Tone::Bad},
          {"Retry: a first connect that fails waits for you", "Retry", "retry:pump", icons::refresh_cw, Tone::Muted}}},
        {"gw2_untrusted_when_down", connection("gw2", LinkState::NotConnected), {},
         {{"Server certificate not trusted yet", "untrusted", std::nullopt, icons::shield_alert, Tone::Warning},
          {"Review certificate", "Review", "review:gw2", icons::eye, Tone::Muted}}},
        {"pal_rejected", connection("pal", LinkState::FailedOther), {problem("pal", ProblemLevel::Error)},
         {{"ERR Bad_SecurityChecksFailed: the server most likely does not trust this client yet", "rejected",
           std::nullopt, icons::shield_close, Tone::Bad},
          {"Retry", "Retry", "retry:pal", icons::refresh_cw, Tone::Muted}}},
        {"down_says_only_not_connected", connection("lab", LinkState::NotConnected, true, true),
         {problem("lab", ProblemLevel::Error)},
         {{"Not connected", "offline", std::nullopt, icons::unplug, Tone::Muted}}},
        {"failed_is_not_live", connection("lab", LinkState::Failed), {},
         {{"Not connected", "offline", std::nullopt, icons::unplug, Tone::Muted}}},
        {"live_plain_gives_status_only", connection("lab", LinkState::Connected), {},
         {{"Status of lab", {}, {}, icons::minus, Tone::Lit}}},
        {"one_problem_singular_info_not_counted", connection("lab", LinkState::Connected),
         {problem("lab", ProblemLevel::Warning), problem("lab", ProblemLevel::Info), problem("wtp", ProblemLevel::Error)},
         {{"1 problem", {}, {}, icons::alert_triangle, Tone::Warning}, {"Status of lab", {}, {}, icons::minus, Tone::Lit}}},
        {"three_problems_plural", connection("lab", LinkState::Connected),
         {problem("lab", ProblemLevel::Error), problem("lab", ProblemLevel::Warning), problem("lab", ProblemLevel::Error)},
         {{"3 problems", {}, {}, icons::alert_triangle, Tone::Warning}, {"Status of lab", {}, {}, icons::minus, Tone::Lit}}},
        {"only_info_problems_give_no_count", connection("lab", LinkState::Connected), {problem("lab", ProblemLevel::Info)},
         {{"Status of lab", {}, {}, icons::minus, Tone::Lit}}},
        {"read_only_wins_over_live_plant", connection("hist", LinkState::Connected, true, true), {},
         {{"Read-only: writes are hidden", {}, {}, icons::eye, Tone::Muted}, {"Status of hist", {}, {}, icons::minus, Tone::Lit}}},
        {"live_plant_guard", connection("wtp", LinkState::Connected, true, false), {},
         {{"Live plant: writes ask for the name", {}, {}, icons::lock, Tone::Muted},
          {"Status of wtp", {}, {}, icons::minus, Tone::Lit}}},
        {"bastion_then_guard", connection("linea", LinkState::Connected, true, false), {problem("linea", ProblemLevel::Warning)},
         {{"1 problem", {}, {}, icons::alert_triangle, Tone::Warning},
          {"Through the SSH bastion " + std::string(demo::fixture::hosts::bastion), {}, {}, icons::network, Tone::Muted},
          {"Live plant: writes ask for the name", {}, {}, icons::lock, Tone::Muted},
          {"Status of linea", {}, {}, icons::minus, Tone::Lit}}},
        {"serving_simulator_has_no_security", connection("uasim", LinkState::Serving), {},
         {{"No security: traffic is neither signed nor encrypted", {}, {}, icons::unlock, Tone::Muted},
          {"Status of uasim", {}, {}, icons::minus, Tone::LitOther}}},
        {"mqtt_simulator_too", connection("mqsim", LinkState::Connected), {},
         {{"No security: traffic is neither signed nor encrypted", {}, {}, icons::unlock, Tone::Muted},
          {"Status of mqsim", {}, {}, icons::minus, Tone::Lit}}},
    };
    return cases;
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of NoticeCase.
// Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class Notices : public testing::TestWithParam<NoticeCase> {};

TEST_P(Notices, FollowTheConnectionsIdStateAndFlags) {
    const auto& c = GetParam();
    std::vector<ConnectionNotice> expected;
    for (const auto& line : c.expected)
        expected.push_back({line.text, line.label, line.command, std::string(line.icon), line.tone});
    EXPECT_EQ(demo::connection_notices(c.connection, c.problems), expected);
}

INSTANTIATE_TEST_SUITE_P(States, Notices, testing::ValuesIn(notice_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoNotices, AnEmptyStatusStillEndsTheLiveList) {
    auto c = connection("lab", LinkState::Connected);
    // Clears the status of a local copy. The status line is still added, with empty text, so a
    // live list keeps its closing line.
    c.status.clear();
    const auto notices = demo::connection_notices(c, {});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "");
    EXPECT_EQ(notices[0].icon, icons::minus);
}

TEST(DemoNotices, TheDemoAnswersNothingForAnIdItDoesNotHave) {
    demo::DemoProtocol demo(ProtocolKind::OpcUa, 0);
    // Called directly with the connection, "pump" would give its refusal notices. Here the id is
    // first looked up among those of this demo, and a miss yields an empty list rather than an
    // offline line.
    EXPECT_TRUE(demo.connection_notices("pump").empty()) << "pump is not an OPC UA connection";
    EXPECT_TRUE(demo.connection_notices("").empty());
    const auto gw2 = demo.connection_notices("gw2");
    ASSERT_EQ(gw2.size(), 2u);
    EXPECT_EQ(gw2[1].command, "review:gw2");
}

}  // namespace
