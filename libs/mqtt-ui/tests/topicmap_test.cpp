// Topic-map files written and read back, their parse errors, the maps folder with a broken file,
// and the reading of an entry's value (and of a JSON tag) from a topic's last message.
#include <mqtt_ui/proto/tag_read.hpp>
#include <mqtt_ui/topic_maps/loaded.hpp>
#include <mqtt_ui/topic_maps/file.hpp>
#include <mqtt_ui/topic_maps/reading.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace tm = mqtt_ui::topic_maps;
using tm::Entry;
using tm::MapDoc;

// Builds an entry addressed by a JSON path. The five fields are topic, metric, path, tag and unit;
// the metric stays nullopt because an entry must have a metric or a path, not both.
Entry json_entry(std::string topic, std::string path, std::string tag, std::string unit = {}) {
    return Entry{std::move(topic), std::nullopt, std::move(path), std::move(tag), std::move(unit)};
}

TEST(TopicMapFile, AwkwardValuesComeBackAsWritten) {
    MapDoc doc;
    doc.broker = "plant: north #2";  // needs quoting, and the broker line carries a comment after it
    // The entries mix metric and path addressing and put the awkward text in each of the fields: a
    // lone quote as a unit, a leading blank in a topic, backslash before quote, and CR LF inside a
    // unit.
    doc.entries = {
        Entry{"$SYS/broker/load", "temp", std::nullopt, "sys.load", "\""},
        json_entry("plant/a", "$.v[\"x\"]", "multi\nline tag", "°C"),
        json_entry(" padded", "$", "a\\\"b", "line1\r\nline2"),
        Entry{"%", "m: x", std::nullopt, "t #1", ""},
        Entry{"plain/topic", "a:b", std::nullopt, "'quoted'", ""},
        Entry{"null", "~", std::nullopt, "null", ""},  // written plain, read back as names
    };
    // A Sparkplug group may hold anything but "+", "/" and "#"; inside the sparkplug line's braces
    // commas, brackets and braces are the awkward ones.
    for (const char* group : {"line,a}", "Line[2]", "a}b", "{x", "a]"}) {
        // The same document is written once for each group, so the trace tells which group broke a
        // check.
        SCOPED_TRACE(group);
        doc.group = group;
        const std::string text = tm::write_map(doc, "plant.mqmap.yaml", "Plant broker");
        EXPECT_EQ(text.find("\nline tag"), std::string::npos) << "a value never spills onto a second line";
        const auto back = tm::parse_map(text);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, doc);
        // Writing the parsed map again must give the same bytes, so opening and saving an
        // unchanged map leaves its file as it was.
        EXPECT_EQ(tm::write_map(*back, "plant.mqmap.yaml", "Plant broker"), text);

        // A new folder for each group keeps load_maps at exactly one file. This repeats the round
        // trip through the disk, where the map must also pass whatever load_maps checks.
        const hvx_test::TempDir dir;
        ASSERT_TRUE(hvx_core::write_atomic(dir.path() / "plant.mqmap.yaml", text));
        const auto maps = tm::load_maps(dir.path());
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0].load_error, std::nullopt) << text;
        EXPECT_EQ(maps[0].saved, doc) << "the saved map opens again as it was";
    }
}

// Every value the writer writes, in every place a value stands, opens again as it was.
TEST(TopicMapFile, EveryWrittenValueReadsBack) {
    // Each value is tried as broker, group, topic, metric, path, tag and unit at once. The list
    // holds words, quotes and leading signs that would change meaning if they were written without
    // care.
    for (const std::string value : {"null", "~", "true", "a\t#b", "x: y", "it's", "C:\\dir", "  padded\t", "#x", "- a",
                                    "[a]", "&a", "'x'", "a\\\"b\"", ""}) {
        SCOPED_TRACE(value);
        const std::string name = value.empty() ? "t" : value;  // an entry needs a topic and a tag
        // With the empty value the metric of the first entry and the path of the second are
        // present but empty. They must not come back as nullopt: an entry with neither is refused
        // with "give a metric or a path".
        MapDoc doc{value, {Entry{name, value, std::nullopt, name, value}, json_entry(name, value, name, value)}, std::nullopt};
        // The group stays nullopt for the empty value, so an empty group is not part of this round
        // trip.
        if (!value.empty()) doc.group = value;
        const hvx_test::TempDir dir;
        ASSERT_TRUE(hvx_core::write_atomic(dir.path() / "plant.mqmap.yaml", tm::write_map(doc, "plant.mqmap.yaml", "Plant broker")));
        const auto maps = tm::load_maps(dir.path());
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0].load_error, std::nullopt);
        EXPECT_EQ(maps[0].saved, doc);
    }
}

