// The gateway check through the registry with mock plug-ins: which pairs get a result, each verdict
// with its sentence, the source history sampled round by round on an injected clock, and the change
// check between rounds.
#include <halvex_testing/mock_protocol.hpp>

#include "fusion/gateway.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using halvex_test::MockProtocol;
using halvex_test::summary;
using testing::_;
using testing::NiceMock;
namespace gateway = fusion::gateway;
using fusion::tags::PairCheck;
using fusion::tags::PairStatus;

// The read time of 900 lies 100 ms before the default check time of `World::check`. Quality and
// staleness keep the defaults of `Reading`.
Reading number(double value, std::vector<Decoding> decodings = {}) {
    Reading r;
    r.value = value;
    r.decodings = std::move(decodings);
    r.read_at = 900;
    return r;
}

// Keeps its number although it is stale, so a test can tell whether a verdict goes by the
// staleness or by the value.
Reading stale_number(double value, std::string note) {
    Reading r = number(value);
    r.stale = true;
    r.detail = std::move(note);
    return r;
}

Reading text(std::string value) {
    Reading r;
    r.value = std::move(value);
    r.read_at = 900;
    return r;
}

// The label must be built before the id is moved into the tag; afterwards the parameter no longer
// reliably holds its text.
project::ProjectTag tag(std::string id, std::string connection) {
    project::ProjectTag t;
    t.label = "Label of " + id;
    t.id = std::move(id);
    t.connection = std::move(connection);
    return t;
}

// Modbus lists "plc" (up) and "boiler" (down); MQTT lists "broker" (up). A tag answers what
// `answers` holds under its id: a reading, or a refusal (an empty refusal is "no value yet").
struct World {
    // The loop over the raw pointers has to come before the plug-ins are moved into the entries,
    // because both owners are null from then on. The mocks themselves stay where they are.
    World() {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(
            ProtocolKind::Modbus, std::vector{summary("plc"), summary("boiler", ProtocolKind::Modbus,
                                                                      LinkState::FailedOther)});
        auto mqtt = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Mqtt, std::vector{summary("broker",
                                                                                                       ProtocolKind::Mqtt)});
        for (MockProtocol* plugin : {static_cast<MockProtocol*>(modbus.get()), static_cast<MockProtocol*>(mqtt.get())}) {
            // Looks in `answers` at the time of the call, so a test can change a reading after
            // construction and the next check sees it. The lambda holds `this`, which means a
            // World must stay at the address where it was built.
            ON_CALL(*plugin, read_tag(_)).WillByDefault([this](const project::ProjectTag& t) {
                auto found = answers.find(t.id);
                // An id without an entry fails with an empty text, the same as an explicit empty
                // refusal.
                if (found == answers.end()) return hvx_core::Result<Reading>(hvx_core::fail(std::string()));
                return found->second;
            });
            ON_CALL(*plugin, address_text(_)).WillByDefault([](const project::ProjectTag& t) { return "at " + t.id; });
        }
        // The order of the entries sets the plug-in numbers the tests expect later: Modbus is 0
        // and MQTT is 1.
        std::vector<PluginEntry> entries;
        entries.push_back({std::move(modbus), false});
        entries.push_back({std::move(mqtt), false});
        registry = Registry::from_entries(std::move(entries));

        // Both `.down` tags sit on `boiler`, which is listed but not connected. `orphan` names a
        // connection that neither plug-in lists; it has a reading all the same, so what leaves its
        // pairs out is the connection and not a missing value.
        tags = {tag("src", "plc"),       tag("src.cdab", "plc"),    tag("src.stale", "plc"), tag("src.none", "plc"),
                tag("src.down", "boiler"), tag("pub", "broker"),    tag("pub.1000", "broker"), tag("pub.text", "broker"),
                tag("pub.none", "broker"), tag("pub.down", "boiler"), tag("pub.refused", "broker"),
                tag("orphan", "nobody")};
        // `src.cdab` reads 21.5, but its CDAB decoding is 1000.05, exactly what `pub.1000`
        // publishes. That pair therefore differs by value and agrees by another word order.
        answers = {
            {"src", number(10.0)},
            {"src.cdab", number(21.5, {{"ABCD", 21.5}, {"CDAB", 1000.05}})},
            {"src.stale", stale_number(10.0, "not polled for 30 s")},
            {"pub", number(10.0)},
            {"pub.1000", number(1000.05)},
            {"pub.text", text("running")},
            {"pub.refused", hvx_core::fail(std::string("topic not subscribed"))},
            {"orphan", number(10.0)},
        };
    }

    // Does not sample: the history is used as it stands, and stays empty in tests that never call
    // `gateway::sample_sources`.
    std::vector<PairCheck> check(const std::vector<project::ProjectPair>& pairs, std::int64_t now = 1000) const {
        return gateway::check_pairs(pairs, tags, registry, history, now);
    }

    Registry registry;
    std::vector<project::ProjectTag> tags;
    std::map<std::string, hvx_core::Result<Reading>> answers;
    gateway::SourceHistory history;
};

