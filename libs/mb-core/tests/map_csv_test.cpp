/*
 * Checks the functions that write CSV cells of a register map and turn them back into values.
 * Cells are read without their outer blanks, empty ones fall back to a default or to no value, and
 * bad ones give an error that quotes the text; for numbers, sentinels and addresses the error also
 * carries the column and the line. Rows are built by hand from a shared header, a list of cells, a
 * line number and a flag for semicolon-separated files.
 */
#include <mb_core/map_csv.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mb_core::CsvRow;
using mb_core::CsvRowError;
using mb_core::RegisterKind;
using mb_core::Scale;
using mb_core::WordOrder;

// Blanks inside a cell need no quotes, but leading or trailing ones do; a semicolon is quoted as
// well as a comma, and an inner quote is doubled.
TEST(CsvWriteCell, QuotesOnlyWhatNeedsIt) {
    struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"temp_room", "temp_room"},
        {"", ""},
        {"Temp, room", "\"Temp, room\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"trailing ", "\"trailing \""},
        {" leading", "\" leading\""},
        {"a;b", "\"a;b\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"inner blank", "inner blank"},
        {"\u00B0C", "\u00B0C"},
    };
    for (const auto& c : cases) {
        std::string out = "x,";
        mb_core::csv_write_cell(c.text, out);
        EXPECT_EQ(out, std::string("x,") + c.cell) << c.text;
    }
}

TEST(CsvCells, Kind) {
    EXPECT_EQ(mb_core::parse_kind_cell("HR"), RegisterKind::Holding);
    EXPECT_EQ(mb_core::parse_kind_cell(" Holding_Register "), RegisterKind::Holding);
    EXPECT_EQ(mb_core::parse_kind_cell(""), RegisterKind::Holding);
    EXPECT_EQ(mb_core::parse_kind_cell("co"), RegisterKind::Coil);
    EXPECT_EQ(mb_core::parse_kind_cell("DI"), RegisterKind::Discrete);
    EXPECT_EQ(mb_core::parse_kind_cell("discrete_input"), RegisterKind::Discrete);
    EXPECT_EQ(mb_core::parse_kind_cell("Input_Register"), RegisterKind::Input);
    // The message shows the text trimmed and in lower case. The plural is not accepted, though the
    // short form co is.
    EXPECT_EQ(mb_core::parse_kind_cell(" Coils ").error(), "unknown kind \"coils\" (holding, input, coil, discrete)");
}

TEST(CsvCells, Order) {
    EXPECT_EQ(mb_core::parse_order_cell("cdab"), WordOrder::CDAB);
    EXPECT_EQ(mb_core::parse_order_cell(" "), WordOrder::ABCD);
    EXPECT_EQ(mb_core::parse_order_cell("Dcba"), WordOrder::DCBA);
    EXPECT_EQ(mb_core::parse_order_cell("badc"), WordOrder::BADC);
    EXPECT_EQ(mb_core::parse_order_cell("abdc").error(), "unknown word order \"ABDC\" (ABCD, CDAB, BADC, DCBA)");
}

TEST(CsvCells, Scale) {
    for (const char* text : {"\u00D70.1", "*0.1", "x0.1", "X0.1", "mul: 0.1", "mul:0.1", "mul 0.1", "0.1", " 0.1 "}) {
        const auto got = mb_core::parse_scale_cell(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, Scale::mul(0.1)) << text;
    }
    for (const char* text : {"\u00F710", "/10", "div:10", "div 10", "div1e1"}) {
        const auto got = mb_core::parse_scale_cell(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, Scale::div(10)) << text;
    }
    EXPECT_EQ(mb_core::parse_scale_cell(""), Scale::mul(1.0));
    EXPECT_EQ(mb_core::parse_scale_cell("-2"), Scale::mul(-2));
    // Zero is refused both as factor and as divisor, and so are values that are not finite, such
    // as 1e999, which overflows. Keywords are case-sensitive: MUL:2 fails, while both x and X pass
    // above.
    for (const char* text : {"0", "\u00F70", "x", "ten", "MUL:2", "inf", "NaN", "x1e999", "0.1.2", "1,5"})
        EXPECT_EQ(mb_core::parse_scale_cell(text).error(),
                  std::string("bad scale \"") + text + "\" (use \u00D70.1 or \u00F7100)")
            << text;
    EXPECT_EQ(mb_core::parse_scale_cell("  ten ").error(), "bad scale \"ten\" (use \u00D70.1 or \u00F7100)");
}