TEST(TopicMapFile, ALineBreakInTheBrokersNameStaysInItsComment) {
    const MapDoc doc{"plant-broker", {Entry{"plant/t", "temp", std::nullopt, "plant.t", ""}}, std::nullopt};
    // The third argument ends up in the comment behind the broker. Copied raw, its breaks would
    // make real lines of it: an entry for topic x, then a line "B" without a colon. Comparing the
    // whole document afterwards also catches an entry that slipped in and parsed well.
    const std::string text =
        tm::write_map(doc, "plant.mqmap.yaml", "Plant\nentries:\n  - topic: x\n    tag: t\n    metric: m\r\nB");
    const auto back = tm::parse_map(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, doc) << text;
}

TEST(TopicMapFile, LinesAsWritten) {
    MapDoc doc{"plant-broker", {Entry{"spBv1.0/plant/DDATA/line-a/pump-1", "temp", std::nullopt, "pump_1.temp", "°C"}}, "plant"};
    // The whole text is compared, so the order of the lines, the indents, the three blanks before
    // the broker's comment and the final line break are all fixed here. The topic with its slashes
    // and dots stays plain, while the unit with its degree sign is quoted.
    EXPECT_EQ(tm::write_map(doc, "plant.mqmap.yaml", "Plant"),
              "# plant.mqmap.yaml · topics and metrics → project tags\n"
              "version: 1\n"
              "broker: plant-broker   # Plant\n"
              "sparkplug: { group: plant, resolveAliases: birth }\n"
              "entries:\n"
              "  - topic: spBv1.0/plant/DDATA/line-a/pump-1\n"
              "    metric: temp\n"
              "    tag: pump_1.temp\n"
              "    unit: \"°C\"\n");
    // A colon inside a value needs no quotes, because the reader splits a line only at its first
    // colon: "tag: a:b" gives the key tag and the value a:b.
    EXPECT_EQ(tm::quote_scalar("a:b"), "a:b");
    EXPECT_EQ(tm::quote_scalar(""), "\"\"");
    EXPECT_EQ(tm::quote_scalar("$SYS/x"), "\"$SYS/x\"");
}

TEST(TopicMapFile, HandWrittenFilesWithCommentsAndAnyFieldOrder) {
    // Line ends are mixed, the dash line is indented by a tab and opens with the tag instead of
    // the topic, and there is no version line. None of this may matter to the reader.
    const auto doc = tm::parse_map("# a comment\r\n"
                                   "broker: plant-1   # Plant one\r\n"
                                   "sparkplug: { group: plant }\n"
                                   "\n"
                                   "entries:\n"
                                   "\t- tag: boiler.t   # the boiler\n"
                                   "      topic: plant/boiler\n"
                                   "      path: '$.t'\n"
                                   "broker: plant-2\n");
    ASSERT_TRUE(doc) << doc.error();
    // A repeated top-level key is no error; the later value replaces the earlier one.
    EXPECT_EQ(doc->broker, "plant-2");
    EXPECT_EQ(doc->group, "plant");
    ASSERT_EQ(doc->entries.size(), 1u) << "the entry is closed at the end, after the later broker line";
    EXPECT_EQ(doc->entries[0], json_entry("plant/boiler", "$.t", "boiler.t"));
    // A sparkplug line is read leniently: empty braces or a lone opening brace give no group, and
    // a missing closing brace still gives the group "a". A map without entries parses too.
    for (const auto& [line, group] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"sparkplug: {}\n", std::nullopt}, {"sparkplug: {\n", std::nullopt}, {"sparkplug: { group: a\n", "a"}}) {
        const auto read = tm::parse_map(line);
        ASSERT_TRUE(read) << line << read.error();
        EXPECT_EQ(read->group, group) << line;
    }
}