// One pair of tag ids with the verdict number and sentence expected for it. An empty `text` means
// that the verdict comes without a sentence.
struct CheckCase {
    const char* name;
    const char* source;
    const char* published;
    std::optional<std::uint8_t> verdict;  // none: the pair is left out of the results
    std::optional<std::string> text;
};

// The source end is judged first: `src.none` with `pub.text` gives 3, although the text alone
// would give 4 against a good source. The end also matters for a lost connection, where the same
// sentence goes with 2 for the published end and 3 for the source. A refusal's text or a stale
// note is passed on as the sentence.
const CheckCase check_cases[] = {
    {"match", "src", "pub", 0, std::nullopt},
    {"word_order", "src.cdab", "pub.1000", 1,
     "The published value is the source decoded as CDAB: the gateway's word order is wrong"},
    {"disagree", "src", "pub.1000", 1, "The two ends disagree"},
    {"nothing_published", "src", "pub.none", 2, "Nothing published lately"},
    {"published_end_not_connected", "src", "pub.down", 2, "Name of boiler is not connected"},
    {"published_end_refused", "src", "pub.refused", 2, "topic not subscribed"},
    {"source_without_value", "src.none", "pub", 3, std::nullopt},
    {"source_not_connected", "src.down", "pub", 3, "Name of boiler is not connected"},
    {"stale_source", "src.stale", "pub", 3, "not polled for 30 s"},
    {"published_text", "src", "pub.text", 4, std::nullopt},
    {"published_text_without_a_source_value", "src.none", "pub.text", 3, std::nullopt},
    {"published_id_names_no_tag", "src", "pub.missing", std::nullopt, std::nullopt},
    {"source_id_names_no_tag", "src.missing", "pub", std::nullopt, std::nullopt},
    {"published_tag_on_an_unlisted_connection", "src", "orphan", std::nullopt, std::nullopt},
    {"source_tag_on_an_unlisted_connection", "orphan", "pub", std::nullopt, std::nullopt},
};

class GatewayCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(GatewayCheck, GivesEachPairItsVerdictAndSentence) {
    const CheckCase& c = GetParam();
    World world;
    const auto checks = world.check({{"p", "Pair", c.source, c.published, "", std::nullopt}});
    // A missing result is not the same as a result without a verdict: the pair must not appear in
    // the list at all.
    if (!c.verdict) {
        EXPECT_TRUE(checks.empty()) << "a pair whose tag does not resolve is left out";
        return;
    }
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(halvex::verdict_number(checks[0].outcome), *c.verdict);
    // The status is stored next to the outcome, so both are held against the same number to show
    // that they agree.
    EXPECT_EQ(checks[0].status, PairStatus(*c.verdict));
    EXPECT_EQ(gateway::verdict_text(checks[0].outcome), c.text);
}

