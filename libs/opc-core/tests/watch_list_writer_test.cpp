/*
 * Checks that a watch list is written as the expected YAML, that invalid lists are refused, and
 * that written text reads back as an equal list. A small valid list is the common starting point:
 * it is written as it stands, changed once per refusal case, and extended with awkward texts and
 * numbers for the round trip. Quoting is tested on its own by writing a scalar and parsing it
 * again. The round trip at the end joins the writer and the reader, so a rule changed in one of
 * them alone tends to show up there.
 */
#include <opc_core/watchlist/watch_list.hpp>
#include <opc_core/watchlist/yaml.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::watchlist;

// Values the writer has to refuse: a list can hold them in memory, but the file format has no
// duration or deadband for them.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Valid as it stands, which the refusal cases depend on: each changes one thing and expects an
// error from that alone. The first item refers to the alias `plant`, so the namespace entry can't
// be removed without making the list invalid; the second sets nothing but its node.
WatchList tanks() {
    WatchList list;
    list.application_uri = "urn:plant:server";
    list.namespaces = {{"plant", "urn:plant"}};
    list.subscription_name = "Tanks";
    list.publishing_interval_ms = 500;
    list.keep_alive_count = 10;
    list.items = {
        WatchItem{NodeRef{NodeRef::Alias{"plant", std::string("Tank1.Level")}}, "Tank 1 level", 250, 5,
                  Deadband{Deadband::Percent{2}}},
        WatchItem{NodeRef{NodeRef::Plain{std::uint32_t{2258}}}, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt},
    };
    return list;
}

TEST(WatchListToYaml, WritesEveryFieldInFileOrder) {
    auto text = tanks().to_yaml();
    ASSERT_TRUE(text) << text.error().message();
    // Compared as a whole, so key order, indentation and the final newline are all fixed.
    // `lifetimeCount` is absent because it was never set.
    EXPECT_EQ(*text,
              "# Tamsel watch list. NodeIds are stored by namespace URI, never by index.\n"
              "version: 1\n"
              "server:\n"
              "  applicationUri: urn:plant:server\n"
              "namespaces:\n"
              "  plant: urn:plant\n"
              "subscription:\n"
              "  name: Tanks\n"
              "  publishingInterval: 500ms\n"
              "  keepAliveCount: 10\n"
              "items:\n"
              "  - node: plant:s=Tank1.Level\n"
              "    label: Tank 1 level\n"
              "    sampling: 250ms\n"
              "    queue: 5\n"
              "    deadband: { percent: 2 }\n"
              "  - node: i=2258\n");
}

// Optional parts disappear when unset, including the whole `namespaces` block. `applicationUri`,
// `name` and `items` are still written, as "" and [], because the reader reports an error when one
// of those keys is missing.
TEST(WatchListToYaml, LeavesOutWhatIsNotSet) {
    WatchList list;
    // The shortest form of this number would use an exponent; the file must show 0.0000001ms.
    list.publishing_interval_ms = 1e-7;
    list.lifetime_count = 4294967295u;
    auto text = list.to_yaml();
    ASSERT_TRUE(text) << text.error().message();
    EXPECT_EQ(*text,
              "# Tamsel watch list. NodeIds are stored by namespace URI, never by index.\n"
              "version: 1\n"
              "server:\n"
              "  applicationUri: \"\"\n"
              "subscription:\n"
              "  name: \"\"\n"
              "  publishingInterval: 0.0000001ms\n"
              "  lifetimeCount: 4294967295\n"
              "items: []\n");
}