// A hand-written line is split at its first colon, whatever follows it.
TEST(TopicMapFile, AKeyEndsAtTheFirstColon) {
    // No blank follows most of these colons and a tab follows the topic's, so the blank is
    // optional and a tab is stripped like one. The sparkplug braces follow the same rule.
    const auto doc = tm::parse_map("broker:plant-1\n"
                                   "sparkplug:{ group:plant }\n"
                                   "entries:\n"
                                   "  - topic:\tplant/a\n"
                                   "    path:$.v\n"
                                   "    tag:a.v\n");
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(*doc, (MapDoc{"plant-1", {json_entry("plant/a", "$.v", "a.v")}, "plant"}));
}

// Hand-written values: quotes, escapes and comments as the map reads them, which is not YAML's way.
TEST(TopicMapFile, HandWrittenValuesReadAsTheMapReadsThem) {
    // Each pair holds the text as it stands after "tag: " and the tag expected from it.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"'it''s'", "it''s"},  // single quotes undo nothing inside
        {"'a' # note", "a"},
        {"it's   # the apostrophe opens no quote", "it's"},
        {"null", "null"},
        {"~", "~"},
        {"a:b   # note", "a:b"},
        {"a\t#b", "a\t#b"},  // only a blank before "#" starts a comment
        {"\"x # y\"   # note", "x # y"},
        {"\"tab\\there\"", "tab\\there"},  // a backslash undoes only a quote and a backslash
        {"\"Area1\\Tank\"", "Area1\\Tank"},
        {"\"a", "\"a"},  // a lone quote is text
        {"[a, b]", "[a, b]"},
        {"&b x", "&b x"},
        {"*b", "*b"},
        {"!b", "!b"},
        {"| b", "| b"},
        {"> b", "> b"},
    };
    for (const auto& [written, tag] : cases) {
        // Topic and path are valid in every case, so only the reading of the tag can make a case
        // fail.
        const auto doc = tm::parse_map("entries:\n  - topic: a\n    path: $\n    tag: " + written + "\n");
        ASSERT_TRUE(doc) << written << ": " << doc.error();
        ASSERT_EQ(doc->entries.size(), 1u) << written;
        EXPECT_EQ(doc->entries[0].tag, tag) << written;
    }
}

TEST(TopicMapFile, ParseErrorsNameTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"version: 1\nbrokr: x\n", "line 2: unknown key brokr"},
        {"# c\nnonsense\n", "line 2: expected key: value"},
        {"  - topic: a\n", "line 1: indented line outside entries"},
        {"entries:\n  - topic: a\n    tag: t\n    path: $\nbroker: b\n    unit: x\n", "line 6: indented line outside entries"},
        {"entries:\n    tag: t\n", "line 2: a field before the first entry"},
        {"entries:\n  - topic: a\n    colour: red\n", "line 3: unknown field colour"},
        {"entries:\n  - topic\n", "line 2: expected key: value"},
        {"entries:\n  - topic: a\n    tag\n", "line 3: expected key: value"},
        {"&b: x\n", "line 1: unknown key &b"},
        {"entries:\n  - topic: a\n    *t: x\n", "line 3: unknown field *t"},
        {"entries:\n  - topic: a\n    path: $\n", "an entry needs a topic and a tag: Entry { topic: \"a\", metric: None, path: Some(\"$\"), tag: \"\", unit: \"\" }"},
        // The entry's debug form escapes control characters as the other debug texts do.
        {"entries:\n  - topic: \"a\x01\tb\"\n    path: $\n",
         "an entry needs a topic and a tag: Entry { topic: \"a\\u{1}\\tb\", metric: None, path: Some(\"$\"), tag: \"\", unit: \"\" }"},
        {"entries:\n  - topic: a\n    tag: t\n    path: $\n    metric: m\n", "t: give a metric or a path"},
        {"entries:\n  - topic: a\n    tag: t\n", "t: give a metric or a path"},
    };
    for (const auto& [text, error] : cases) {
        const auto doc = tm::parse_map(text);
        ASSERT_FALSE(doc) << text;
        EXPECT_EQ(doc.error(), error) << text;
    }
}

