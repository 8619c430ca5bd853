/*
 * Checks the trace store on messages built by hand, without an engine or a screen: what it keeps,
 * how it sums messages up and which of them it lists. `add_message` numbers each message, drops
 * the oldest ones beyond the limits and raises the store's version. `filtered_list` and
 * `group_counts` read the kept messages back and reuse their results until the version or the key
 * changes. Numbers are never reused, so the expected lists name messages by number, newest first.
 */
#include "trace_messages.hpp"

#include <opc_ui/trace/trace_store.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_core::Structure;
using opc_core::Variant;
using opc_ui::trace::add_message;
using opc_ui::trace::all_groups;
using opc_ui::trace::filtered_list;
using opc_ui::trace::filtered_rows;
using opc_ui::trace::group_counts;
using opc_ui::trace::ListKey;
using opc_ui::trace::message_of;
using opc_ui::trace::message_summary;
using opc_ui::trace::MessageSummary;
using opc_ui::trace::restart;
using opc_ui::trace::SeqList;
using opc_ui::trace::set_subscriptions;
using opc_ui::trace::shows_problem;
using opc_ui::trace::summary_of;
using opc_ui::trace::TraceMessage;
using opc_ui::trace::TraceStore;
using trace_messages::abort_chunk;
using trace_messages::limited;
using trace_messages::message_with;
using trace_messages::skip_to;
using ua_messages::at;
using ua_messages::blank;
using ua_messages::Bytes;
using ua_messages::connection;
using ua_messages::list;
using ua_messages::make;
using ua_messages::msg;
using ua_messages::request;
using ua_messages::response;
using ua_messages::status;
using Seqs = std::vector<std::uint64_t>;

// Filler of `n` bytes for tests in which only the size matters.
TraceMessage sized(std::size_t n) { return message_with("ReadRequest", Bytes(n, 0x4D), false); }

// The numbers of the kept messages, oldest first.
Seqs kept(const TraceStore& store) {
    Seqs out;
    for (const auto& message : store.messages.messages()) out.push_back(message.index);
    return out;
}

TEST(TraceStore, KeepsTheNewestWithinCountAndBytes) {
    struct Case {
        const char* what;
        std::uint64_t max_rows;
        std::uint64_t max_bytes;
        std::vector<std::size_t> sizes;
        Seqs kept;
        std::uint64_t kept_bytes;
    };
    // With a limit of 100 bytes, the third message of 40 makes 120, so number 0 goes and 80
    // remain; the fourth does the same to number 1. A message of 250 drops everything older but
    // stays itself, since the newest is kept even when it is over the limit alone. The next
    // message of 30 then pushes it out. Both limits are inclusive.
    const Case cases[] = {
        {"count", 3, 1000, {10, 10, 10, 10, 10}, {2, 3, 4}, 30},
        // Each drop gives its bytes back: the store does not empty itself down to one row.
        {"bytes", 100, 100, {40, 40, 40, 40}, {2, 3}, 80},
        {"one larger message stays alone", 100, 100, {40, 250}, {1}, 250},
        {"a small one after a large one", 100, 100, {250, 30}, {1}, 30},
        {"exactly at the limit", 2, 80, {40, 40}, {0, 1}, 80},
    };
    for (const Case& c : cases) {
        // A new store for each case, so numbers start at 0 and equal the positions in `sizes`.
        TraceStore store = limited(c.max_rows, c.max_bytes);
        for (std::size_t n : c.sizes) add_message(store, sized(n));
        EXPECT_EQ(kept(store), c.kept) << c.what;
        EXPECT_EQ(store.messages.bytes(), c.kept_bytes) << c.what;
        Seqs summarised;
        for (const auto& [seq, summary] : store.summaries) summarised.push_back(seq);
        EXPECT_EQ(summarised, c.kept) << c.what;  // a dropped message's summary goes too
        // The total counts what was ever added, not what is kept: 5 in the first case, where 3
        // stay.
        EXPECT_EQ(store.messages.total(), c.sizes.size()) << c.what;
        // An add that also drops messages still raises the version by one.
        EXPECT_EQ(store.version, c.sizes.size()) << c.what;
    }
}