TEST(WatchListToYaml, WritesNumbersInFullWithoutExponent) {
    WatchList list = tanks();
    list.publishing_interval_ms = 250.5;
    // 1e22 is exactly representable as a double, so its full form is a 1 followed by 22 zeros with
    // no stray digits.
    list.items[0].sampling_interval_ms = 1e22;
    // Zero and one hundred are the inclusive ends of the allowed ranges and have to be written,
    // not refused.
    list.items[0].deadband = Deadband{Deadband::Absolute{0}};
    list.items[1].deadband = Deadband{Deadband::Percent{100}};
    auto text = list.to_yaml();
    ASSERT_TRUE(text) << text.error().message();
    EXPECT_NE(text->find("  publishingInterval: 250.5ms\n"), std::string::npos);
    EXPECT_NE(text->find("    sampling: 10000000000000000000000ms\n"), std::string::npos);
    EXPECT_NE(text->find("    deadband: { absolute: 0 }\n"), std::string::npos);
    EXPECT_NE(text->find("    deadband: { percent: 100 }\n"), std::string::npos);
}

// The function edits a valid list in place. A null error means the changed list must still be
// written.
struct CheckCase {
    const char* name;
    std::function<void(WatchList&)> change;
    const char* error;
};

const std::vector<CheckCase> check_cases{
    {"alias_not_valid", [](WatchList& l) { l.namespaces[0].alias = "1plant"; },
     "line 0: `namespaces`: `1plant` is not a valid alias"},
    {"alias_twice", [](WatchList& l) { l.namespaces.push_back({"plant", "urn:other"}); },
     "line 0: `namespaces`: the alias `plant` is declared twice"},
    {"empty_uri", [](WatchList& l) { l.namespaces[0].uri.clear(); },
     "line 0: `namespaces`: the alias `plant` has an empty URI"},
    // One entry's tests all run before the next entry's.
    {"checks_in_entry_order", [](WatchList& l) { l.namespaces = {{"a", ""}, {"2b", "urn:b"}}; },
     "line 0: `namespaces`: the alias `a` has an empty URI"},
    {"interval_infinite", [](WatchList& l) { l.publishing_interval_ms = inf; },
     "line 0: `publishingInterval`: must be a finite, non-negative number of milliseconds"},
    {"interval_nan", [](WatchList& l) { l.publishing_interval_ms = nan; },
     "line 0: `publishingInterval`: must be a finite, non-negative number of milliseconds"},
    {"interval_negative", [](WatchList& l) { l.publishing_interval_ms = -1; },
     "line 0: `publishingInterval`: must be a finite, non-negative number of milliseconds"},
    {"node_empty_uri", [](WatchList& l) { l.items[1].node = NodeRef{NodeRef::Uri{"", std::uint32_t{1}}}; },
     "line 0: `node`: an empty namespace URI"},
    {"node_alias_not_declared", [](WatchList& l) { l.namespaces.clear(); },
     "line 0: `node`: the alias `plant` is not declared"},
    {"sampling_nan", [](WatchList& l) { l.items[1].sampling_interval_ms = nan; },
     "line 0: `sampling`: must be a finite, non-negative number of milliseconds"},
    {"absolute_negative", [](WatchList& l) { l.items[1].deadband = Deadband{Deadband::Absolute{-1}}; },
     "line 0: `deadband`: absolute must be finite and not negative"},
    {"absolute_infinite", [](WatchList& l) { l.items[1].deadband = Deadband{Deadband::Absolute{inf}}; },
     "line 0: `deadband`: absolute must be finite and not negative"},
    {"percent_above_100", [](WatchList& l) { l.items[1].deadband = Deadband{Deadband::Percent{100.5}}; },
     "line 0: `deadband`: percent must be between 0 and 100"},
    {"percent_nan", [](WatchList& l) { l.items[1].deadband = Deadband{Deadband::Percent{nan}}; },
     "line 0: `deadband`: percent must be between 0 and 100"},
    {"negative_zero_passes", [](WatchList& l) { l.publishing_interval_ms = -0.0; }, nullptr},
};

TEST(WatchListToYaml, RefusesWhatItsReaderWouldRefuse) {
    for (const CheckCase& c : check_cases) {
        // A new list for each case, so that one change can't leak into the next.
        WatchList list = tanks();
        c.change(list);
        auto text = list.to_yaml();
        if (c.error) {
            ASSERT_FALSE(text) << c.name;
            EXPECT_EQ(text.error().message(), c.error) << c.name;
            EXPECT_EQ(text.error().line(), 0u) << c.name;
        } else {
            EXPECT_TRUE(text) << c.name << ": " << text.error().message();
        }
    }
}