// The files are written in the reverse of the expected order, so the list must be sorted. One bad
// file costs neither its own row nor the others, and notes.yaml is left out because it lacks the
// .mqmap.yaml ending.
TEST(TopicMapFile, FolderListsABrokenMapWithItsError) {
    const hvx_test::TempDir dir;
    ASSERT_TRUE(hvx_core::write_atomic(dir.path() / "plant-a-north.mqmap.yaml", "broker: x\nentries:\n  - topic: a\n    tag: t\n    path: $\n"));
    ASSERT_TRUE(hvx_core::write_atomic(dir.path() / "broken.mqmap.yaml", "entries:\n  - topic: a\n    tag: t\n"));
    ASSERT_TRUE(hvx_core::write_atomic(dir.path() / "notes.yaml", "x: 1\n"));
    const auto maps = tm::load_maps(dir.path());
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].id, "broken");
    EXPECT_EQ(maps[0].load_error, "t: give a metric or a path");
    // The display name comes from the file name, with the ending cut off and the hyphens turned
    // into blanks.
    EXPECT_EQ(maps[1].name, "plant a north");
    EXPECT_FALSE(maps[1].load_error);
    EXPECT_EQ(maps[1].doc.broker, "x");
    // A map fresh from disk has no unsaved edits: the working copy equals the saved one.
    EXPECT_EQ(maps[1].doc, maps[1].saved);
}

TEST(TopicMapFile, UnitOfTheFirstMatchingEntryOnly) {
    const std::vector<Entry> entries{json_entry("a", "$.t", "t1"), json_entry("a", "$.t", "t2", "K"), json_entry("b", "$.t", "t3", "bar")};
    // The first match, t1, has an empty unit and settles the answer as no unit; the search does
    // not go on to the "K" of t2.
    EXPECT_EQ(tm::unit_for(entries, "a", "$.t"), std::nullopt);
    EXPECT_EQ(tm::unit_for(entries, "b", "$.t"), "bar");
    EXPECT_EQ(tm::unit_for(entries, "b", "$.u"), std::nullopt);
}

// Fills a topic table by hand and reads it against a fixed clock, so ages and times can be
// compared exactly.
class Reading : public testing::Test {
protected:
    mqtt_engine::TopicTable topics;
    std::int64_t now = 1'700'000'100'000;

    // Puts one message on a topic, received age_ms before now. A second call for the same topic
    // replaces the last message entirely.
    void put(std::string topic, std::string_view payload, std::int64_t age_ms = 0) {
        mqtt_engine::TopicEntry& e = topics[topic];
        e.topic = topic;
        e.last = mqtt_engine::LastMessage{};
        e.last->payload.assign(payload.begin(), payload.end());
        e.last->time_ms = std::uint64_t(now - age_ms);
    }
    // Nothing counts as stale by default, so the checks of paths and values do not depend on age.
    tm::EntryReading read(std::string_view topic, std::string_view path, std::int64_t stale = tm::never_stale_ms) {
        return tm::diagnose_entry(topics, topic, path, now, stale);
    }
};

TEST_F(Reading, PathsAndValuesAsATable) {
    put("n", "21.5");
    put("o", R"({"a":{"b":[1,2,3]},"v":null,"s":"42","big":9223372036854775808,"e":1e21,"ts":1700000000000})");
    put("arr", "[1,2]");
    // Value and problem are checked apart because both can be absent: $.v is found and holds null,
    // which is no value but no fault either. Indexes start at 0, take a plus sign and do not count
    // back from the end. 9223372036854775808 is one above the largest int64, so it is read as a
    // double, and an object is returned as its JSON text.
    const std::vector<std::tuple<std::string, std::string, std::optional<tm::ReadValue>, std::optional<std::string>>> cases{
        {"n", "$", tm::ReadValue(21.5), std::nullopt},
        {"o", "$.a.b[2]", tm::ReadValue(std::int64_t(3)), std::nullopt},
        {"o", "a.b[2]", tm::ReadValue(std::int64_t(3)), std::nullopt},
        {"o", "$['a'][\"b\"][+1]", tm::ReadValue(std::int64_t(2)), std::nullopt},
        {"o", "$.a.b[3]", std::nullopt, "$.a.b[3] is not in the payload"},
        {"o", "$.a.b[-1]", std::nullopt, "$.a.b[-1] is not in the payload"},
        {"o", "$.a[0]", std::nullopt, "$.a[0] is not in the payload"},
        {"o", "$.v", std::nullopt, std::nullopt},
        {"o", "$.s", tm::ReadValue(std::string("42")), std::nullopt},
        {"o", "$.a", tm::ReadValue(std::string(R"({"b":[1,2,3]})")), std::nullopt},
        {"o", "$.big", tm::ReadValue(9223372036854775808.0), std::nullopt},
        {"o", "$.e", tm::ReadValue(1e21), std::nullopt},
        {"arr", "$.x", std::nullopt, "$.x is not in the payload"},
        {"missing", "$", std::nullopt, "Nothing received on missing"},
    };
    for (const auto& [topic, path, value, problem] : cases) {
        const auto r = read(topic, path);
        EXPECT_EQ(r.value, value) << topic << " " << path;
        EXPECT_EQ(r.problem, problem) << topic << " " << path;
    }
    EXPECT_EQ(read("o", "$.v").json_text, "null");
    // The source time comes from the payload's own ts field, whichever path is read.
    EXPECT_EQ(read("o", "$.s").source_ms, 1'700'000'000'000);
    put("not-json", "{oops");
    EXPECT_EQ(read("not-json", "$").problem, "the payload of not-json is not JSON");
    // The brackets balance, but 129 levels are deeper than the reader accepts, and that is
    // reported like a syntax error.
    put("deep", std::string(129, '[') + std::string(129, ']'));
    EXPECT_EQ(read("deep", "$").problem, "the payload of deep is not JSON");
}

