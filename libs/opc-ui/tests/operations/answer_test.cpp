// The operation pass's shared machinery: when a connection is available, how a stored answer is
// judged against the kind a request asked for, and the write guard asked again where a change is
// sent.
#include "ops_fixture.hpp"

#include <opc_ui/operations/requests.hpp>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using opc_ui::operations::Answer;
using opc_ui::operations::available_conn;
using opc_ui::operations::EngineFailed;
using opc_ui::operations::has_answer;
using opc_ui::operations::look_up_answer;
using opc_ui::operations::mark_taken;
using opc_ui::operations::NotYet;
using opc_ui::operations::OtherKind;
using opc_ui::operations::send_change;
namespace shared = opc_engine::engine::shared;
namespace engine = opc_engine::engine;
using opc_engine::RequestId;

// What a judged answer says, as one text: "not yet", "other kind", "failed: <text>", "written <status>".
std::string said(const Answer<shared::Written>& answer) {
    // The three checks must cover every kind but Written, because the std::get at the end throws
    // on anything else. The status is printed in decimal, so 0x40000000 reads as 1073741824.
    if (std::holds_alternative<NotYet>(answer)) return "not yet";
    if (std::holds_alternative<OtherKind>(answer)) return "other kind";
    if (const auto* failed = std::get_if<EngineFailed>(&answer)) return "failed: " + failed->text();
    return "written " + std::to_string(std::get<shared::Written>(answer).status);
}

// Each case is stored as the engine's outcome and looked up as a Written. A Values is an answer
// too, but of another kind, and must not pass for "not yet"; a Failed is reported as a failure
// whatever kind was asked.
TEST(OpsAnswer, AStoredAnswerIsJudgedAgainstTheKindAsked) {
    opc_ui_test::StoppedEngine f;
    struct Case {
        const char* what;
        // Empty means that nothing is stored under the request's id at all.
        std::optional<shared::Outcome> stored;
        std::string said;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, "not yet"},
        {"the kind asked", shared::Written{0x40000000u, std::nullopt}, "written 1073741824"},
        {"another kind", shared::Values{}, "other kind"},
        {"an engine error with a status", shared::Failed{{"the server refused it", 0x801F0000u}},
         "failed: Bad_UserAccessDenied (0x801F0000): the server refused it"},
        {"an engine error without one", shared::Failed{{"unknown connection", std::nullopt}}, "failed: unknown connection"},
    };
    // Every case draws a fresh id, 501 for the first, so an answer stored by an earlier case can't
    // be found by a later one.
    std::uint64_t id = 500;
    for (const Case& c : cases) {
        const RequestId request{++id};
        if (c.stored) f.answer(request, *c.stored);
        EXPECT_EQ(said(look_up_answer<shared::Written>(f.live, request)), c.said) << c.what;
    }
}

// A look-up and the taking of an answer are separate steps: the answer must be found again in a
// second frame, and only mark_taken may change its flag.
TEST(OpsAnswer, LookingAnswersUpLeavesThemForTheNextFrameUntilTaken) {
    opc_ui_test::StoppedEngine f;
    const RequestId request{77};
    EXPECT_FALSE(has_answer(f.live, request));
    f.answer(request, shared::Written{});
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(std::holds_alternative<shared::Written>(look_up_answer<shared::Written>(f.live, request)));
    // Reads the flag from the shared state itself, not through the functions under test. `at`
    // throws when the id has no entry, so this may run only after the answer was stored.
    const auto taken = [&] {
        return f.live.shared->read([&](const shared::State& s) { return s.results.at(request).taken; });
    };
    EXPECT_FALSE(taken()) << "a look-up is only a read";
    mark_taken(f.live, request);
    EXPECT_TRUE(taken());
    EXPECT_TRUE(has_answer(f.live, request)) << "taken answers stay until the store needs the room";
}

