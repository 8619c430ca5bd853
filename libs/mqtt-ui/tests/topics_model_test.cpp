// The topics page's lists: kinds, chips, the search, the order, rates, the default selection and the
// CSV export with outside text that a spreadsheet must not run.
#include <mqtt_ui/packets/page.hpp>
#include <mqtt_ui/topics/model.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

namespace topics = mqtt_ui::topics;
using topics::KindFilter;

// Holds a topic table filled by hand and a fixed clock for the lists, rates and exports.
class Topics : public testing::Test {
protected:
    mqtt_engine::TopicTable table;
    // In UTC this is 2023-11-14T22:13:20, the time the CSV test expects in its rows.
    std::int64_t now = 1'700'000'000'000;

    // Sets one message received now and a count of 1, and leaves the arrivals alone. The returned
    // reference lets a test add arrivals; the rates test still uses such references after later
    // calls, so inserting a topic must not move the entries already in the table.
    mqtt_engine::TopicEntry& put(std::string topic, std::string_view payload = "x", bool retained = false) {
        mqtt_engine::TopicEntry& e = table[topic];
        e.topic = topic;
        e.last = mqtt_engine::LastMessage{};
        e.last->payload.assign(payload.begin(), payload.end());
        e.last->time_ms = std::uint64_t(now);
        e.retained = retained;
        e.count = 1;
        return e;
    }
    // The topics that pass a chip and a search, in the order the page lists them.
    std::vector<std::string> names(KindFilter kind, std::string_view search) {
        std::vector<std::string> out;
        for (const auto* e : topics::visible_topics(table, kind, topics::Search(search))) out.push_back(e->topic);
        return out;
    }
};

TEST_F(Topics, ChipsCountKindsOfTheWholeTable) {
    put("$SYS/broker/version");
    put("$SYS");
    put("spBv1.0/plant/DDATA/edge/pump", "");
    put("spBv1.0/STATE/host", R"({"online":true})");
    put("bench/sensors/temp-1", R"({"v":1})", true);
    const auto counts = topics::kind_counts(table);
    // Five topics are in the table, but All counts 4 because $SYS/broker/version belongs to the
    // Sys chip alone. The bare "$SYS" has no slash and is an ordinary topic. The chips overlap:
    // temp-1 counts as JSON and as retained, so the figures do not add up to a total.
    EXPECT_EQ(counts, (std::array<std::size_t, 5>{4, 1, 2, 1, 1}));
    // Names sort by their bytes, so capitals come before small letters and STATE stands before
    // plant.
    EXPECT_EQ(names(KindFilter::All, ""), (std::vector<std::string>{"$SYS", "bench/sensors/temp-1", "spBv1.0/STATE/host",
                                                                    "spBv1.0/plant/DDATA/edge/pump"}));
    EXPECT_EQ(names(KindFilter::Json, ""), (std::vector<std::string>{"bench/sensors/temp-1", "spBv1.0/STATE/host"}));
}

TEST_F(Topics, SearchBySubstringOrFilter) {
    put("bench/sensors/temp-1");
    put("bench/sensors/flow");
    put("$SYS/broker/load");
    // The search is trimmed and ignores case; without a wildcard it matches anywhere in the name.
    EXPECT_EQ(names(KindFilter::All, "  Temp "), std::vector<std::string>{"bench/sensors/temp-1"});
    EXPECT_EQ(names(KindFilter::All, "bench/+/flow"), std::vector<std::string>{"bench/sensors/flow"});
    EXPECT_TRUE(names(KindFilter::All, "a/#/b").empty()) << "an invalid filter passes nothing";
    EXPECT_TRUE(names(KindFilter::Sys, "#").empty()) << "\"$\" topics never match a leading wildcard";
    EXPECT_EQ(names(KindFilter::Sys, "$SYS/#"), std::vector<std::string>{"$SYS/broker/load"});
    EXPECT_TRUE(topics::Search("a/+").wildcard());
}