// The raw text and the exact form in which it must appear after `label: `.
struct ScalarCase {
    std::string text;
    const char* written;
};

// The writer quotes more than its own reader needs, so that other YAML readers also see text:
// `a#b` is quoted although the reader takes `urn:s#1` plain. A colon forces quotes at the end or
// before a space, not inside `urn:x:y`. The length 4 keeps the NUL byte, which a plain C string
// would cut off. The literal with U+2028 is split in two because `b` is a hex digit and would be
// taken into the escape before it.
const ScalarCase scalar_cases[] = {
    // Words and numbers some YAML reader would type
    {"ON", "\"ON\""},
    {"No", "\"No\""},
    {"NaN", "\"NaN\""},
    {"null", "\"null\""},
    {"~", "\"~\""},
    {"12", "\"12\""},
    {"-5", "\"-5\""},
    {"1e5", "\"1e5\""},
    {"Infinity", "\"Infinity\""},
    {"0x1F", "\"0x1F\""},
    {"1_000", "\"1_000\""},
    {"12:30", "\"12:30\""},
    {"2024-01-31", "\"2024-01-31\""},
    {"3abc", "\"3abc\""},
    // Plain
    {"3g", "3g"},
    {"Pump 1 (main)", "Pump 1 (main)"},
    {"nsu=urn:x:y;i=5", "nsu=urn:x:y;i=5"},
    {"/tank/level", "/tank/level"},
    {"_x", "_x"},
    {"Pumpe Süd", "Pumpe Süd"},
    // Characters and places that end or change a plain scalar
    {"", "\"\""},
    {" ", "\" \""},
    {"a ", "\"a \""},
    {"a  b", "\"a  b\""},
    {"x:", "\"x:\""},
    {"a: b", "\"a: b\""},
    {"-a", "\"-a\""},
    {"[a]", "\"[a]\""},
    {"°C", "\"°C\""},
    {"a#b", "\"a#b\""},
    {"it's", "\"it's\""},
    // Escapes
    {"a\tb", "\"a\\tb\""},
    {"a\nb\r", "\"a\\nb\\r\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"back\\slash", "\"back\\\\slash\""},
    {std::string("nul\0", 4), "\"nul\\0\""},
    {"\x01\x7f", "\"\\u0001\\u007F\""},
    {"\xC2\x85", "\"\\u0085\""},
    {"a\xE2\x80\xA8" "b", "\"a\\u2028b\""},
    {"\xEF\xBB\xBF", "\"\\uFEFF\""},
};

TEST(WriteScalar, PlainOnlyWhenItReadsBackAsTheSameText) {
    for (const ScalarCase& c : scalar_cases) {
        std::string out = "label: ";
        write_scalar(out, c.text);
        // "label: " is 7 characters long, so the rest is exactly what the writer appended.
        EXPECT_EQ(out.substr(7), c.written) << c.text;
        // The trailing comment shows that the scalar ends where it should: if the value ran on,
        // the comment would become part of the text.
        auto back = hvx_core::yaml::parse_document(out + " # a comment");
        ASSERT_TRUE(back) << c.text << ": " << back.error().text;
        const auto* value = back->find("label");
        // Checks the pointer before it is used; a failure ends the whole loop, not just this case.
        ASSERT_TRUE(value && value->value.is_scalar()) << c.text;
        EXPECT_EQ(value->value.text, c.text);
    }
}

// Accepts more than real numbers: `1.2.3` and `12:30` are not floats but count because some YAML
// readers may give them a type. The words for infinity and NaN match in different letter cases,
// with an optional sign.
TEST(LooksLikeNumber, TakesFloatsAndDigitLedCodes) {
    for (const char* text : {"12", "+1.5", "-.5", "1e-3", "inf", "-Infinity", "NAN", "0o17", "0b101", "1.2.3", "12:30"})
        EXPECT_TRUE(looks_like_number(text)) << text;
    // A lone `.`, an exponent without digits before it, a double sign or an inner space is not
    // enough, and neither is the cut-off word `in`. `3g` shows that a leading digit alone does not
    // decide it.
    for (const char* text : {"", "e5", ".", "x1", "3g", "1 2", "--1", "in"}) EXPECT_FALSE(looks_like_number(text)) << text;
}