// Test names come from the `name` field, so these must be unique in the table and valid as part of
// a GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Pairs, GatewayCheck, testing::ValuesIn(check_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GatewayCheckResult, CopiesThePairAndBothEnds) {
    World world;
    // Gives the published end an update time of 1200 that differs from its read time of 1500, so
    // the test can tell which one the lag is measured from.
    world.answers["pub.1000"] = [] {
        Reading r = number(1000.05);
        r.read_at = 1'500;
        r.updated = 1'200;
        return r;
    }();
    // The middle pair names a tag that does not exist. It is dropped, which moves `p3` to index 1
    // of the results.
    const std::vector<project::ProjectPair> pairs{{"p1", "Energy", "src.cdab", "pub.1000", "PLC → gateway", 0.5},
                                                  {"p2", "Gone", "src", "pub.missing", "", std::nullopt},
                                                  {"p3", "Flow", "src", "pub", "", std::nullopt}};
    const auto checks = world.check(pairs);
    ASSERT_EQ(checks.size(), 2u);
    const PairCheck& c = checks[0];
    EXPECT_EQ(c.id, "p1");
    EXPECT_EQ(c.label, "Energy");
    EXPECT_EQ(c.source_id, "src.cdab");
    EXPECT_EQ(c.published_id, "pub.1000");
    EXPECT_EQ(c.via, "PLC → gateway");
    EXPECT_EQ(c.tolerance, 0.5);
    EXPECT_EQ(c.source.connection_name, "Name of plc");
    EXPECT_EQ(c.source.address, "at src.cdab");
    EXPECT_EQ(c.published.kind, ProtocolKind::Mqtt);
    EXPECT_EQ(c.published.tag.label, "Label of pub.1000");
    EXPECT_EQ(c.source_decodings.size(), 2u);
    ASSERT_TRUE(c.delta);
    // The difference is the published value less the source's main value, 1000.05 - 21.5 = 978.55,
    // and not less the CDAB decoding that matches.
    EXPECT_NEAR(*c.delta, 978.55, 1e-9);
    // The update time less the source's read time: 1200 - 900 = 300. With the published read time
    // it would be 600.
    EXPECT_EQ(c.lag, 300);
    EXPECT_EQ(checks[1].id, "p3") << "results keep the project's order";

    // What the plug-ins receive: the same pairs, each end with the plug-in that lists it.
    const auto rows = gateway::pair_outcomes(checks, world.registry);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].source_tag.plugin, 0u);
    EXPECT_EQ(rows[0].published_tag.plugin, 1u);
    EXPECT_EQ(rows[0].comparison.outcome, c.outcome);
    EXPECT_EQ(rows[0].comparison.age, 300);
    EXPECT_EQ(rows[1].published_tag.plugin, 1u);
}

TEST(GatewayCheckResult, ARefreshInPlaceGivesWhatAFreshCheckGives) {
    World world;
    // Pairs `a` and `c` start with two source decodings each, so the refresh below has old
    // contents to get rid of.
    std::vector<PairCheck> checks = world.check({{"a", "A", "src.cdab", "pub.1000", "via a", 1.0},
                                                 {"b", "B", "src", "pub", "", std::nullopt},
                                                 {"c", "C", "src.cdab", "pub", "", std::nullopt}});
    ASSERT_EQ(checks.size(), 3u);
    // Now the first pair has lost its published tag and the source of the second no decodings.
    const std::vector<project::ProjectPair> pairs{{"a", "A", "src.cdab", "pub.missing", "", std::nullopt},
                                                  {"b", "B", "src.down", "pub.text", "", std::nullopt},
                                                  {"c", "C", "src", "pub.1000", "via c", 0.5}};
    // Pair `a` drops out, so the list must shrink from three to two while `b` and `c` keep their
    // order. A field that is not written again would show the value of an earlier pair.
    gateway::refresh_pair_checks(checks, pairs, gateway::TagIndex(world.tags), world.registry, world.history, 1000);
    // Uses the same tags, answers, history and time as the refresh, so a difference between the
    // two lists can only come from reusing the old entries.
    const auto fresh = world.check(pairs);
    ASSERT_EQ(checks.size(), 2u);
    ASSERT_EQ(fresh.size(), 2u);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(fresh[i].id);
        EXPECT_EQ(checks[i].id, fresh[i].id);
        EXPECT_EQ(checks[i].label, fresh[i].label);
        EXPECT_EQ(checks[i].via, fresh[i].via);
        EXPECT_EQ(checks[i].tolerance, fresh[i].tolerance);
        EXPECT_EQ(checks[i].source_id, fresh[i].source_id);
        EXPECT_EQ(checks[i].published_id, fresh[i].published_id);
        EXPECT_EQ(checks[i].outcome, fresh[i].outcome);
        EXPECT_EQ(checks[i].status, fresh[i].status);
        EXPECT_EQ(checks[i].delta, fresh[i].delta);
        // Compares how many decodings there are, not what they hold.
        EXPECT_EQ(checks[i].source_decodings.size(), fresh[i].source_decodings.size());
        EXPECT_EQ(checks[i].source.reading, fresh[i].source.reading);
        EXPECT_EQ(checks[i].published.reading, fresh[i].published.reading);
        EXPECT_EQ(checks[i].source.tag, fresh[i].source.tag);
        EXPECT_EQ(checks[i].source.connection_name, fresh[i].source.connection_name);
        EXPECT_EQ(checks[i].published.address, fresh[i].published.address);
    }
    // Index 0 held pair `a` with its two decodings before the refresh, which makes it the place
    // where leftovers would show.
    EXPECT_EQ(checks[0].id, "b");
    EXPECT_TRUE(checks[0].source_decodings.empty()) << "no decodings left over from the earlier run";
}

