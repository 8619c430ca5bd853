#include <hvx_core/log.hpp>

#include <gtest/gtest.h>

#include <mutex>

using hvx_core::log::Filter;
using hvx_core::log::Level;

namespace {

struct FilterCase {
    const char* name;
    const char* directives;
    const char* target;
    Level level;
    bool passes;
};

const FilterCase filter_cases[] = {
    {"level_applies_to_every_target", "debug", "halvex::secrets", Level::Debug, true},
    {"level_below_directive_refused", "info", "halvex::secrets", Level::Debug, false},
    {"debug_reaches_font_module", "debug", "tessel_ui::fonts", Level::Debug, true},
    {"longest_prefix_wins_over_global", "warn,halvex::crash=debug", "halvex::crash", Level::Debug, true},
    {"other_target_keeps_global", "warn,halvex::crash=debug", "halvex::registry", Level::Info, false},
    {"longest_prefix_can_silence", "debug,halvex=off", "halvex::crash", Level::Error, false},
    {"uncovered_target_refused", "halvex=trace", "mb_engine", Level::Error, false},
    {"empty_items_skipped", ",,info,,", "x", Level::Info, true},
    {"commas_only_is_off", ",,,", "x", Level::Error, false},
    {"empty_text_is_off", "", "x", Level::Error, false},
};

class FilterDirectives : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterDirectives, DecideByLongestPrefix) {
    const auto& c = GetParam();
    auto filter = Filter::parse(c.directives);
    ASSERT_TRUE(filter) << "did not parse: " << c.directives;
    EXPECT_EQ(filter->allows(c.target, c.level), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Table, FilterDirectives, testing::ValuesIn(filter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilterParse, RefusesWhatIsNoDirective) {
    for (const char* bad : {"warn,foo=loud", "loud", "foo", "=warn", "a b=warn", "warn=", "x=y=warn"})
        EXPECT_FALSE(Filter::parse(bad)) << bad;
}

TEST(FilterDefault, WarningsEverywhereErrorsOnlyForFonts) {
    Filter f = Filter::default_filter();
    EXPECT_TRUE(f.allows("halvex::registry", Level::Warn));
    EXPECT_FALSE(f.allows("halvex::registry", Level::Info));
    EXPECT_FALSE(f.allows("tessel_ui::fonts", Level::Warn));
    EXPECT_TRUE(f.allows("tessel_ui::fonts", Level::Error));
    EXPECT_TRUE(f.allows("tessel_ui::theme", Level::Warn));
}

struct LineCase {
    const char* name;
    Level level;
    std::vector<hvx_core::log::SpanInfo> spans;
    std::vector<hvx_core::log::Field> fields;
    const char* expected;
};

TEST(LogLine, MatchesTheFileFormat) {
    using namespace std::chrono;
    // 2026-01-31T08:15:02.123456Z
    auto when = system_clock::time_point(seconds(1769847302) + microseconds(123456));
    const LineCase cases[] = {
        {"crash_record", Level::Error, {}, {}, "2026-01-31T08:15:02.123456Z ERROR halvex::crash: boom\n"},
        {"warn_is_right_aligned", Level::Warn, {}, {}, "2026-01-31T08:15:02.123456Z  WARN halvex::crash: boom\n"},
        {"fields_text_quoted",
         Level::Info,
         {},
         {{"path", std::string("a \"b\"")}, {"count", 3}, {"ok", true}},
         "2026-01-31T08:15:02.123456Z  INFO halvex::crash: boom path=\"a \\\"b\\\"\" count=3 ok=true\n"},
        {"spans_outermost_first",
         Level::Debug,
         {{"engine", {}}, {"conn", {{"id", std::string("plc1")}}}},
         {},
         "2026-01-31T08:15:02.123456Z DEBUG engine:conn{id=\"plc1\"}: halvex::crash: boom\n"},
    };
    for (const auto& c : cases) {
        std::string line = hvx_core::log::format_line(when, c.level, c.spans, "halvex::crash", "boom", c.fields);
        EXPECT_EQ(line, c.expected) << c.name;
    }
}

TEST(LogTime, PadsAndKeepsMicroseconds) {
    using namespace std::chrono;
    EXPECT_EQ(hvx_core::log::format_time(system_clock::time_point{}), "1970-01-01T00:00:00.000000Z");
    EXPECT_EQ(hvx_core::log::format_time(system_clock::time_point(seconds(1700000000) + microseconds(7))),
              "2023-11-14T22:13:20.000007Z");
}

class CollectingSink : public hvx_core::log::Sink {
public:
    void write(std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(LogSubscriber, FirstInstallStaysAndFiltersRecords) {
    hvx_core::log::uninstall_for_tests();
    auto sink = std::make_shared<CollectingSink>();
    ASSERT_TRUE(hvx_core::log::install(*Filter::parse("info"), sink));
    EXPECT_FALSE(hvx_core::log::install(*Filter::parse("trace"), std::make_shared<CollectingSink>()));

    bool formatted = false;
    auto expensive = [&] {
        formatted = true;
        return std::string("never");
    };
    HVX_DEBUG("halvex::test", expensive());
    EXPECT_FALSE(formatted) << "a filtered record must not build its message";
    HVX_WARN("halvex::test", "kept", {"n", 1});
    {
        hvx_core::log::SpanGuard span("outer");
        HVX_INFO("halvex::test", "inside");
    }
    hvx_core::log::uninstall_for_tests();
    ASSERT_EQ(sink->lines.size(), 2u);
    EXPECT_TRUE(sink->lines[0].ends_with(" WARN halvex::test: kept n=1\n")) << sink->lines[0];
    EXPECT_TRUE(sink->lines[1].ends_with(" INFO outer: halvex::test: inside\n")) << sink->lines[1];
}

}  // namespace
