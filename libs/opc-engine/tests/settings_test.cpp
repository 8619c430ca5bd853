// The clamps Connect applies to a profile's advanced settings, with their notes.
#include <opc_engine/engine/model.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace opc_engine;
using engine::model::adjust_settings;
using engine::model::clamp_setting;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(ClampSetting, NotesOnlyAMovedValue) {
    std::vector<std::string> notes;
    // 5000 lies below 30000, so it moves up to the nearer bound, not to a default.
    std::uint32_t timeout = 5'000;
    clamp_setting(notes, "session timeout", "ms", timeout, 30'000, 86'400'000);
    std::uint32_t keep_alive = 0;
    // With an empty unit the note must read "0 is outside 1 to 1000000", with no stray space where
    // the unit would stand.
    clamp_setting(notes, "keep-alive count", "", keep_alive, 1, 1'000'000);
    std::uint32_t inside = 1'000;
    // A value equal to the lower bound counts as inside, so it adds no note.
    clamp_setting(notes, "request timeout", "ms", inside, 1'000, 600'000);
    EXPECT_EQ(timeout, 30'000u);
    EXPECT_EQ(keep_alive, 1u);
    EXPECT_EQ(inside, 1'000u);
    EXPECT_THAT(notes, ElementsAre("session timeout 5000 ms is outside 30000 to 86400000 ms; 30000 ms is used",
                                   "keep-alive count 0 is outside 1 to 1000000; 1 is used"));
}

TEST(AdjustSettings, DefaultsStandUnnoted) {
    AdvancedSettings s;
    EXPECT_THAT(adjust_settings(s), IsEmpty());
    // The unnoted 100 also says that the default keep-alive count is at most 33, since 3 x 34 =
    // 102 would have raised it.
    EXPECT_EQ(s.lifetime_count, 100u);
}

TEST(AdjustSettings, EveryFieldInOrderThenThePairs) {
    AdvancedSettings s;
    s.session_timeout_ms = 90'000'000;
    s.request_timeout_ms = 10;
    s.publishing_ms = 0;
    s.keep_alive_count = 2'000'000;
    // The minimum is taken from the clamped keep-alive count: 2000000 becomes 1000000, and three
    // times that is 3000000. The raw count would have given 6000000.
    s.lifetime_count = 20;
    s.max_message_size = 0;
    // This value fits an unsigned 32-bit integer but not a signed one, so a signed step on the way
    // would spoil the note.
    s.channel_lifetime_ms = 4'000'000'000;
    s.reconnect_initial_ms = 70'000;
    s.reconnect_max_ms = 1'000;
    // U+3000 is a space outside ASCII, so trimming byte by byte for ASCII blanks would leave it in
    // place. Changes to this list add no note.
    s.locale_ids = {" ", "en ", "", "\u3000de-DE\t"};
    const auto notes = adjust_settings(s);
    // ElementsAre fixes both the order and the number of notes, so an extra or a missing one fails
    // too.
    EXPECT_THAT(notes,
                ElementsAre("session timeout 90000000 ms is outside 30000 to 86400000 ms; 86400000 ms is used",
                            "request timeout 10 ms is outside 1000 to 600000 ms; 1000 ms is used",
                            "publishing interval 0 ms is outside 1 to 3600000 ms; 1 ms is used",
                            "keep-alive count 2000000 is outside 1 to 1000000; 1000000 is used",
                            "lifetime count 20 is below 3 x the keep-alive count (Part 4, 5.13.2); 3000000 is used",
                            "largest message 0 bytes is outside 1048576 to 268435456 bytes; 1048576 bytes is used",
                            "secure channel lifetime 4000000000 ms is outside 10000 to 86400000 ms; 86400000 ms is used",
                            "first reconnect pause 70000 ms is outside 100 to 60000 ms; 60000 ms is used",
                            "the longest reconnect pause, 1000 ms, is below the first, 60000 ms; 60000 ms is used"));
    EXPECT_EQ(s.lifetime_count, 3'000'000u);
    EXPECT_EQ(s.reconnect_max_ms, 60'000u) << "the clamps run before the pair check";
    EXPECT_EQ(s.max_message_size, 1'048'576u);
    EXPECT_THAT(s.locale_ids, ElementsAre("en", "de-DE")) << "trimmed of Unicode white space, empty ones dropped";
}

TEST(AdjustSettings, TheLifetimePairAtItsEdge) {
    AdvancedSettings low;
    low.keep_alive_count = 10;
    low.lifetime_count = 20;
    EXPECT_THAT(adjust_settings(low),
                ElementsAre("lifetime count 20 is below 3 x the keep-alive count (Part 4, 5.13.2); 30 is used"));
    EXPECT_EQ(low.lifetime_count, 30u);
    AdvancedSettings exact;
    exact.keep_alive_count = 10;
    // 3 x 10 = 30 meets the minimum exactly, so the check must be "below" and not "at or below".
    exact.lifetime_count = 30;
    EXPECT_THAT(adjust_settings(exact), IsEmpty());
}

// Both pauses lie inside their own ranges, so the pair check alone speaks. It raises the longest
// pause and leaves the first as it was.
TEST(AdjustSettings, AShortLongestPauseBecomesTheFirst) {
    AdvancedSettings s;
    s.reconnect_initial_ms = 5'000;
    s.reconnect_max_ms = 1'000;
    EXPECT_THAT(adjust_settings(s),
                ElementsAre("the longest reconnect pause, 1000 ms, is below the first, 5000 ms; 5000 ms is used"));
    EXPECT_EQ(s.reconnect_max_ms, 5'000u);
}

}  // namespace