TEST(GatewayTagIndex, FindsTheFirstTagOfAnId) {
    // The id `a` appears twice, on two connections.
    const std::vector<project::ProjectTag> tags{tag("a", "plc"), tag("b", "plc"), tag("a", "broker")};
    const gateway::TagIndex index(tags);
    ASSERT_NE(index.find("a"), nullptr);
    // Compares addresses, because the id alone would not tell the first `a` from the second. The
    // index hands out pointers into the caller's vector, so that vector must outlive it and must
    // not grow while it is in use.
    EXPECT_EQ(index.find("a"), &tags[0]);
    EXPECT_EQ(index.find("b"), &tags[1]);
    EXPECT_EQ(index.find("c"), nullptr);
}

// Lists of every size up to well past a table's doubling, each id twice (the second on another
// connection) in a list of its own order: every id finds its first tag, and an id of no tag none.
TEST(GatewayTagIndex, FindsTheFirstTagOfEveryIdAtEverySize) {
    // Starts at zero, so a lookup in an index without tags is covered too.
    for (const std::size_t ids : {0u, 1u, 2u, 3u, 7u, 64u, 65u, 1000u}) {
        std::vector<project::ProjectTag> tags;
        // 1009 is prime and 7919 is not a multiple of it, so the ids differ for every i below
        // 1009, and the largest list uses 1000. They come in a scattered order: t0, t856, t703.
        for (std::size_t i = 0; i < ids; ++i) tags.push_back(tag(fmt::format("t{}", i * 7919 % 1009), "plc"));
        // Repeats the same ids in the same order, so the first tag of an id is always in the first
        // half, at index i.
        for (std::size_t i = 0; i < ids; ++i) tags.push_back(tag(fmt::format("t{}", i * 7919 % 1009), "broker"));
        // Must come after the last `push_back`, since a growing vector moves its tags to new
        // addresses.
        const gateway::TagIndex index(tags);
        for (std::size_t i = 0; i < ids; ++i) ASSERT_EQ(index.find(tags[i].id), &tags[i]) << ids << " ids, " << tags[i].id;
        EXPECT_EQ(index.find("t-none"), nullptr) << ids << " ids";
        EXPECT_EQ(index.find(""), nullptr) << ids << " ids";
    }
}

// Rounds of the pump, each at a time the test gives: sample, then check.
struct Rounds : World {
    // Sampling comes first, so the check sees this round's reading in the history and no longer
    // sees samples that have just become too old.
    std::vector<PairCheck> round(std::int64_t now) {
        gateway::sample_sources(pairs, gateway::TagIndex(tags), registry, history, now);
        return check(pairs, now);
    }
    // The sampled values of one source in stored order. A source with no history and one whose
    // samples have all left both give an empty list.
    std::vector<double> values(const std::string& id) const {
        std::vector<double> out;
        if (auto found = history.find(id); found != history.end())
            for (const auto& s : found->second) out.push_back(s.value);
        return out;
    }
    std::vector<project::ProjectPair> pairs{{"p", "Pair", "src", "pub", "", std::nullopt}};
};

// Uses `at`, so a pair that was left out fails the test with an exception instead of reading past
// the end of an empty list.
PairStatus status_of(const std::vector<PairCheck>& checks) { return checks.at(0).status; }