// Lists whose every text and number goes through a quoting or number rule.
std::vector<WatchList> round_trip_fixtures() {
    // The plain list and a default one come first, so the round trip also covers a list with no
    // items and empty texts.
    std::vector<WatchList> lists{tanks(), WatchList{}};

    WatchList tricky = tanks();
    tricky.application_uri = "urn:a#b: c";
    // The third alias is the word `null` and its URI is `~`. Both would read back as null if they
    // were written without quotes.
    tricky.namespaces = {{"plant", "urn:x, y"}, {"_di-2", "http://opcfoundation.org/UA/DI/"}, {"null", "~"}};
    tricky.subscription_name = "null";
    tricky.publishing_interval_ms = -0.0;
    tricky.lifetime_count = 0;
    const char* labels[] = {"", " ", "ON", "12:30", "a: b", "x:", "tab\there", "line\nbreak", "say \"hi\"", "#1",
                            "Pumpe Süd", "\xE2\x80\xA8", "- item", "{a}", "&anchor", "'quoted'"};
    // Includes the smallest positive double, the largest finite one, and a sum that needs 17
    // significant digits, so lost precision would break the comparison after reading.
    double numbers[] = {250.5, 1e-7, 1e22, 5e-324, std::numeric_limits<double>::max(), 0.1 + 0.2};
    std::size_t n = 0;
    for (const char* label : labels) {
        // There are fewer numbers than labels, so they repeat: the seventh label gets 250.5 again.
        // `n` is already incremented when the next statement uses it, so the first item has queue
        // 1 and an absolute deadband of 250.5, and the second has queue 2 and a percent deadband.
        const double number = numbers[n++ % std::size(numbers)];
        tricky.items.push_back(WatchItem{NodeRef{NodeRef::Alias{"_di-2", std::string(label)}}, std::string(label),
                                         number, std::uint32_t(n),
                                         n % 2 ? Deadband{Deadband::Absolute{number}} : Deadband{Deadband::Percent{1e-7}}});
    }
    // `;` ends the URI part of a node and `%` starts an escape, so both have to be escaped inside
    // the URI and restored on reading.
    tricky.items.push_back(WatchItem{NodeRef{NodeRef::Uri{"urn:a;b%", std::string("Tank \"A\"; #2")}}, std::nullopt,
                                     std::nullopt, std::nullopt, Deadband{Deadband::Percent{100}}});
    tricky.items.push_back(WatchItem{NodeRef{NodeRef::Plain{ByteString{0, 1, 254}}}, "b", std::nullopt, std::nullopt,
                                     std::nullopt});
    // A sampling interval and a queue of 0 are set values. They must be written and read back as
    // 0, not treated as unset.
    tricky.items.push_back(WatchItem{
        NodeRef{NodeRef::Plain{Guid{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}}},
        std::nullopt, 0, 0, Deadband{Deadband::Absolute{-0.0}}});
    lists.push_back(std::move(tricky));
    return lists;
}

// Equality shows that nothing was lost. Writing the list that was read must then give the same
// text again, which could also reveal a difference that equality hides, such as -0.0 against 0.0.
TEST(WatchListRoundTrip, ReadsBackWhatItWrote) {
    for (const WatchList& list : round_trip_fixtures()) {
        auto text = list.to_yaml();
        ASSERT_TRUE(text) << text.error().message();
        auto back = yaml::read_watch_list(*text);
        ASSERT_TRUE(back) << back.error().message() << "\n" << *text;
        EXPECT_EQ(*back, list) << *text;
        EXPECT_EQ(back->to_yaml(), text);
    }
}

}  // namespace