TEST_F(Reading, SourceTimesAndStaleness) {
    // With a limit of 15,000 ms this message is one millisecond too old, while the one on "float"
    // is exactly at the limit and still fresh.
    put("iso", R"({"ts":"2024-01-02T03:04:05Z","v":1})", 15'001);
    // 04:04:05.250 at +01:00 is 03:04:05.250 UTC, so the source time must be that of "iso" plus
    // 250 ms. A blank in place of the T is accepted.
    put("frac", R"({"ts":"2024-01-02 04:04:05.250+01:00","v":1})", 3'600'000);
    // A fractional ts gives no source time, and the ts nested under n is not taken in its place.
    put("float", R"({"ts":1.5,"v":1,"n":{"ts":5}})", 15'000);
    const auto iso = read("iso", "$.v", 15'000);
    EXPECT_EQ(iso.source_ms, 1'704'164'645'000);
    EXPECT_TRUE(iso.stale);
    EXPECT_EQ(iso.problem, "No message for 15 s");
    EXPECT_EQ(iso.value, tm::ReadValue(std::int64_t(1))) << "a stale reading keeps its value";
    const auto frac = read("frac", "$.v", 15'000);
    EXPECT_EQ(frac.source_ms, 1'704'164'645'250);
    EXPECT_EQ(frac.problem, "No message for 1 h");
    const auto fresh = read("float", "$.v", 15'000);
    EXPECT_FALSE(fresh.stale);
    EXPECT_EQ(fresh.source_ms, std::nullopt);
    EXPECT_EQ(fresh.received_ms, now - 15'000);
}

TEST_F(Reading, JsonTagsAreStaleAfterFifteenSeconds) {
    put("plant/a", R"({"v":1.5,"n":null})", 20'000);
    mqtt_engine::ConnState session;
    session.topics = topics;
    // No limit is passed here; read_mqtt_tag brings its own. At 20 s the tag keeps its value, but
    // its quality drops to Uncertain and the detail says why.
    const auto old = mqtt_ui::proto::read_mqtt_tag(session, {"plant/a", std::nullopt, "$.v"}, now);
    EXPECT_EQ(old.value, halvex::TagValue(1.5));
    EXPECT_EQ(old.detail, "No message for 20 s");
    EXPECT_EQ(old.quality, halvex::Quality::Uncertain);
    EXPECT_EQ(old.updated, now - 20'000);
    // Moving the clock back 10 s makes the same message 10 s old and therefore fresh, so Idle
    // comes from the null alone and not from age.
    const auto null = mqtt_ui::proto::read_mqtt_tag(session, {"plant/a", std::nullopt, "$.n"}, now - 10'000);
    EXPECT_EQ(null.quality, halvex::Quality::Idle);
    EXPECT_EQ(null.raw, "null");
    EXPECT_EQ(null.detail, std::nullopt);
    EXPECT_FALSE(null.stale);
}

}  // namespace