// Takes the conditions away one at a time: a live entry alone is not enough, nor is one with a
// shared state but no engine handle. Only the third fixture has everything, and it loses the
// connection again on disconnect.
TEST(OpsAnswer, AConnectionIsAvailableOnlyWithAnEngineAndALiveEntry) {
    opc_ui_test::LiveFixture no_engine(false);
    no_engine.live.live_entries.push_back(opc_ui_test::entry("plc"));
    EXPECT_FALSE(available_conn(no_engine.live, "plc"));

    opc_ui_test::LiveFixture shared_only;  // a shared state with no engine handle to send through
    shared_only.live.live_entries.push_back(opc_ui_test::entry("plc"));
    EXPECT_FALSE(available_conn(shared_only.live, "plc"));

    opc_ui_test::StoppedEngine f;
    const auto conn = f.connect("plc");
    // The id found must be the one connect() returned, not just any connection. The two near
    // misses below, one character longer and one shorter, would pass if ids were matched by
    // prefix.
    EXPECT_EQ(available_conn(f.live, "plc"), conn);
    EXPECT_FALSE(available_conn(f.live, "plc2")) << "profile ids compare whole";
    EXPECT_FALSE(available_conn(f.live, "pl"));
    f.disconnect("plc");
    EXPECT_FALSE(available_conn(f.live, "plc"));
}

// send_change must decide by the profile's safety settings and the consent it is given, before it
// draws a request id or calls the builder.
TEST(OpsSend, TheWriteGuardIsAskedAgainWhereAChangeIsSent) {
    opc_ui_test::StoppedEngine f;
    opc_ui::store::Profile plant = opc_ui_test::saved("plant", "Lab");
    plant.safety.live_plant = true;
    // Both flags are set, so the cases below show which one wins: the refusal is the read-only
    // one, with or without consent.
    opc_ui::store::Profile locked = opc_ui_test::saved("locked", "Lab");
    locked.safety.read_only = true;
    locked.safety.live_plant = true;
    f.live.store.profiles = {opc_ui_test::saved("plain", "Lab"), plant, locked};
    // All three need a live connection before the loop, which dereferences available_conn without
    // a check; it also means that a refusal can't come from a missing session.
    for (const char* id : {"plain", "plant", "locked"}) f.connect(id);

    struct Case {
        const char* profile;
        opc_ui::value_entry::Consent consent;
        // Compared whole with the error, so a change to the wording must be made here too.
        std::string refusal;  // empty: sent
    };
    using opc_ui::value_entry::Consent;
    const Case cases[] = {
        {"plain", Consent::NotAsked, ""},
        {"plant", Consent::NotAsked, "This connection is a live plant: confirm the change first."},
        {"plant", Consent::Confirmed, ""},
        {"locked", Consent::Confirmed, "This connection is read-only."},
        {"locked", Consent::NotAsked, "This connection is read-only."},
    };
    for (const Case& c : cases) {
        // Looks at the next id without drawing it. A sent change must use exactly this id, and
        // after a refusal it must still be the next one.
        const RequestId next = f.peek_next_request();
        const opc_engine::ConnId conn = *available_conn(f.live, c.profile);
        // Stays empty unless the builder runs, which tells a refusal before the build from one
        // after it.
        std::optional<RequestId> built_with;
        // The builder receives the id that was drawn for it and must put it in the command, since
        // the answer is later looked up by that id.
        const auto sent = send_change(f.live, c.profile, c.consent, [&](RequestId request) {
            built_with = request;
            return engine::Write{conn, request, opc_core::NodeId{2, std::uint32_t{7}}, opc_core::Value{}, std::nullopt, false};
        });
        if (c.refusal.empty()) {
            ASSERT_TRUE(sent) << c.profile;
            EXPECT_EQ(*sent, next);
            EXPECT_EQ(built_with, next);
        } else {
            ASSERT_FALSE(sent) << c.profile;
            EXPECT_EQ(sent.error(), c.refusal);
            EXPECT_FALSE(built_with) << "nothing is built for a refused change";
            EXPECT_EQ(f.peek_next_request(), next) << "no id drawn for it";
        }
    }
}

}  // namespace
