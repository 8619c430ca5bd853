// The server page's note on a server clock that is off: the seconds text, the title at the edges
// of the second under which no note is shown, and the note drawn in the headless harness.
#include "screen_text.hpp"

#include <opc_ui/server/page.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {


TEST(ServerPageClock, SecondsWithOneDecimalWithoutTheSign) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1001, "1.0"}, {-2500, "2.5"}, {-12345, "12.3"}, {0, "0.0"}, {999, "1.0"}, {61'250, "61.2"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(opc_ui::server::skew_seconds(ms), text) << ms;
    // The most negative offset has no positive counterpart in its own type.
    EXPECT_TRUE(opc_ui::server::skew_seconds(std::numeric_limits<std::int64_t>::min()).starts_with("922337203685477"));
}

TEST(ServerPageClock, TitleFromJustOverASecondEitherWay) {
    const std::pair<std::optional<std::int64_t>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {1000, std::nullopt},
        {-1000, std::nullopt},
        {1001, "The server clock is 1.0 s ahead of this computer."},
        {-1001, "The server clock is 1.0 s behind this computer."},
        {-754'300, "The server clock is 754.3 s behind this computer."},
    };
    for (const auto& [offset, title] : cases) EXPECT_EQ(opc_ui::server::clock_note_title(offset), title) << offset.value_or(-1);
}

TEST(ServerPageClock, TheNoteShowsItsTitleAndWhatASkewBreaks) {
    tessel_ui::testing::Harness h{{.display = {1100, 300}}};
    const std::string title = *opc_ui::server::clock_note_title(12'345);
    h.frame([&](tessel_ui::Ui& ui) { opc_ui::server::clock_note(ui, title); });
    ASSERT_TRUE(h.item("callout"));
    std::string screen;
    for (const std::string& line : h.text_lines_in(h.rect("callout"))) screen += opc_ui_test::squeezed(line);
    EXPECT_NE(screen.find("Theserverclockis12.3saheadofthiscomputer."), std::string::npos) << screen;
    EXPECT_NE(screen.find("HistoryReadtimerangesusetheserver'sclock"), std::string::npos) << screen;
}

}  // namespace