TEST_F(Topics, RatesAndTheDefaultSelection) {
    auto& slow = put("a/slow");
    // Fifteen arrivals one second apart, the oldest 14 s ago, all lie in the 30 s window: 15 / 30
    // = 0.50. Rates below 1 show two decimals.
    for (int i = 14; i >= 0; --i) slow.arrivals.push_back(now - 1000 * i);
    auto& fast = put("a/fast");
    fast.arrivals.push_back(now - 30'000);  // on the window's open edge: not counted
    // These 45 arrivals reach back 22 s: 45 / 30 = 1.5, with one decimal from 1 upwards.
    for (int i = 44; i >= 0; --i) fast.arrivals.push_back(now - 500 * i);
    put("a/none");
    EXPECT_EQ(topics::rate_text(slow, now).text, "0.50");
    EXPECT_EQ(topics::rate_text(fast, now).text, "1.5");
    EXPECT_EQ(topics::rate_text(table["a/none"], now).text, "0");
    EXPECT_FALSE(topics::rate_text(table["a/none"], now).active) << "drawn muted";
    auto& one = put("a/one");
    // One millisecond inside the window, so it counts: 1 / 30 gives 0.03, and a single arrival is
    // enough to make the rate active.
    one.arrivals.push_back(now - 29'999);
    EXPECT_EQ(topics::rate_text(one, now).text, "0.03");
    EXPECT_TRUE(topics::rate_text(one, now).active);
    auto& ninety = put("a/ninety");
    for (int i = 89; i >= 0; --i) ninety.arrivals.push_back(now - 300 * i);
    EXPECT_EQ(topics::rate_text(ninety, now).text, "3.0");
    // Only fast, none and slow remain for the selection checks. The references one and ninety must
    // not be used after this point.
    table.erase("a/one");
    table.erase("a/ninety");

    auto visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    // Nothing is selected yet, so a default is picked; a/fast is the first by name and has the
    // most arrivals.
    EXPECT_EQ(topics::settle_selection(visible, std::nullopt), "a/fast");
    put("spBv1.0/p/DDATA/e/cold-room-1");
    // The list holds pointers to entries and does not follow the table, so it is made again after
    // each new topic.
    visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    // The new DDATA topic becomes the default although it sorts last and has no arrivals.
    EXPECT_EQ(topics::settle_selection(visible, std::nullopt), "spBv1.0/p/DDATA/e/cold-room-1");
    // A selection that is still listed is kept. One that is no longer there, such as "gone" below,
    // gives way to the default.
    EXPECT_EQ(topics::settle_selection(visible, "a/none"), "a/none");
    EXPECT_EQ(topics::settle_selection(visible, "gone"), "spBv1.0/p/DDATA/e/cold-room-1");
    // A list in name order is searched by halves: each name is found where it is, others nowhere.
    for (std::size_t i = 0; i < visible.size(); ++i) EXPECT_EQ(topics::position_of(visible, visible[i]->topic), i) << visible[i]->topic;
    // These fall before the first name, between names and after the last. "a" and the cut-off
    // cold-room name are beginnings of listed names, which must not count as a match.
    for (const char* absent : {"", "a", "zzz", "spBv1.0/p/DDATA/e/cold-room-"}) EXPECT_FALSE(topics::position_of(visible, absent)) << absent;
}

TEST_F(Topics, CsvQuotesOutsideTextAndDefusesFormulas) {
    put("=HYPERLINK(\"x\")", "+1,2\n-3");
    put("plain/\"quoted\"", "@SUM(A1)");
    // An entry without a message: its count is 0 and both the time and the payload cell stay
    // empty.
    mqtt_engine::TopicEntry& empty = table["no/message"];
    empty.topic = "no/message";
    const auto visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    // Text starting with =, + or @ gets an apostrophe in front, so a spreadsheet takes it as text.
    // Quotes inside a cell are doubled, and the line break in the payload becomes a blank, which
    // keeps each topic on one row.
    EXPECT_EQ(topics::csv_text(visible),
              "topic,qos,retained,messages,last_received,last_payload\n"
              "\"'=HYPERLINK(\"\"x\"\")\",0,false,1,2023-11-14T22:13:20.000Z,\"'+1,2 -3\"\n"
              "\"no/message\",0,false,0,,\n"
              "\"plain/\"\"quoted\"\"\",0,false,1,2023-11-14T22:13:20.000Z,\"'@SUM(A1)\"\n");
}

TEST_F(Topics, ExportOffersTheCsvUnderTheSuggestedName) {
    put("a/b");
    const auto visible = topics::visible_topics(table, KindFilter::All, topics::Search(""));
    // The result only describes the file to save, so the folder need not exist. The slash in the
    // connection's name becomes a hyphen, and the clock's milliseconds are cut to seconds.
    const auto save = topics::export_csv(visible, "/downloads", "plant/1", now);
    EXPECT_EQ(save.file_name, "plant-1-topics-1700000000.csv");
    EXPECT_EQ(save.folder, std::filesystem::path("/downloads"));
    EXPECT_EQ(save.contents, topics::csv_text(visible));
    EXPECT_EQ(save.done_title, "1 topics exported");
    // The table has no $SYS/ topic, so this list is empty and the export is the header line alone.
    const auto empty = topics::visible_topics(table, KindFilter::Sys, topics::Search(""));
    EXPECT_EQ(topics::export_csv(empty, "/downloads", "plant/1", now).contents,
              "topic,qos,retained,messages,last_received,last_payload\n");
}

}  // namespace

namespace {

using topics::TopicKind;

// Without a download folder the topics go to the working folder, while a packet capture still goes
// to the temporary folder; with one, both go there.
TEST(TopicsExport, TheFolderIsTheDownloadFolderElseTheWorkingFolder) {
    // The folders are declared before the variables that point to them, so they are destroyed
    // after those.
    hvx_test::TempDir home;
    hvx_test::TempDir tmp;
    hvx_test::ScopedEnv h("HOME", home.path().string());
    // Unset, so that the user-dirs file is looked for under .config in the temporary home and not
    // in a folder set on the machine running the test.
    hvx_test::ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
    hvx_test::ScopedEnv t("TMPDIR", tmp.path().string());
    EXPECT_EQ(topics::export_folder(), std::filesystem::current_path()) << "no user-dirs file";
    EXPECT_EQ(mqtt_ui::packets::export_folder(), tmp.path());
    std::filesystem::create_directory(home / "Downloads");
    hvx_test::write_text(home / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    // The file is read again on each call, since the first call found none and this one sees it.
    // Its $HOME is replaced by the temporary home.
    EXPECT_EQ(topics::export_folder(), home / "Downloads");
    EXPECT_EQ(mqtt_ui::packets::export_folder(), home / "Downloads");
}

TEST_F(Topics, KindOfEachTopic) {
    struct Case {
        std::string topic;
        std::optional<std::string_view> payload;  // none: nothing arrived yet
        TopicKind kind;
    };
    // The name is judged first, the payload second. A $SYS/ topic stays Sys even with a JSON
    // payload, and a Sparkplug data topic is known before any message arrives. STATE topics carry
    // text, so their payload decides. A bare 21.5 is Other, although a lone number is valid JSON.
    const Case cases[] = {
        {"$SYS/broker/version", "mosquitto 2.0", TopicKind::Sys},
        {"$SYS/broker/json", R"({"a":1})", TopicKind::Sys},
        {"$SYSX", R"({"a":1})", TopicKind::Json},
        {"$SYS", "1", TopicKind::Other},
        {"spBv1.0/plant/NDATA/edge", "\x08\x01", TopicKind::Sparkplug},
        {"spBv1.0/plant/DDATA/edge/pump", std::nullopt, TopicKind::Sparkplug},
        {"spBv1.0/STATE/scada", R"({"online":true})", TopicKind::Json},
        {"spBv1.0/STATE/scada-old", "ONLINE", TopicKind::Other},
        {"bench/sensors/temp-1", R"({"v":1})", TopicKind::Json},
        {"bench/sensors/raw", "21.5", TopicKind::Other},
        {"bench/sensors/new", std::nullopt, TopicKind::Other},
    };
    for (const Case& c : cases) {
        mqtt_engine::TopicEntry& e = c.payload ? put(c.topic, *c.payload) : table[c.topic];
        // Needed for the entries without a payload: table[...] creates them with an empty topic,
        // and the kind is read from that field.
        e.topic = c.topic;
        EXPECT_EQ(topics::topic_kind(e), c.kind) << c.topic;
    }
}

// Each step of the walk yields the next passing topic in name order, then nothing.
TEST_F(Topics, TheWalkYieldsTheChipsTopicsInNameOrder) {
    // Retained, yet expected under the Sys chip only; the Retained list below does not have it.
    put("$SYS/broker/version", "2.0", true);
    put("$SYSX", "1");
    put("bench/sensors/temp-1", R"({"v":1})", true);
    put("bench/sensors/flow", "3");
    put("spBv1.0/STATE/scada", R"({"online":true})", true);
    put("spBv1.0/plant/DDATA/edge/pump", "\x08\x01");
    table["plant/quiet"].topic = "plant/quiet";  // nothing arrived yet
    const auto walk = [&](KindFilter kind, std::string_view search) {
        std::vector<std::string> out;
        // The Search is a temporary that ends with this statement, so the walk must not keep a
        // reference to it.
        topics::VisibleTopics it(table, kind, topics::Search(search));
        while (const auto* e = topics::next_visible_topic(it)) out.push_back(e->topic);
        EXPECT_EQ(topics::next_visible_topic(it), nullptr) << "stays at the end";
        return out;
    };
    using V = std::vector<std::string>;
    struct Case {
        KindFilter kind;
        std::string_view search;
        V expected;
    };
    // A topic must pass both chip and search: "flow" under Json finds nothing because that payload
    // is the number 3. A search of blanks counts as empty. A filter is matched from the first
    // level, so "sensors/+/temp-1" misses bench/sensors/temp-1, which a substring search for
    // "sensors" would find.
    const Case cases[] = {
        {KindFilter::All, "", V{"$SYSX", "bench/sensors/flow", "bench/sensors/temp-1", "plant/quiet", "spBv1.0/STATE/scada",
                                "spBv1.0/plant/DDATA/edge/pump"}},
        {KindFilter::All, "   ", V{"$SYSX", "bench/sensors/flow", "bench/sensors/temp-1", "plant/quiet", "spBv1.0/STATE/scada",
                                   "spBv1.0/plant/DDATA/edge/pump"}},
        {KindFilter::Sparkplug, "", V{"spBv1.0/plant/DDATA/edge/pump"}},
        {KindFilter::Json, "", V{"bench/sensors/temp-1", "spBv1.0/STATE/scada"}},
        {KindFilter::Retained, "", V{"bench/sensors/temp-1", "spBv1.0/STATE/scada"}},
        {KindFilter::Sys, "", V{"$SYS/broker/version"}},
        {KindFilter::All, "TEMP", V{"bench/sensors/temp-1"}},
        {KindFilter::All, "bench/+/temp-1", V{"bench/sensors/temp-1"}},
        {KindFilter::All, "sensors/+/temp-1", V{}},
        {KindFilter::All, "bench/#", V{"bench/sensors/flow", "bench/sensors/temp-1"}},
        {KindFilter::All, "a/#/b", V{}},
        {KindFilter::Json, "flow", V{}},
        {KindFilter::Sys, "VERSION", V{"$SYS/broker/version"}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.kind, c.search), c.expected) << int(c.kind) << " '" << c.search << "'";
}

TEST_F(Topics, SearchLowersNonAsciiNamesByUnicode) {
    put("halle/Überdruck");
    put("halle/ÆRØ");
    EXPECT_EQ(names(KindFilter::All, "ÜBER"), std::vector<std::string>{"halle/Überdruck"});
    // Lowering only ASCII letters would turn the name into "ÆrØ" and miss this search, so this is
    // the check that needs the Unicode rules; "ÜBER" would match even without them.
    EXPECT_EQ(names(KindFilter::All, "ærø"), std::vector<std::string>{"halle/ÆRØ"});
}

}  // namespace
