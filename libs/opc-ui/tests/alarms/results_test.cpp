// The outcome notices of alarm actions: each kind of answer with and without a subject, the names
// and codes of refusals with the hint after a stale row, and which pending actions a frame settles.
#include "live_fixture.hpp"
#include "toast_fields.hpp"

#include <opc_ui/alarms/condition_method.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
using opc_ui::live::PendingAction;
using opc_ui_test::toast_fields;

// The icons are written as UTF-8 escapes because their code points lie in Unicode's private use
// area and have no readable form outside the icon font.
const std::string warning = "\xee\x86\x93";   // U+E193
const std::string done = "\xee\x8e\x8e";      // U+E38E
const std::string refresh = "\xee\x85\x85";   // U+E145
const std::string info = "\xee\x83\xb9";      // U+E0F9

// An answer that came from the server, with its status. Status 0 is Good.
shared::Outcome called(std::uint32_t status) {
    shared::ConditionCalled c;
    c.status = status;
    return c;
}

// An action that ended without a status from the server: there is a text, and the optional value
// beside it stays empty.
shared::Outcome failed_outcome(std::string text) { return shared::Failed{{std::move(text), std::nullopt}}; }

// The kind of answer decides the title. A good status gives "Acknowledged" or "Confirmed", another
// status gives "refused", and a failure without a status gives "failed".
TEST(AlarmResults, EachAnswerGivesItsNotice) {
    struct Case {
        const char* action;
        const char* subject;
        shared::Outcome answer;
        opc_ui_test::ToastFields notice;
    };
    // Begins with a space because it is joined on after the full stop that ends the code. It is
    // expected after 0x80D0, 0x80CF and 0x809A, but not after 0x80AF or 0x8033.
    const std::string stale = " The row is refreshing; try again.";
    // The top two bits give the severity: 0x00A20000 has 00 and reads as Good, while 0x40FF0000
    // has 01, is uncertain, and counts as refused. The low 16 bits are cleared for the name, so
    // 0x809A0400 is looked up as 0x809A0000. An unknown code is named by its number: 0x80FF1234
    // becomes Bad_0x80FF0000. The last row is an answer of a kind that does not belong to an alarm
    // action; it gets a neutral notice without the subject.
    const Case cases[] = {
        {"Acknowledge", "", called(0), {"Acknowledged", "Good", done}},
        {"Acknowledge", "Tank T-301", called(0x00A2'0000), {"Acknowledged", "Tank T-301 · Good", done}},
        {"Confirm", "Tank T-301", called(0), {"Confirmed", "Tank T-301 · Good", done}},
        {"ConditionRefresh", "", called(0),
         {"ConditionRefresh", "RefreshStart, the retained conditions, RefreshEnd", refresh}},
        {"Confirm", "Tank T-301", called(0x80D0'0000),
         {"Confirm refused", "Tank T-301 · Bad_ConditionBranchAlreadyConfirmed 0x80D00000." + stale, warning}},
        {"Acknowledge", "", called(0x80CF'0000),
         {"Acknowledge refused", "Bad_ConditionBranchAlreadyAcked 0x80CF0000." + stale, warning}},
        {"Acknowledge", "Remote RTU-7", called(0x809A'0000),
         {"Acknowledge refused", "Remote RTU-7 · Bad_EventIdUnknown 0x809A0000." + stale, warning}},
        {"Confirm", "", called(0x80AF'0000), {"Confirm refused", "Bad_InvalidState 0x80AF0000.", warning}},
        {"ConditionRefresh", "", called(0x8033'0000),
         {"ConditionRefresh refused", "Bad_NodeIdInvalid 0x80330000.", warning}},
        // The name is looked up without the info bits; the code is shown whole.
        {"Acknowledge", "", called(0x809A'0400),
         {"Acknowledge refused", "Bad_EventIdUnknown 0x809A0400." + stale, warning}},
        {"Acknowledge", "", called(0x80FF'1234), {"Acknowledge refused", "Bad_0x80FF0000 0x80FF1234.", warning}},
        {"Acknowledge", "", called(0x40FF'0000), {"Acknowledge refused", "Uncertain_0x40FF0000 0x40FF0000.", warning}},
        {"Acknowledge", "", called(0xC0FF'0000), {"Acknowledge refused", "Bad_0xC0FF0000 0xC0FF0000.", warning}},
        {"Acknowledge", "", called(0x4000'0000), {"Acknowledge refused", "Uncertain 0x40000000.", warning}},
        {"Acknowledge", "Tank T-301", failed_outcome("the connection is closed"),
         {"Acknowledge failed", "Tank T-301 · the connection is closed", warning}},
        {"ConditionRefresh", "", failed_outcome("the event subscription 3 is not active"),
         {"ConditionRefresh failed", "the event subscription 3 is not active", warning}},
        {"Confirm", "Tank T-301", shared::Written{}, {"Confirm", "Done", info}},
    };
    for (const Case& c : cases) {
        // Element 1 of the expected fields is the body, which tells apart rows with the same
        // action and subject.
        SCOPED_TRACE(::testing::Message() << c.action << " / " << c.subject << " / " << std::get<1>(c.notice));
        // PendingAction takes the subject first and the action second, the reverse of Case. Both
        // are strings, so swapping them would still compile.
        EXPECT_EQ(toast_fields(opc_ui::alarms::alarm_outcome(PendingAction{c.subject, c.action, {}}, c.answer)), c.notice);
    }
}

TEST(AlarmResults, AFrameSettlesTheAnsweredInOrderAndTakesTheirAnswers) {
    opc_ui_test::LiveFixture f;
    f.start("plant", 1, shared::ConnState::Connected);
    f.start("lab", 2, shared::ConnState::Connected);
    const opc_engine::ConnId conn{1};
    auto& plant = *f.live.entry("plant");
    // Stands for a notice that is still waiting from earlier. The results must be added behind it
    // and must not replace it.
    plant.notices.push_back(opc_ui::live::toast("earlier", "", ""));
    // Requests 11 to 14 are pending, and answers are filed below for 11 and 13 only. The open ones
    // lie between and after the answered ones, so removing entries must not skip or reorder the
    // rest.
    plant.pending_actions = {
        {"Tank T-301", "Acknowledge", opc_engine::RequestId{11}},
        {"", "ConditionRefresh", opc_engine::RequestId{12}},
        {"Remote RTU-7", "Confirm", opc_engine::RequestId{13}},
        {"Remote RTU-7", "Acknowledge", opc_engine::RequestId{14}},
    };
    f.live.entry("lab")->pending_actions = {{"", "Acknowledge", opc_engine::RequestId{15}}};
    // 13 is answered before 11, yet 11 is expected to be told first. The notices follow the
    // pending list and not the arrival of the answers.
    f.live.shared->put_result(opc_engine::RequestId{13}, conn, called(0x80D0'0000));
    f.live.shared->put_result(opc_engine::RequestId{11}, conn, called(0));
    // Belongs to the second connection, which shows that one call settles each connection's
    // actions and puts the notice with the connection that sent them.
    f.live.shared->put_result(opc_engine::RequestId{15}, opc_engine::ConnId{2}, failed_outcome("unknown connection"));

    opc_ui::alarms::take_alarm_results(f.live);

    std::vector<std::string> titles;
    for (const auto& n : plant.notices) titles.push_back(n.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"earlier", "Acknowledged", "Confirm refused"}))
        << "in sending order, after what was queued already";
    // The unanswered actions stay, in their old order, for a later frame to settle.
    ASSERT_EQ(plant.pending_actions.size(), 2u);
    EXPECT_EQ(plant.pending_actions[0].request, opc_engine::RequestId{12});
    EXPECT_EQ(plant.pending_actions[1].request, opc_engine::RequestId{14});
    EXPECT_TRUE(f.live.entry("lab")->pending_actions.empty());
    ASSERT_EQ(f.live.entry("lab")->notices.size(), 1u);
    EXPECT_EQ(f.live.entry("lab")->notices[0].title, "Acknowledge failed");
    f.live.shared->read([](const shared::State& s) {
        // A told answer is not erased at once: it stays in the results, marked as taken.
        for (std::uint64_t id : {11, 13, 15}) {
            const auto kept = s.results.find(opc_engine::RequestId{id});
            ASSERT_NE(kept, s.results.end()) << id;
            EXPECT_TRUE(kept->second.taken) << "a told answer makes room for later ones";
        }
    });

    // Nothing new has arrived, so the count stays at 3: the earlier notice and the two outcomes.
    opc_ui::alarms::take_alarm_results(f.live);
    EXPECT_EQ(plant.notices.size(), 3u) << "an action is told once";
}

}  // namespace
