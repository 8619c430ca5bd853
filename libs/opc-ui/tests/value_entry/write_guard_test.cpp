// The write guard of a connection: which guard is in force (the session's override over the saved
// profile), and what each guard answers before and after the user confirmed.
#include "live_fixture.hpp"

#include <opc_ui/value_entry/write_guard.hpp>

#include <gtest/gtest.h>

namespace {

using opc_ui::value_entry::Consent;
using opc_ui::live::Guard;
using opc_ui::value_entry::GuardAnswer;
using opc_ui::value_entry::GuardDecision;

TEST(WriteGuard, ReadOnlyRefusesAlwaysALivePlantAsksUntilConfirmed) {
    struct Case {
        Guard guard;
        Consent consent;
        GuardDecision decision;
    };
    const Case cases[] = {
        {Guard::None, Consent::NotAsked, {GuardAnswer::Allowed, ""}},
        {Guard::None, Consent::Confirmed, {GuardAnswer::Allowed, ""}},
        {Guard::LivePlant, Consent::NotAsked,
         {GuardAnswer::Ask, "This connection is a live plant: confirm the change first."}},
        {Guard::LivePlant, Consent::Confirmed, {GuardAnswer::Allowed, ""}},
        {Guard::ReadOnly, Consent::NotAsked, {GuardAnswer::Refused, "This connection is read-only."}},
        {Guard::ReadOnly, Consent::Confirmed, {GuardAnswer::Refused, "This connection is read-only."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "guard " << int(c.guard) << " consent " << int(c.consent));
        EXPECT_EQ(opc_ui::value_entry::write_guard(c.guard, c.consent), c.decision);
    }
}

TEST(WriteGuard, TheSessionOverrideWinsOverTheSavedProfile) {
    opc_ui_test::LiveFixture f;
    auto saved = [&](std::string id, bool live_plant, bool read_only) {
        opc_ui::store::Profile p = opc_ui_test::saved(std::move(id), "Lab");
        p.safety.live_plant = live_plant;
        p.safety.read_only = read_only;
        f.live.store.profiles.push_back(std::move(p));
    };
    saved("plain", false, false);
    saved("plant", true, false);
    saved("locked", false, true);
    saved("both", true, true);
    f.start("plant", 1, opc_engine::engine::shared::ConnState::Connected);
    f.start("uasim", 2, opc_engine::engine::shared::ConnState::Connected);
    f.start("locked", 3, opc_engine::engine::shared::ConnState::Connected);
    f.live.entry("uasim")->guard = static_cast<std::uint8_t>(Guard::LivePlant);
    f.live.entry("locked")->guard = static_cast<std::uint8_t>(Guard::None);

    const std::pair<const char*, Guard> cases[] = {
        {"plain", Guard::None},          // saved, never started
        {"plant", Guard::LivePlant},     // started, no override: the profile's
        {"both", Guard::ReadOnly},       // read-only over live plant
        {"uasim", Guard::LivePlant},     // the bench's override
        {"locked", Guard::None},         // the session lifted the profile's guard
        {"nowhere", Guard::None},
    };
    for (const auto& [id, guard] : cases) EXPECT_EQ(opc_ui::value_entry::connection_guard(f.live, id), guard) << id;
    // The snapshot row tells the same guard for a connected row.
    const auto& snapshot = f.refresh();
    ASSERT_NE(snapshot.connection("locked"), nullptr);
    EXPECT_EQ(snapshot.connection("locked")->guard, Guard::None);
    EXPECT_EQ(snapshot.connection("both")->guard, Guard::ReadOnly);
}

}  // namespace
