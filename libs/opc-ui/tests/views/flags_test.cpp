// The names of the set bits of AccessLevel and EventNotifier bytes, in table order.
#include <opc_ui/views/texts.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using opc_ui::views::access_level_flags;
using opc_ui::views::access_level_names;
using opc_ui::views::bit_names;
using opc_ui::views::event_notifier_flags;
using opc_ui::views::FlagName;

// The span only points at a table, so copying a case into the test parameters does not copy its
// entries. A table used here has to outlive the test run, which rules out one local to a function.
struct BitFlagCase {
    const char* name;
    std::uint8_t flags;
    std::span<const FlagName> table;
    const char* names;
};

// Listed out of bit order, one bit number past 7: the table's order rules, the bit wraps.
constexpr FlagName unordered_flags[] = {{9, "Nine"}, {0, "Zero"}, {3, "Three"}};

// 0x0B sets bits 0, 1 and 3. In unordered_flags bit number 9 wraps to 1 (9 modulo 8), so "Nine"
// matches and comes first because it is listed first. A byte whose set bits have no entry in the
// table, such as 0x80 for access levels, gives "none" and not an empty string.
const BitFlagCase flag_cases[] = {
    {"access_none", 0x00, access_level_flags, "none"},
    {"access_only_the_unnamed_bit", 0x80, access_level_flags, "none"},
    {"access_read_write", 0x03, access_level_flags, "CurrentRead, CurrentWrite"},
    {"access_all", 0x7F, access_level_flags,
     "CurrentRead, CurrentWrite, HistoryRead, HistoryWrite, SemanticChange, StatusWrite, TimestampWrite"},
    {"access_all_and_bit_7", 0xFF, access_level_flags,
     "CurrentRead, CurrentWrite, HistoryRead, HistoryWrite, SemanticChange, StatusWrite, TimestampWrite"},
    {"access_history_and_status", 0x24, access_level_flags, "HistoryRead, StatusWrite"},
    {"events_subscribe_and_history", 0x05, event_notifier_flags, "SubscribeToEvents, HistoryRead"},
    {"events_unnamed_bit_only", 0x02, event_notifier_flags, "none"},
    {"events_all", 0x0D, event_notifier_flags, "SubscribeToEvents, HistoryRead, HistoryWrite"},
    {"table_order_and_bit_modulo_8", 0x0B, unordered_flags, "Nine, Zero, Three"},
    {"bit_modulo_8_alone", 0x02, unordered_flags, "Nine"},
};

class BitNames : public testing::TestWithParam<BitFlagCase> {};

TEST_P(BitNames, NamesTheSetBitsInTableOrder) {
    EXPECT_EQ(bit_names(GetParam().flags, GetParam().table), GetParam().names);
}

// The case name becomes the test's suffix. GoogleTest accepts only letters, digits and underscores
// there and needs each name to be unique.
INSTANTIATE_TEST_SUITE_P(Flags, BitNames, testing::ValuesIn(flag_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// 0x05 tells the two tables apart: through event_notifier_flags the same byte would read
// "SubscribeToEvents, HistoryRead".
TEST(AccessLevelNames, UseTheAccessLevelTable) {
    EXPECT_EQ(access_level_names(0x05), "CurrentRead, HistoryRead");
    EXPECT_EQ(access_level_names(0x80), "none");
}

}  // namespace
