/*
 * Checks how register addresses are written and read in zero-based, one-based and Modicon
 * notation. One test formats known addresses and parses the result back, and a table of typed
 * inputs checks either the address or the full error text. The remaining tests look at the error
 * values themselves and at finding the table from a leading digit. In each notation the parsed
 * result is the zero-based address, whatever the text shows.
 */
#include <mb_core/notation.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::AddressError;
using mb_core::Notation;
using mb_core::RegisterKind;

// Modicon text is the table digit followed by the one-based number padded to four digits: coil 99
// gives 0 and 0100, so "00100". From address 9999 the number needs five digits and the text grows
// to six characters, as in "410000".
TEST(Notation, FormatsEachTableInEachNotation) {
    struct {
        std::uint16_t address;
        RegisterKind table;
        const char* zero_based;
        const char* one_based;
        const char* modicon;
    } cases[] = {
        {0, RegisterKind::Holding, "0", "1", "40001"},
        {99, RegisterKind::Coil, "99", "100", "00100"},
        {65535, RegisterKind::Input, "65535", "65536", "365536"},
        {9998, RegisterKind::Holding, "9998", "9999", "49999"},
        {9999, RegisterKind::Holding, "9999", "10000", "410000"},
        {7, RegisterKind::Discrete, "7", "8", "10008"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mb_core::format_address(c.address, c.table, Notation::ZeroBased), c.zero_based);
        EXPECT_EQ(mb_core::format_address(c.address, c.table, Notation::OneBased), c.one_based);
        EXPECT_EQ(mb_core::format_address(c.address, c.table, Notation::Modicon), c.modicon);
        // The table is passed to the parser as well, because Modicon parsing compares the leading
        // digit with it.
        for (Notation n : {Notation::ZeroBased, Notation::OneBased, Notation::Modicon})
            EXPECT_EQ(mb_core::parse_address(mb_core::format_address(c.address, c.table, n), c.table, n), c.address)
                << c.address << " in notation " << int(n);
    }
}

struct ParseCase {
    const char* name;
    // Text as typed, with any blanks still around it.
    const char* text;
    RegisterKind table;
    Notation notation;
    // Left empty in rows that expect an error.
    std::optional<std::uint16_t> address;
    // A null pointer marks a row that must parse; the test chooses its branch by this field.
    const char* error;  // the text shown under the field
};

// A 0x prefix is read in zero-based notation but refused in one-based. A plus sign is allowed
// after 0x, though not before a decimal number. Hex past 16 bits is out of range and past 32 bits
// "not a number", while a decimal of any shown length is out of range. One-based input runs from 1
// to 65536. Modicon input needs five or six characters, so "4000" and "4065537" are out of range,
// and "40001" and "400001" both mean address 0.
const ParseCase parse_cases[] = {
    {"hex", "0x10", RegisterKind::Holding, Notation::ZeroBased, 16, nullptr},
    {"hex_upper_prefix_leading_zeros", "0X00ff", RegisterKind::Holding, Notation::ZeroBased, 255, nullptr},
    {"hex_plus", "0x+1F", RegisterKind::Holding, Notation::ZeroBased, 31, nullptr},
    {"trimmed_decimal", " 42\t", RegisterKind::Holding, Notation::ZeroBased, 42, nullptr},
    {"zero", "0", RegisterKind::Holding, Notation::ZeroBased, 0, nullptr},
    {"hex_past_16_bits", "0x10000", RegisterKind::Holding, Notation::ZeroBased, {}, "0x10000 is outside the address range for this notation"},
    {"hex_past_32_bits", "0x100000000", RegisterKind::Holding, Notation::ZeroBased, {}, "\"0x100000000\" is not a number"},
    {"hex_prefix_alone", "0x", RegisterKind::Holding, Notation::ZeroBased, {}, "\"0x\" is not a number"},
    {"hex_lone_plus", "0x+", RegisterKind::Holding, Notation::ZeroBased, {}, "\"0x+\" is not a number"},
    {"hex_minus", "0x-1", RegisterKind::Holding, Notation::ZeroBased, {}, "\"0x-1\" is not a number"},
    {"hex_bad_digit", "0x1g", RegisterKind::Holding, Notation::ZeroBased, {}, "\"0x1g\" is not a number"},
    {"minus", "-1", RegisterKind::Holding, Notation::ZeroBased, {}, "\"-1\" is not a number"},
    {"plus", "+1", RegisterKind::Holding, Notation::ZeroBased, {}, "\"+1\" is not a number"},
    {"decimal_past_16_bits", "65536", RegisterKind::Holding, Notation::ZeroBased, {}, "65536 is outside the address range for this notation"},
    {"decimal_past_64_bits", "99999999999999999999", RegisterKind::Holding, Notation::ZeroBased, {},
     "99999999999999999999 is outside the address range for this notation"},
    {"one_based_zero", "0", RegisterKind::Holding, Notation::OneBased, {}, "0 is outside the address range for this notation"},
    {"one_based_top", "65536", RegisterKind::Holding, Notation::OneBased, 65535, nullptr},
    {"one_based_past_top", "65537", RegisterKind::Holding, Notation::OneBased, {}, "65537 is outside the address range for this notation"},
    {"one_based_no_hex", "0x10", RegisterKind::Holding, Notation::OneBased, {}, "\"0x10\" is not a number"},
    {"modicon_first", "40001", RegisterKind::Holding, Notation::Modicon, 0, nullptr},
    {"modicon_six_digits_leading_zero", "400001", RegisterKind::Holding, Notation::Modicon, 0, nullptr},
    {"modicon_zero", "40000", RegisterKind::Holding, Notation::Modicon, {}, "40000 is outside the address range for this notation"},
    {"modicon_four_characters", "4000", RegisterKind::Holding, Notation::Modicon, {}, "4000 is outside the address range for this notation"},
    {"modicon_seven_characters", "4065537", RegisterKind::Holding, Notation::Modicon, {}, "4065537 is outside the address range for this notation"},
    {"modicon_past_top", "465537", RegisterKind::Holding, Notation::Modicon, {}, "465537 is outside the address range for this notation"},
    {"modicon_letter", "4001a", RegisterKind::Holding, Notation::Modicon, {}, "\"4001a\" is not a number"},
    {"modicon_wrong_table", "30001", RegisterKind::Holding, Notation::Modicon, {},
     "\"30001\" starts with 3, but a Holding register address starts with 4"},
    {"modicon_wrong_table_discrete", "40001", RegisterKind::Discrete, Notation::Modicon, {},
     "\"40001\" starts with 4, but a Discrete input address starts with 1"},
    {"modicon_coil", "00001", RegisterKind::Coil, Notation::Modicon, 0, nullptr},
    {"blanks", "   ", RegisterKind::Holding, Notation::Modicon, {}, "empty address"},
    {"empty", "", RegisterKind::Holding, Notation::ZeroBased, {}, "empty address"},
    {"non_ascii", "\u00D7\u00B2", RegisterKind::Holding, Notation::OneBased, {}, "\"\u00D7\u00B2\" is not a number"},
};