TEST(GatewayHistory, AnOldSourceValueMatchesForFourSeconds) {
    Rounds r;
    EXPECT_EQ(status_of(r.round(0)), PairStatus::Match);
    // From here on a match can come only from the 10 sampled at time 0.
    r.answers["src"] = number(12.0);  // the gateway still publishes 10
    EXPECT_EQ(status_of(r.round(2'000)), PairStatus::Match);
    EXPECT_EQ(status_of(r.round(4'000)), PairStatus::Match) << "a sample 4000 ms old still counts";
    // The 10 is now 4001 ms old, one past the limit, and leaves the history. The 12 was read in
    // three rounds but is stored once.
    EXPECT_EQ(status_of(r.round(4'001)), PairStatus::Mismatch);
    EXPECT_EQ(r.values("src"), (std::vector<double>{12.0}));
}

TEST(GatewayHistory, OnlyUsableReadingsAreSampled) {
    Rounds r;
    r.round(0);
    r.answers["src"] = [] {
        Reading bad = number(99.0);
        // The number itself is fine; the quality alone must keep it out of the history.
        bad.quality = Quality::Idle;
        return bad;
    }();
    r.round(5'000);
    // At 5000 the sample of 10 is well past four seconds, yet it stays: a round without a usable
    // reading leaves the history untouched.
    EXPECT_EQ(r.values("src"), (std::vector<double>{10.0})) << "a bad reading neither adds nor drops";
    r.answers["src"] = hvx_core::fail(std::string());
    r.round(5'250);
    EXPECT_EQ(r.values("src"), (std::vector<double>{10.0}));
    r.answers["src"] = text("running");
    r.round(5'500);
    // The text is a usable reading without a number, so this round does clear out what is too old,
    // and the 10 from time 0 goes.
    EXPECT_TRUE(r.values("src").empty()) << "a text adds nothing, but old samples still leave";
}

TEST(GatewayHistory, AStaleSourceValueIsNotSampledAsARecentOne) {
    Rounds r;
    r.round(0);
    r.answers["src"] = stale_number(10.0, "not polled for 30 s");
    // The stale reading repeats the 10 for nineteen rounds. Were it sampled, the last 10 would
    // date from 4750 and still match at 5000.
    for (std::int64_t now = 250; now < 5'000; now += 250)
        EXPECT_EQ(status_of(r.round(now)), PairStatus::NoSource) << now;
    // The source is back with a new value while the gateway still shows the old one: the old value
    // was last read fresh five seconds ago, so it no longer matches.
    r.answers["src"] = number(12.0);
    EXPECT_EQ(status_of(r.round(5'000)), PairStatus::Mismatch);
    EXPECT_EQ(r.values("src"), (std::vector<double>{12.0}));
}

TEST(GatewayHistory, EqualValuesAreKeptOnceAndNaNAlwaysAgain) {
    Rounds r;
    // The second pair shares the source `src`, so each round samples it twice.
    r.pairs.push_back({"q", "Same source", "src", "pub", "", std::nullopt});
    r.round(0);
    EXPECT_EQ(r.values("src").size(), 1u) << "a source of two pairs sampled twice in a round keeps one sample";
    r.answers["src"] = number(std::numeric_limits<double>::quiet_NaN());
    r.round(250);
    // NaN is not equal to itself, so the check for an equal value never holds and both pairs add
    // one: the 10 plus two NaN make three.
    EXPECT_EQ(r.values("src").size(), 3u);
}

TEST(GatewayVerdicts, ChangeOnlyWithVerdictOrText) {
    World world;
    const std::vector<project::ProjectPair> pairs{{"p", "Pair", "src", "pub.1000", "", std::nullopt}};
    const auto before = gateway::verdict_summaries(world.check(pairs));
    ASSERT_EQ(before.size(), 1u);
    // A summary holds the pair's id, the verdict number and the sentence. The difference is not
    // part of it.
    EXPECT_EQ(before[0], (gateway::VerdictSummary{"p", 1, "The two ends disagree"}));

    // The difference goes from 990.05 to 989.05, while the verdict and its sentence stay the same.
    world.answers["src"] = number(11.0);
    EXPECT_EQ(gateway::verdict_summaries(world.check(pairs)), before) << "a new difference alone is no change";

    world.answers["pub.1000"] = stale_number(1.0, "no update for 30 s");
    const auto stale = gateway::verdict_summaries(world.check(pairs));
    // The value and the verdict stay as they were; the note differs, and it is part of the summary
    // as the sentence.
    world.answers["pub.1000"] = stale_number(1.0, "no update for 60 s");
    EXPECT_NE(gateway::verdict_summaries(world.check(pairs)), stale) << "another note is a change";

    // The same sentence at the other end is another verdict.
    const auto published_down =
        gateway::verdict_summaries(world.check({{"p", "Pair", "src", "pub.down", "", std::nullopt}}));
    const auto source_down =
        gateway::verdict_summaries(world.check({{"p", "Pair", "src.down", "pub", "", std::nullopt}}));
    ASSERT_EQ(source_down.size(), 1u);
    EXPECT_EQ(source_down[0].text, published_down.at(0).text);
    // Both sentences name `boiler` as not connected, so the verdict number, 2 against 3, has to
    // make the difference.
    EXPECT_NE(source_down, published_down);
}

}  // namespace
