/*
 * Chooses the hex text for a sample chip. The first chip searches the bench connection's trace
 * from its newest message back and falls back to the built-in text when there is no store or no
 * match; the other chips go straight to the built-in text.
 */
#include <opc_ui/decoder/sample_text.hpp>

#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/proto/decoder_samples.hpp>
#include <opc_ui/views/view_texts.hpp>

#include <optional>
#include <ranges>

namespace opc_ui::decoder {
namespace {

// The bench connection's trace copy, brought up to date first when an engine runs.
trace::TraceStore* bench_trace(const trace::TracePage& traces) {
    if (!traces.states) return nullptr;
    // The store belongs to the caller's `states`, so the pointer is only borrowed for this lookup.
    if (traces.live) return &trace::follow_trace(*traces.live, *traces.states, simulator::bench_connection_id).store;
    const auto found = traces.states->find(simulator::bench_connection_id);
    return found == traces.states->end() ? nullptr : &found->second.store;
}

std::optional<std::string> newest_publish_with_data(trace::TraceStore& store) {
    for (const trace::TraceMessage& message : store.messages.messages() | std::views::reverse) {
        if (trace::service_name(message) != "PublishResponse") continue;
        const trace::MessageSummary* summary = trace::summary_of(store, message.index);
        // A response without a summary is passed over like a keep-alive, and the search goes on to
        // older messages.
        if (summary && !summary->keep_alive) return views::hex_pairs(message.bytes);
    }
    return std::nullopt;
}

}  // namespace

std::string sample_text(const trace::TracePage& traces, std::size_t index) {
    const auto samples = proto::decoder_sample_texts();
    if (index >= samples.size()) return {};
    // Tied to the position of the PublishResponse sample, which therefore has to stay first in the
    // list.
    if (index == 0)
        if (trace::TraceStore* store = bench_trace(traces))
            if (auto text = newest_publish_with_data(*store)) return std::move(*text);
    return std::string(samples[index].hex);
}

}  // namespace opc_ui::decoder