class ParseAddress : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAddress, AddressOrTheLineUnderTheField) {
    const auto& c = GetParam();
    const auto got = mb_core::parse_address(c.text, c.table, c.notation);
    if (c.error) {
        // The dereference in the message runs only when the assertion fails, which is when there
        // is an address to show. The error text further down works the same way for the other
        // branch.
        ASSERT_FALSE(got) << "parsed to " << *got;
        EXPECT_EQ(got.error().fmt(), c.error);
    } else {
        ASSERT_TRUE(got) << got.error().fmt();
        EXPECT_EQ(*got, *c.address);
    }
}

// Row names end up in the test names, so one failing input can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Notation, ParseAddress, testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The blanks around the input are gone from the error. WrongTable holds the text, the table that
// was asked for and the digit that table needs ('4'), not the digit that was typed.
TEST(Notation, ErrorKindsCarryTheTrimmedText) {
    EXPECT_EQ(mb_core::parse_address(" 30001 ", RegisterKind::Holding, Notation::Modicon).error(),
              (AddressError{AddressError::WrongTable{"30001", RegisterKind::Holding, '4'}}));
    EXPECT_EQ(mb_core::parse_address(" 4x ", RegisterKind::Holding, Notation::ZeroBased).error(),
              (AddressError{AddressError::NotANumber{"4x"}}));
}

// Only the first character after leading blanks counts, and the rest need not form a valid
// address: "1" is enough for Discrete. A digit that belongs to no table, such as 2, gives nothing,
// and so does a digit that comes later, as in "x4".
TEST(Notation, TableFromTheModiconDigit) {
    EXPECT_EQ(mb_core::kind_from_modicon_digit("41234"), RegisterKind::Holding);
    EXPECT_EQ(mb_core::kind_from_modicon_digit(" 30001"), RegisterKind::Input);
    EXPECT_EQ(mb_core::kind_from_modicon_digit("1"), RegisterKind::Discrete);
    EXPECT_EQ(mb_core::kind_from_modicon_digit("00001"), RegisterKind::Coil);
    EXPECT_EQ(mb_core::kind_from_modicon_digit("2xxxx"), std::nullopt);
    EXPECT_EQ(mb_core::kind_from_modicon_digit("x4"), std::nullopt);
    EXPECT_EQ(mb_core::kind_from_modicon_digit(" "), std::nullopt);
}

}  // namespace