TEST(TraceStore, DefaultLimitsAndLookups) {
    TraceStore store;
    EXPECT_EQ(store.messages.max_messages(), 5000u);
    EXPECT_EQ(store.messages.max_bytes(), 67'108'864u);
    // 5002 messages of 8 bytes are about 40 KB, far below the byte limit, so only the count drops
    // anything: numbers 0 and 1 go and 2 becomes the first.
    for (int i = 0; i < 5002; ++i) add_message(store, sized(8));
    EXPECT_EQ(store.messages.messages().size(), 5000u);
    EXPECT_EQ(store.messages.first(), 2u);
    // Null on either side of the kept range: number 1 has been dropped and 5002 is not given out
    // yet.
    EXPECT_EQ(message_of(store, 1), nullptr);
    EXPECT_EQ(message_of(store, 5002), nullptr);
    ASSERT_NE(message_of(store, 2), nullptr);
    // Lookup goes by number, not by position; message 4000 is at position 3998 here.
    EXPECT_EQ(message_of(store, 4000)->index, 4000u);
    EXPECT_EQ(summary_of(store, 1), nullptr);
    ASSERT_NE(summary_of(store, 5001), nullptr);

    // Set to something other than zero so that the reset in `restart` can be seen.
    store.consumed = 77;
    restart(store);  // a new session: numbers keep counting
    EXPECT_TRUE(store.messages.messages().empty());
    EXPECT_TRUE(store.summaries.empty());
    EXPECT_EQ(store.messages.bytes(), 0u);
    EXPECT_EQ(store.consumed, 0u);
    // Counting goes on after the restart, so a number held from before can't name a new message.
    EXPECT_EQ(add_message(store, sized(8)), 5002u);
}

TEST(TraceStore, SummaryIsMadeOnceAndKept) {
    TraceStore store;
    const Bytes read = msg(request("ReadRequest", 4, {{"NodesToRead", list({})}}));
    const std::uint64_t seq = add_message(store, message_with("ReadRequest", read, false));
    const MessageSummary* made = summary_of(store, seq);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text, "0 nodes · ?");
    EXPECT_EQ(made->request_handle, 4u);
    const MessageSummary first = *made;  // the erase below frees what `made` points at
    store.summaries.erase(seq);          // made again from the row when missing
    const MessageSummary* again = summary_of(store, seq);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*again, first);
}

// An aggregate, so a test sets the store's limits with `FilterFixture f{limited(6)}`.
struct FilterFixture {
    TraceStore store;

    std::uint64_t add(std::string_view service, Bytes bytes, bool is_response) {
        return add_message(store, message_with(service, std::move(bytes), is_response));
    }
};

// A PublishRequest that acknowledges (subscription id, sequence number) pairs. The
// acknowledgements are what ties such a request to a subscription, so one request can belong to
// several, and one without pairs to none.
Bytes acks(std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs) {
    std::vector<Variant> items;
    for (auto [sub, seq] : pairs)
        items.push_back(Variant{make("SubscriptionAcknowledgement", {{"SubscriptionId", Variant{sub}}, {"SequenceNumber", Variant{seq}}})});
    return msg(request("PublishRequest", 1, {{"SubscriptionAcknowledgements", list(std::move(items))}}));
}

// The service result is 0 and `code` appears only in the results list, so a problem has to be
// found there.
Bytes write_result(std::uint32_t code) { return msg(response("WriteResponse", 2, 0, {{"Results", list({status(code)})}})); }