const std::vector<std::string> header{"address", "name", "offset", "min", "max"};

TEST(CsvCells, Numbers) {
    const std::vector<std::string> cells{"7", "t", " -40 ", "1,5", ""};
    const CsvRow semicolon{header, cells, 12, true};
    EXPECT_EQ(mb_core::number_cell(semicolon, "offset"), -40.0);
    EXPECT_EQ(mb_core::number_cell(semicolon, "min"), 1.5);  // decimal comma
    EXPECT_EQ(mb_core::number_cell(semicolon, "max"), std::nullopt);
    EXPECT_EQ(mb_core::number_cell(semicolon, "sentinel"), std::nullopt);  // no such column

    const CsvRow comma{header, cells, 12, false};
    // Without the semicolon flag a comma is no decimal sign, so the cell that gave 1.5 above now
    // fails.
    EXPECT_EQ(mb_core::number_cell(comma, "min").error(), (CsvRowError{"\"1,5\" is not a number", "min", 12}));

    const std::vector<std::string> short_row{"7", "t"};
    EXPECT_EQ(mb_core::number_cell(CsvRow{header, short_row, 3, false}, "max"), std::nullopt);

    // Puts the text under offset, the third header name, and leaves the later columns out. cells
    // is local, so the result must not refer to it after the return.
    auto read = [](std::string cell) {
        const std::vector<std::string> cells{"0", "n", std::move(cell)};
        return mb_core::number_cell(CsvRow{header, cells, 2, false}, "offset");
    };
    EXPECT_EQ(read("1e3"), 1000.0);
    EXPECT_EQ(read("+.5"), 0.5);
    EXPECT_EQ(read("5."), 5.0);
    EXPECT_EQ(read("-2.5E-1"), -0.25);
    // Too large a number becomes infinity and too small a one becomes zero; neither is an error,
    // unlike the overflow in a scale cell.
    EXPECT_EQ(read("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read("1e-400"), 0.0);
    EXPECT_EQ(read("-inf"), -std::numeric_limits<double>::infinity());  // as the export writes it
    // The first star opens the result, the second the optional number in it. NaN equals nothing,
    // itself included, so EXPECT_EQ would not work here.
    EXPECT_TRUE(std::isnan(**read("NaN")));
    for (const char* bad : {"1e", ".", "e5", "0x10", "1 000", "--1", "infinity", "nan", "1.2.3"})
        EXPECT_EQ(read(bad).error().message, std::string("\"") + bad + "\" is not a number") << bad;
}

TEST(CsvCells, Sentinels) {
    // Semicolon, bar and blank all separate, and empty items between them are dropped, so ";; +7
    // |" below gives one value.
    EXPECT_EQ(mb_core::sentinel_items("32767; -32768 | 65535", 4), (std::vector<std::int64_t>{32767, -32768, 65535}));
    EXPECT_EQ(mb_core::sentinel_items("", 4), std::vector<std::int64_t>{});
    EXPECT_EQ(mb_core::sentinel_items(";; +7 |", 4), std::vector<std::int64_t>{7});
    EXPECT_EQ(mb_core::sentinel_items("-9223372036854775808 9223372036854775807", 4),
              (std::vector<std::int64_t>{INT64_MIN, INT64_MAX}));
    EXPECT_EQ(mb_core::sentinel_items("32767;abc", 9).error(), (CsvRowError{"\"abc\" is not an integer", "sentinel", 9}));
    for (const char* bad : {"9223372036854775808", "+-1", "1.0", "-", "1e3"})
        EXPECT_EQ(mb_core::sentinel_items(bad, 1).error().message, std::string("\"") + bad + "\" is not an integer");
}

TEST(CsvCells, AddressError) {
    const std::vector<std::string> cells{" 65536 ", "t"};
    // csv_column returns the error itself: 65536 is one past the last address, and the row without
    // cells below reads as empty text.
    EXPECT_EQ(mb_core::csv_column(CsvRow{header, cells, 5, false}),
              (CsvRowError{"\"65536\" is not an address 0..=65535", "address", 5}));
    const std::vector<std::string> none;
    EXPECT_EQ(mb_core::csv_column(CsvRow{header, none, 6, false}).message, "\"\" is not an address 0..=65535");
}

}  // namespace
