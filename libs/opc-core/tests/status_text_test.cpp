/*
 * Checks the status code table and the texts made from it. The table comes first: its order, its
 * size and the split by severity. Lookups then go from code to name and description, and from name
 * back to code, partly on fixed rows and partly over the whole table. A parameterized suite shows
 * one code in three text forms, and a last table covers parsing of names and hexadecimal input.
 * Apart from the constant tables nothing is shared between the tests.
 */
#include <opc_core/codec/text/status.hpp>

#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>

namespace {

using namespace opc_core::codec::text;

TEST(StatusTable, HoldsTheKnownCodesInOrder) {
    auto table = status_code_table();
    ASSERT_EQ(table.size(), 274u);
    std::size_t good = 0, uncertain = 0, bad = 0;
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            // Strictly ascending, which also rules out two rows with the same code. The first row
            // has no predecessor, and i - 1 would wrap around for it.
            EXPECT_LT(table[i - 1].code, table[i].code) << table[i].name;
        }
        EXPECT_EQ(table[i].code & 0xFFFF, 0u) << table[i].name;
        EXPECT_FALSE(table[i].description.empty()) << table[i].name;
        names.insert(table[i].name);
        // The top two bits are the severity: 0x40900000 >> 30 is 1 (uncertain) and 0x80340000 >>
        // 30 is 2 (bad). The value 3 is counted as bad too.
        switch (table[i].code >> 30) {
            case 0: ++good; break;
            case 1: ++uncertain; break;
            default: ++bad; break;
        }
    }
    // As many distinct names as rows, so reading a name back can lead to one code only.
    EXPECT_EQ(names.size(), 274u);
    EXPECT_EQ(good, 32u);
    EXPECT_EQ(uncertain, 20u);
    EXPECT_EQ(bad, 222u);
    EXPECT_EQ(table.front().name, "Good");
    EXPECT_EQ(table.back().name, "Bad_TicketInvalid");
}

struct Row {
    std::uint32_t code;
    const char* name;
    const char* description;
};

// Rows as OPC 10000-6 Annex A.2 gives them, at the edges of each severity and of the table.
const Row known_rows[] = {
    {0x00000000, "Good", "The operation succeeded."},
    {0x002F0000, "Good_Overload", "Sampling has slowed down due to resource limitations."},
    {0x01180000, "Good_Edited_DominantValueChanged_DependentValueChanged",
     "It is delivered with a dependent Variable value when a dominant or dependent Variable has changed but change "
     "has not been applied."},
    {0x40000000, "Uncertain", "The operation was uncertain."},
    {0x40900000, "Uncertain_LastUsableValue", "Whatever was updating this value has stopped doing so."},
    {0x80000000, "Bad", "The operation failed."},
    {0x80010000, "Bad_UnexpectedError", "An unexpected error occurred."},
    {0x800A0000, "Bad_Timeout", "The operation timed out."},
    {0x80340000, "Bad_NodeIdUnknown", "The node id refers to a node that does not exist in the server address space."},
    {0x81190000, "Bad_Edited_OutOfRange",
     "It is delivered with a Variable value when Variable has changed but the value is not legal."},
    {0x811F0000, "Bad_TicketRequired", "The device identity needs a ticket before it can be accepted."},
    {0x81200000, "Bad_TicketInvalid", "The device identity needs a ticket before it can be accepted."},
};

TEST(StatusNames, KnownRowsByCodeAndByName) {
    for (const Row& row : known_rows) {
        EXPECT_EQ(status_name(row.code), row.name);
        EXPECT_EQ(status_description(row.code), row.description) << row.name;
        EXPECT_EQ(parse_status_code(row.name), row.code) << row.name;
    }
}

TEST(StatusNames, InfoBitsDoNotPreventTheLookup) {
    EXPECT_EQ(status_name(0x80340400), "Bad_NodeIdUnknown");
    EXPECT_EQ(status_code_text(0x80340400), "Bad_NodeIdUnknown");
    // The low 16 bits, here 0x04A5, are left out of the lookup, which leaves 0x00000000.
    EXPECT_EQ(status_name(0x000004A5), "Good");
}

TEST(StatusNames, EveryNameReadsBackToItsCode) {
    for (const StatusCodeInfo& row : status_code_table()) {
        EXPECT_EQ(parse_status_code(row.name), row.code) << row.name;
        EXPECT_EQ(status_name(row.code), row.name);
    }
}