TEST(TraceFilter, PauseGroupSubscriptionAndProblems) {
    // The six messages below fill the limit exactly, which pushes out whatever `skip_to` left
    // behind.
    FilterFixture f{limited(6)};
    skip_to(f.store, 98);
    f.add("ReadRequest", msg(request("ReadRequest", 1, {})), false);            // 98
    f.add("PublishRequest", acks({{7, 1}, {9, 2}}), false);                     // 99: subscriptions 7 and 9
    f.add("WriteResponse", write_result(0x8034'0000), true);                    // 100: a problem
    f.add("PublishRequest", acks({{9, 3}}), false);                             // 101
    f.add("BrowseRequest", msg(request("BrowseRequest", 1, {})), false);        // 102
    f.add("CloseSessionRequest", msg(request("CloseSessionRequest", 1, {})), false);  // 103: group 3
    // Messages carry the numbers 7, 9 and 11, while a list key names the `SubId`, so these rows
    // are the link between the two. The third has false in its first field and lists nothing.
    set_subscriptions(f.store, {{true, 7, false, 0, opc_engine::SubId{1}},
                                {true, 9, false, 0, opc_engine::SubId{2}},
                                {false, 11, false, 0, opc_engine::SubId{3}}});

    struct Case {
        const char* what;
        ListKey key;
        Seqs list;
    };
    // The key's fields are paused, cutoff, subscription, problems only and group. The cutoff is
    // exclusive: paused at 100, group 1 shows 98 but not 100. Number 103 belongs to none of the
    // groups 0 to 2 and is seen only under `all_groups`. A chosen subscription overrides the
    // group, so subscription 9 with group 1 still gives 101 and 99.
    const Case cases[] = {
        {"everything", {}, {103, 102, 101, 100, 99, 98}},
        {"paused read / write", {true, 100, std::nullopt, false, 1}, {98}},
        {"paused everything", {true, 101, std::nullopt, false, all_groups}, {100, 99, 98}},
        {"cutoff ignored unless paused", {false, 99, std::nullopt, false, 1}, {100, 98}},
        {"publish", {false, 0, std::nullopt, false, 0}, {101, 99}},
        {"browse / call", {false, 0, std::nullopt, false, 2}, {102}},
        {"problems only", {false, 0, std::nullopt, true, all_groups}, {100}},
        {"subscription 7", {false, 0, opc_engine::SubId{1}, false, all_groups}, {99}},
        {"subscription 9", {false, 0, opc_engine::SubId{2}, false, 1}, {101, 99}},  // a subscription lists Publish only
        {"subscription 9, problems", {false, 0, opc_engine::SubId{2}, true, all_groups}, {}},
        {"not created yet", {false, 0, opc_engine::SubId{3}, false, all_groups}, {}},
        {"unknown subscription", {false, 0, opc_engine::SubId{4}, false, all_groups}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(*filtered_list(f.store, c.key), c.list) << c.what;
    // The walk itself passes only pause and group: summaries are read by the list alone.
    EXPECT_EQ(filtered_rows(f.store, {false, 0, std::nullopt, true, all_groups}), (Seqs{103, 102, 101, 100, 99, 98}));
}

// Problems only lists by the mark each message got as it arrived. For every kind of message the
// mark says what the message's own summary says, also once no summary is kept, once the store
// dropped older messages to make room, and after a restart.
TEST(TraceFilter, ProblemsOnlyAgreesWithEachSummary) {
    struct Case {
        const char* what;
        std::optional<std::string_view> service;
        Bytes bytes;
        bool is_response;
        bool problem;
    };
    Structure error = blank("Error");
    // The ERR body carries a Bad status, yet the table expects no problem for it: the mark goes by
    // the summary, not by any Bad code in the bytes.
    at(error, "Error") = status(0x8007'0000);
    Bytes truncated = msg(request("ReadRequest", 1, {{"NodesToRead", list({})}}));
    // The body now ends too early to be decoded, and that alone counts as a problem.
    truncated.resize(truncated.size() - 3);
    const Case cases[] = {
        {"a good response", "WriteResponse", write_result(0), true, false},
        {"a Bad service result", "ReadResponse", msg(response("ReadResponse", 2, 0x800A'0000, {})), true, true},
        {"a Bad status in the results", "WriteResponse", write_result(0x8034'0000), true, true},
        {"an Uncertain status in the results", "WriteResponse", write_result(0x4000'0000), true, true},
        {"a request", "ReadRequest", msg(request("ReadRequest", 1, {})), false, false},
        {"an ERR message", std::nullopt, connection("ERR", error), true, false},
        {"a hello", std::nullopt, connection("HEL", blank("Hello")), false, false},
        {"an undecodable chunk", "ReadRequest", truncated, false, true},
        {"no bytes", std::nullopt, Bytes{}, true, true},
        {"an abort chunk", std::nullopt, abort_chunk(), false, true},
    };
    // The list is asked for after every add, so a cached list from the add before would show up as
    // a mismatch.
    const ListKey problems_only{false, 0, std::nullopt, true, all_groups};
    // Kept: the newest four; each message of the table arrives while older ones are dropped.
    FilterFixture f{limited(4)};
    Seqs problems;  // newest first, as the list shows them
    for (const Case& c : cases) {
        const std::uint64_t seq = add_message(f.store, message_with(c.service, c.bytes, c.is_response));
        // The summary is made directly from the bytes, apart from the store, to compare the stored
        // mark against. Its second argument is true for a request.
        EXPECT_EQ(message_summary(c.bytes, !c.is_response).problem, c.problem) << c.what;
        EXPECT_EQ(shows_problem(f.store, seq), c.problem) << c.what;
        if (c.problem) problems.insert(problems.begin(), seq);
        // The expected list loses what the store dropped. Once number 5 is in, 2 to 5 are kept, so
        // of the problems 1, 2 and 3 only 3 and 2 remain.
        std::erase_if(problems, [&](std::uint64_t listed) { return listed < f.store.messages.first(); });
        // Without summaries the list can rely only on the marks; a list that needed a kept summary
        // would come out wrong here.
        f.store.summaries.clear();
        EXPECT_EQ(*filtered_list(f.store, problems_only), problems) << c.what;
    }
    EXPECT_FALSE(shows_problem(f.store, f.store.messages.first() - 1)) << "a dropped message shows nothing";

    restart(f.store);
    // Neither the marks nor the list cached before the restart may show through.
    EXPECT_TRUE(filtered_list(f.store, problems_only)->empty());
    const std::uint64_t after = f.add("WriteResponse", write_result(0x8034'0000), true);
    EXPECT_EQ(*filtered_list(f.store, problems_only), Seqs{after});
}

TEST(TraceFilter, ListIsCachedUntilTheStoreOrTheKeyMoves) {
    FilterFixture f{limited(3)};
    for (int i = 0; i < 3; ++i) f.add("ReadRequest", msg(request("ReadRequest", 1, {})), false);
    const ListKey key{};
    // Holding `first` keeps the old list alive. Its address can't be used again, so the pointer
    // comparison after the next add is reliable.
    const SeqList first = filtered_list(f.store, key);
    EXPECT_EQ(filtered_list(f.store, key).get(), first.get());  // the same shared list
    ListKey running_with_cutoff = key;
    running_with_cutoff.cutoff = 77;  // not paused: the cutoff does not count
    EXPECT_EQ(filtered_list(f.store, running_with_cutoff).get(), first.get());

    f.add("ReadRequest", msg(request("ReadRequest", 1, {})), false);  // drops seq 0
    const SeqList after = filtered_list(f.store, key);
    EXPECT_NE(after.get(), first.get());
    EXPECT_EQ(*after, (Seqs{3, 2, 1}));
    EXPECT_EQ(*first, (Seqs{2, 1, 0}));  // a frame still holding the old list keeps it whole

    // Subscriptions decide what a list contains, so a real change has to raise the version or
    // cached lists would go stale. Setting equal ones must not, or calling this repeatedly would
    // defeat the cache.
    const std::uint64_t version = f.store.version;
    set_subscriptions(f.store, {});  // no change: no new version
    EXPECT_EQ(f.store.version, version);
    set_subscriptions(f.store, {{true, 1, false, 0, opc_engine::SubId{1}}});
    EXPECT_EQ(f.store.version, version + 1);
}

TEST(TraceFilter, GroupCountsIgnoreSubscriptionAndProblems) {
    FilterFixture f{limited(6)};
    skip_to(f.store, 10);  // one of these, of no service, stays kept and counts nowhere
    f.add("PublishRequest", acks({}), false);               // 10
    f.add("ReadRequest", msg(request("ReadRequest", 1, {})), false);  // 11
    f.add("WriteResponse", write_result(0x8034'0000), true);  // 12
    f.add("CallRequest", msg(request("CallRequest", 1, {})), false);  // 13
    f.add("OpenSecureChannelRequest", Bytes{}, false);      // 14: counted nowhere
    using Counts = std::array<std::uint64_t, 3>;
    // Group 0 has message 10, group 1 has 11 and 12, and group 2 has 13.
    EXPECT_EQ(group_counts(f.store, false, 0), (Counts{1, 2, 1}));
    // Paused at 12, only 10 and 11 count.
    EXPECT_EQ(group_counts(f.store, true, 12), (Counts{1, 1, 0}));
    EXPECT_EQ(group_counts(f.store, false, 12), (Counts{1, 2, 1}));  // the cutoff counts only while paused
    // The sixth message from number 10 on: it pushes out the one left by `skip_to`, which was in
    // no group, so only the Publish count changes.
    f.add("PublishResponse", Bytes{}, true);
    EXPECT_EQ(group_counts(f.store, false, 0), (Counts{2, 2, 1}));  // recounted at the new version
}

}  // namespace
