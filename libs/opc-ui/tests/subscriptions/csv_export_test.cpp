// The subscription CSV export: its cells (hostile server texts neutralised, quoting, numbers
// exact) and a whole export written to a real file by the export's own writer.
#include <opc_ui/csv/export.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/subscriptions/csv.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

using opc_core::Variant;

// name becomes part of the generated test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct CsvTextCase {
    const char* name;
    std::string text;
    std::string cell;
};

// A leading =, +, - or @ gets an apostrophe in front; a comma, quote, line feed or carriage return
// puts the cell in quotes with inner quotes doubled. "+1+1" needs just the apostrophe, the
// HYPERLINK text needs both, and "a=b" stays as it is because its = is not first.
const CsvTextCase text_cases[] = {
    {"plain", "Pump 1", "Pump 1"},
    {"formula", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
    {"plus", "+1+1", "'+1+1"},
    {"minus", "-2", "'-2"},
    {"at", "@SUM(A1)", "'@SUM(A1)"},
    {"comma", "a,b", "\"a,b\""},
    {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"line_feed", "a\nb", "\"a\nb\""},
    {"carriage_return", "a\rb", "\"a\rb\""},
    {"formula_later_is_text", "a=b", "a=b"},
    {"empty", "", ""},
};

class CsvTextCell : public testing::TestWithParam<CsvTextCase> {};

// The order shows in the HYPERLINK case: the apostrophe stands inside the outer quotes, so it is
// part of the cell's content.
TEST_P(CsvTextCell, NeutralisedThenQuoted) { EXPECT_EQ(opc_ui::csv::text_cell(GetParam().text), GetParam().cell); }

INSTANTIATE_TEST_SUITE_P(Cells, CsvTextCell, testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// No text means the value is not written as a number, which is different from an empty text.
struct NumberCase {
    const char* name;
    Variant value;
    std::optional<std::string> text;
};

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through double would print
// ...992. The 8-bit values must come out as digits and not as characters. Doubles are written
// without an exponent, 1.5e-7 as 0.00000015. NaN, infinity, a boolean and the string "7" give no
// number.
const NumberCase number_cases[] = {
    {"int64_min", Variant{std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
    {"int64_past_2_53", Variant{std::int64_t{9007199254740993}}, "9007199254740993"},
    {"uint64_max", Variant{std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
    {"sbyte", Variant{std::int8_t{-5}}, "-5"},
    {"byte", Variant{std::uint8_t{200}}, "200"},
    {"double_large", Variant{1e20}, "100000000000000000000"},
    {"double_small", Variant{1.5e-7}, "0.00000015"},
    {"double_plain", Variant{21.5}, "21.5"},
    {"double_negative_small", Variant{-2.5e-10}, "-0.00000000025"},
    {"nan", Variant{std::numeric_limits<double>::quiet_NaN()}, std::nullopt},
    {"infinity", Variant{std::numeric_limits<double>::infinity()}, std::nullopt},
    {"boolean_is_no_number", Variant{true}, std::nullopt},
    {"string_is_no_number", Variant{opc_core::NullableString("7")}, std::nullopt},
};

class CsvNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(CsvNumber, ExactIntegersAndShortestDoublesWithoutExponent) {
    EXPECT_EQ(opc_ui::csv::number_text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Numbers, CsvNumber, testing::ValuesIn(number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One subscription name with the two file names made from it, for the CSV export and for the watch
// list.
struct SubscriptionNameCase {
    const char* name;
    const char* subscription;
    const char* csv;
    const char* watch;
};

const SubscriptionNameCase subscription_name_cases[] = {
    {"separators", "Pumps / Line 2", "pumps-line-2.csv", "pumps-line-2.uawatch.yaml"},
    {"nothing_left", "---", "items.csv", "watch-list.uawatch.yaml"},
    {"other_scripts", "\xc3\x9c" "berdruck / \xc3\x96lstand", "\xc3\x9c" "berdruck-\xc3\x96lstand.csv",
     "\xc3\xbc" "berdruck-\xc3\xb6lstand.uawatch.yaml"},
};

class SubscriptionFileName : public testing::TestWithParam<SubscriptionNameCase> {};

TEST_P(SubscriptionFileName, LettersAndDigitsJoinedByDashes) {
    EXPECT_EQ(opc_ui::dialogs::csv_file_name(GetParam().subscription), GetParam().csv);
    EXPECT_EQ(opc_ui::dialogs::watch_file_name(GetParam().subscription), GetParam().watch);
}

INSTANTIATE_TEST_SUITE_P(Names, SubscriptionFileName, testing::ValuesIn(subscription_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds one row whose handle also makes its NodeId: handle 3 gives ns=2;s=N3, so a line in the
// file can be traced to its item. Without with_source, the source time alone is zeroed.
opc_ui::items::SnapshotItem csv_item(std::string name, opc_core::Value value, std::string units, std::uint32_t handle,
                                std::int64_t time_ms = 0, bool with_source = true) {
    auto row = std::make_shared<opc_ui::items::ItemRow>();
    row->name = std::move(name);
    row->value = std::move(value);
    row->units = std::move(units);
    row->handle = opc_engine::ItemHandle{handle};
    row->node.namespace_index = 2;
    row->node.identifier = std::string("N") + std::to_string(handle);
    row->time_ms = time_ms;
    // Zero stands for no timestamp and gives an empty cell, as the rows built with the default
    // time show.
    row->source_time_ms = with_source ? time_ms : 0;
    row->server_time_ms = time_ms;
    row->status = 0x80340000;  // Bad_NodeIdUnknown
    return {row, 0, false};
}

// Follows six items through the choice of rows, the cell rules and the writer to the bytes on
// disk. Names, units and string values all come from the server, so a formula character is tried
// in each of the three.
TEST(SubscriptionCsvExport, HostileTextsAndWideIntegersReachTheFileIntact) {
    opc_ui::live::ConnSnapshot conn;
    conn.id = "plant";
    opc_ui::items::SubscriptionRow sub;
    sub.name = "Hostile";
    sub.items = {
        csv_item("=cmd|' /C calc'!A0", opc_core::Value{Variant{std::numeric_limits<std::int64_t>::max()}}, "@unit", 1,
             1'714'552'200'250),
        csv_item("Total, \"all\"", opc_core::Value{Variant{std::numeric_limits<std::uint64_t>::max()}}, "", 2),
        csv_item("Note", opc_core::Value{Variant{opc_core::NullableString("-1+1")}}, "+x", 3),
        csv_item("Left out", opc_core::Value{Variant{false}}, "", 4),
        csv_item("Empty", opc_core::Value{}, "", 5),
        csv_item("Server time only", opc_core::Value{}, "", 6, 1'714'552'200'250, false),
    };
    // Handle 4 is missing, so "Left out" must not appear. Handle 5 comes first here but its row is
    // expected after 3: rows keep the subscription's order, not that of the choice.
    const std::vector<opc_engine::ItemHandle> chosen{opc_engine::ItemHandle{5}, opc_engine::ItemHandle{1},
                                                     opc_engine::ItemHandle{2}, opc_engine::ItemHandle{3},
                                                     opc_engine::ItemHandle{6}};
    auto csv = opc_ui::subscriptions::subscription_csv(conn, sub, chosen, opc_ui::proto::Notation::Index);
    // Counts the items without the header line, which makes six lines in the file.
    EXPECT_EQ(csv.rows, 5u);

    hvx_test::TempDir dir;
    auto written = opc_ui::csv::start_export(dir / "hostile.csv", csv.text, csv.rows, {});
    // Waits for the writer's answer; reading the file before it could find it missing or half
    // written.
    auto answer = written.recv();
    // Two separate checks: that an answer arrived at all, and then that the answer itself is a
    // success and not an error.
    ASSERT_EQ(answer.status, hvx_core::RecvStatus::Value);
    ASSERT_TRUE(*answer.value) << answer.value->error();
    // The whole text is compared, so column order and line ends count too. The string "-1+1" gets
    // an apostrophe, though a negative number such as -5 is written bare. The widest 64-bit
    // integers keep their last digit, and "Server time only" leaves just its source column empty.
    EXPECT_EQ(hvx_test::read_text(dir / "hostile.csv"),
              "display_name,node_id,value,unit,status,source_timestamp,server_timestamp\n"
              "'=cmd|' /C calc'!A0,ns=2;s=N1,9223372036854775807,'@unit,Bad_NodeIdUnknown,"
              "2024-05-01T08:30:00.250Z,2024-05-01T08:30:00.250Z\n"
              "\"Total, \"\"all\"\"\",ns=2;s=N2,18446744073709551615,,Bad_NodeIdUnknown,,\n"
              "Note,ns=2;s=N3,'-1+1,'+x,Bad_NodeIdUnknown,,\n"
              "Empty,ns=2;s=N5,,,Bad_NodeIdUnknown,,\n"
              "Server time only,ns=2;s=N6,,,Bad_NodeIdUnknown,,2024-05-01T08:30:00.250Z\n");
}

}  // namespace