// One code with its three texts: the bare name, the name followed by its flags, and the form for
// CSV output.
struct TextCase {
    const char* name;
    std::uint32_t code;
    const char* code_text;
    const char* formatted;
    const char* csv;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Overflow is named only when 0x0400 and 0x0080 are both set. The two lowest bits read 1 as
// Calculated and 2 as Interpolated, while 3 has no name; 0x0004 adds Partial. So 0x800A0486 gives
// Overflow, Interpolated and Partial. A code without a row is shown as its severity plus the
// hexadecimal code with the low half cleared. The CSV form uses a name only if the whole code
// equals a row, and otherwise keeps every bit in hexadecimal.
const TextCase text_cases[] = {
    {"good", 0x00000000, "Good", "Good", "Good"},
    {"known_bad", 0x80340000, "Bad_NodeIdUnknown", "Bad_NodeIdUnknown", "Bad_NodeIdUnknown"},
    {"known_with_info_type", 0x80340400, "Bad_NodeIdUnknown", "Bad_NodeIdUnknown", "0x80340400"},
    {"info_type_alone", 0x00000400, "Good", "Good", "0x00000400"},
    {"overflow", 0x00000480, "Good", "Good, Overflow", "0x00000480"},
    {"overflow_bit_without_info_type", 0x00000080, "Good", "Good", "0x00000080"},
    {"calculated_partial", 0x00000005, "Good", "Good, Calculated, Partial", "0x00000005"},
    {"both_historian_bits", 0x00000003, "Good", "Good", "0x00000003"},
    {"interpolated", 0x00000002, "Good", "Good, Interpolated", "0x00000002"},
    {"every_bit_name", 0x800A0486, "Bad_Timeout", "Bad_Timeout, Overflow, Interpolated, Partial", "0x800A0486"},
    {"unknown_uncertain", 0x400100A5, "Uncertain_0x40010000", "Uncertain_0x40010000, Calculated, Partial",
     "0x400100A5"},
    {"unknown_good", 0x00010000, "Good_0x00010000", "Good_0x00010000", "0x00010000"},
    {"unknown_bad", 0x80FF0000, "Bad_0x80FF0000", "Bad_0x80FF0000", "0x80FF0000"},
    {"top_bits_eleven", 0xC0120000, "Bad_0xC0120000", "Bad_0xC0120000", "0xC0120000"},
    {"last_row", 0x81200000, "Bad_TicketInvalid", "Bad_TicketInvalid", "Bad_TicketInvalid"},
};

class StatusTexts : public testing::TestWithParam<TextCase> {};

TEST_P(StatusTexts, InEveryForm) {
    const auto& c = GetParam();
    EXPECT_EQ(status_code_text(c.code).view(), c.code_text);
    EXPECT_EQ(fmt_status_code(c.code), c.formatted);
    EXPECT_EQ(status_csv_text(c.code).view(), c.csv);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, StatusTexts, testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusNames, UnknownCodesHaveNoNameOrDescription) {
    EXPECT_EQ(status_name(0x80FF0000), std::nullopt);
    EXPECT_EQ(status_description(0x40010000), std::nullopt);
    EXPECT_EQ(status_name(0xFFFFFFFF), std::nullopt);
}

TEST(StatusNames, KnownTextsAreBorrowedFromTheTable) {
    // The view outlives the temporary it comes from, which works because a known name points into
    // the table; the next line proves it by comparing addresses and not characters.
    const std::string_view text = status_code_text(0x800A0000).view();
    EXPECT_EQ(text.data(), status_name(0x800A0000)->data());
}

// An empty code means that the text must be rejected.
struct ParseCase {
    const char* text;
    std::optional<std::uint32_t> code;
};

// A lowercase "0x" selects hexadecimal, where one plus sign and any number of leading zeros may
// precede the digits. A minus sign, a space, a stray letter, no digits at all or a value above 32
// bits is refused. Everything else must match a table name exactly, including case, underscore and
// the absence of trailing spaces.
const ParseCase parse_cases[] = {
    {"0x80340000", 0x80340000},
    {"0x00000000", 0},
    {"0xffffffff", 0xFFFFFFFF},
    {"0x0000000080340000", 0x80340000},  // leading zeros are allowed
    {"0x+1F", 0x1F},
    {"0x100000000", std::nullopt},
    {"0X80340000", std::nullopt},  // read as a name, and no name is spelled so
    {"0x", std::nullopt},
    {"0x+", std::nullopt},
    {"0x-1", std::nullopt},
    {"0x1G", std::nullopt},
    {"0x 1", std::nullopt},
    {"Good", 0},
    {"Bad_NodeIdUnknown", 0x80340000},
    {"bad_nodeidunknown", std::nullopt},
    {"BadNodeIdUnknown", std::nullopt},
    {"", std::nullopt},
    {"Good ", std::nullopt},
};

TEST(ParseStatusCode, ByNameOrHexadecimal) {
    for (const ParseCase& c : parse_cases) EXPECT_EQ(parse_status_code(c.text), c.code) << '"' << c.text << '"';
}

}  // namespace
