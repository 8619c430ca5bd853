// The OPC UA trace list's store with a full 5,000 messages of a session's usual traffic (reads,
// writes, browses, calls, publish requests and responses with data and keep-alives, some failing):
// taking messages as they arrive (each summarised once), a filter change that rebuilds the list,
// and the rows one frame draws. BM_ProblemsOnlyUnsummarised is the frame "Problems only" draws
// when no kept message has its summary: the list rebuilt and the visible rows' cells; every
// iteration is such a first frame, and `max_ms` is the slowest of them.
#include "trace_messages.hpp"

#include <opc_ui/trace/list_view.hpp>
#include <opc_ui/trace/trace_store.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace ua_messages;
using namespace opc_ui::trace;
using trace_messages::message_with;

constexpr std::size_t kept = 5000;
constexpr std::size_t visible_rows = 40;  // a tall trace tab

Variant data_value_of(double v, std::uint32_t code) { return boxed(data_value(Value{Variant{v}}, code)); }

Variant read_value_id(std::uint32_t n) {
    return Variant{make("ReadValueId", {{"NodeId", Variant{NodeId{2, "Line1.Pump" + std::to_string(n) + ".Speed"}}},
                                        {"AttributeId", Variant{13u}}})};
}

Bytes publish_with(std::uint32_t seq, std::size_t values, bool failing) {
    std::vector<Variant> items;
    for (std::size_t i = 0; i < values; ++i)
        items.push_back(Variant{make("MonitoredItemNotification", {{"ClientHandle", Variant{std::uint32_t(i)}},
                                                                   {"Value", data_value_of(20.5 + double(i), failing && i == 0 ? 0x8031'0000 : 0)}})});
    std::vector<Variant> data;
    if (values > 0) data.push_back(object(make("DataChangeNotification", {{"MonitoredItems", list(std::move(items))}})));
    Structure message = make("NotificationMessage", {{"SequenceNumber", Variant{seq}}, {"NotificationData", list(std::move(data))}});
    return msg(response("PublishResponse", seq, 0, {{"SubscriptionId", Variant{1u}}, {"NotificationMessage", Variant{message}}}));
}

// One turn of the session: ten messages, two of them showing a problem.
std::vector<TraceMessage> session_turn(std::uint32_t turn) {
    auto row = [turn](std::string_view service, Bytes bytes, bool is_response) {
        TraceMessage r = message_with(service, std::move(bytes), is_response, turn);
        r.wall = {1'709'283'907 + turn / 10, (turn % 10) * 100'000'000};
        if (is_response) r.monotonic += std::chrono::microseconds(1500);
        return r;
    };
    std::vector<Variant> reads, results;
    for (std::uint32_t i = 0; i < 4; ++i) reads.push_back(read_value_id(i)), results.push_back(data_value_of(i, 0));
    std::vector<TraceMessage> out;
    out.push_back(row("ReadRequest", msg(request("ReadRequest", turn, {{"NodesToRead", list(reads)}})), false));
    out.push_back(row("ReadResponse", msg(response("ReadResponse", turn, 0, {{"Results", list(results)}})), true));
    out.push_back(row("PublishRequest", msg(request("PublishRequest", turn, {{"SubscriptionAcknowledgements", list({
        Variant{make("SubscriptionAcknowledgement", {{"SubscriptionId", Variant{1u}}, {"SequenceNumber", Variant{turn}}})}})}})), false));
    out.push_back(row("PublishResponse", publish_with(turn, 6, turn % 5 == 0), true));
    out.push_back(row("PublishRequest", msg(request("PublishRequest", turn, {})), false));
    out.push_back(row("PublishResponse", publish_with(turn + 1, 0, false), true));
    out.push_back(row("WriteRequest", msg(request("WriteRequest", turn, {{"NodesToWrite", list({Variant{make("WriteValue", {
        {"NodeId", Variant{NodeId{2, std::string("Line1.Setpoint")}}}, {"AttributeId", Variant{13u}}, {"Value", data_value_of(42, 0)}})}})}})), false));
    out.push_back(row("WriteResponse", msg(response("WriteResponse", turn, 0, {{"Results", list({status(turn % 2 ? 0x803B'0000 : 0)})}})), true));
    out.push_back(row("BrowseRequest", msg(request("BrowseRequest", turn, {{"NodesToBrowse", list({Variant{make("BrowseDescription", {
        {"NodeId", Variant{NodeId{0, 85u}}}})}})}})), false));
    out.push_back(row("BrowseResponse", msg(response("BrowseResponse", turn, 0, {{"Results", list({Variant{make("BrowseResult", {
        {"References", list(std::vector<Variant>(12, Variant{blank("ReferenceDescription")}))}})}})}})), true));
    return out;
}

const std::vector<TraceMessage>& session() {
    static const std::vector<TraceMessage> rows = [] {
        std::vector<TraceMessage> out;
        for (std::uint32_t turn = 0; out.size() < kept; ++turn)
            for (TraceMessage& r : session_turn(turn)) out.push_back(std::move(r));
        out.resize(kept);
        return out;
    }();
    return rows;
}

TraceStore full_store() {
    TraceStore store;
    for (const TraceMessage& row : session()) add_message(store, row);
    return store;
}

// Taking one message as it arrives, its summary made, into a full store.
void BM_AppendMessage(benchmark::State& state) {
    TraceStore store = full_store();
    std::size_t i = 0;
    for (auto _ : state) {
        add_message(store, session()[i]);
        i = (i + 1) % kept;
    }
    state.SetItemsProcessed(state.iterations());
}

// Switching between Problems only and the Read / Write group: every rebuild walks 5,000 rows.
void BM_FilterChange(benchmark::State& state) {
    TraceStore store = full_store();
    bool problems = false;
    for (auto _ : state) {
        problems = !problems;
        const ListKey key{false, 0, std::nullopt, problems, problems ? all_groups : std::uint8_t{1}};
        benchmark::DoNotOptimize(filtered_list(store, key));
    }
}

// The cells of the rows a tall trace tab shows of `list`.
void draw_visible_rows(const SeqList& list, TraceStore& store) {
    for (std::size_t row = 0; row < visible_rows && row < list->size(); ++row)
        for (std::uint8_t column = 0; column < 8; ++column)
            benchmark::DoNotOptimize(cell_text(*list, store, tessel_ui::theme::DARK, row, TraceColumn(column)));
}

// The frame under Problems only when no message has its summary: the list the grid needs and the
// cells of its visible rows.
void BM_ProblemsOnlyUnsummarised(benchmark::State& state) {
    const TraceStore full = full_store();
    const ListKey key{false, 0, std::nullopt, true, all_groups};
    double max_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TraceStore store = full;
        store.summaries.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        draw_visible_rows(filtered_list(store, key), store);
        max_ms = std::max(max_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["max_ms"] = max_ms;
}

// One frame of the grid under Problems only: the cached list and the cells of the visible rows.
void BM_FrameRows(benchmark::State& state) {
    TraceStore store = full_store();
    const ListKey key{false, 0, std::nullopt, true, all_groups};
    for (auto _ : state) draw_visible_rows(filtered_list(store, key), store);
}

// A frame right after a message arrived: the list rebuilt, then the visible cells.
void BM_FrameAfterArrival(benchmark::State& state) {
    TraceStore store = full_store();
    const ListKey key{false, 0, std::nullopt, true, all_groups};
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        add_message(store, session()[i]);
        i = (i + 1) % kept;
        state.ResumeTiming();
        draw_visible_rows(filtered_list(store, key), store);
    }
}

BENCHMARK(BM_AppendMessage);
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProblemsOnlyUnsummarised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAfterArrival)->Unit(benchmark::kMicrosecond);

}  // namespace
