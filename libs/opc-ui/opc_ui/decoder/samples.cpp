/*
 * Holds the built-in decoder samples and hands them out in three forms: as views for the chips, as
 * parsed bytes, and as the hex text to load for one chip. All three follow the order of the one
 * constant array, so an index means the same sample throughout. For the first sample `sample_text`
 * prefers live data: `bench_trace` finds the store, `newest_publish_with_data` searches it, and a
 * miss in either leads back to the array.
 */
#include <opc_ui/decoder/samples.hpp>

#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/trace/tab.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/paste.hpp>

#include <array>
#include <optional>
#include <ranges>
#include <string>

namespace opc_ui::decoder {
namespace {

// Little-endian throughout; DateTimes are 2026-10-13 UTC. The session's authentication token in
// the read is made up, and the hello names the bench simulator's endpoint on this computer.
constexpr std::array<SampleText, 5> samples{{
    // SubscriptionId 1, sequence 4232: three data changes, one of them Bad_SensorFailure.
    {"publish", "PublishResponse",
     "4D 53 47 46 C1 00 00 00 07 00 00 00 01 00 00 00 43 2F 00 00 E7 17 00 00 01 00 3D 03 E0 C2 CB 76 1C 5B DD 01 "
     "22 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 88 10 00 00 00 88 10 00 00 80 D8 CA "
     "76 1C 5B DD 01 01 00 00 00 01 00 2B 03 01 5F 00 00 00 03 00 00 00 01 00 00 00 0D 0B CD CC CC CC CC DC 96 40 "
     "80 57 AF 4A 1C 5B DD 01 80 D8 CA 76 1C 5B DD 01 08 00 00 00 0F 0B 00 00 00 00 00 00 00 00 00 00 8C 80 80 D8 "
     "CA 76 1C 5B DD 01 80 D8 CA 76 1C 5B DD 01 03 00 00 00 0D 01 01 80 D8 CA 76 1C 5B DD 01 80 D8 CA 76 1C 5B DD "
     "01 00 00 00 00 00 00 00 00 00 00 00 00"},
    // Value and time of ns=2;s=Sim.Setpoint and of the server's clock (i=2258).
    {"read", "ReadRequest",
     "4D 53 47 46 8D 00 00 00 07 00 00 00 01 00 00 00 44 2F 00 00 E8 17 00 00 01 00 77 02 04 00 00 5A 1C 3E 9B 7D "
     "2F 4A 61 B8 E0 C4 D7 F3 A2 9E 15 80 D8 CA 76 1C 5B DD 01 E8 17 00 00 00 00 00 00 FF FF FF FF 10 27 00 00 00 "
     "00 00 00 00 00 00 00 00 00 00 02 00 00 00 02 00 00 00 03 02 00 0C 00 00 00 53 69 6D 2E 53 65 74 70 6F 69 6E "
     "74 0D 00 00 00 FF FF FF FF 00 00 FF FF FF FF 01 00 D2 08 0D 00 00 00 FF FF FF FF 00 00 FF FF FF FF"},
    {"hello", "HEL",
     "48 45 4C 46 3F 00 00 00 00 00 00 00 FF FF 00 00 FF FF 00 00 00 00 00 00 00 00 00 00 1F 00 00 00 6F 70 63 2E "
     "74 63 70 3A 2F 2F 31 32 37 2E 30 2E 30 2E 31 3A 34 38 34 31 2F 68 61 6C 76 65 78"},
    {"err", "ERR Bad_SecurityChecksFailed",
     "45 52 52 46 2D 00 00 00 00 00 13 80 1D 00 00 00 43 65 72 74 69 66 69 63 61 74 65 20 76 61 6C 69 64 61 74 69 "
     "6F 6E 20 66 61 69 6C 65 64"},
    // The read's first 70 bytes: its header still announces 141.
    {"broken", "Truncated chunk",
     "4D 53 47 46 8D 00 00 00 07 00 00 00 01 00 00 00 44 2F 00 00 E8 17 00 00 01 00 77 02 04 00 00 5A 1C 3E 9B 7D "
     "2F 4A 61 B8 E0 C4 D7 F3 A2 9E 15 80 D8 CA 76 1C 5B DD 01 E8 17 00 00 00 00 00 00 FF FF FF FF 10 27 00"},
}};

}  // namespace

// The array has static storage, so the span and the views in it stay valid for the whole run.
std::span<const SampleText> decoder_sample_texts() { return samples; }

std::vector<halvex::DecoderSample> decoder_samples() {
    std::vector<halvex::DecoderSample> out;
    for (const SampleText& sample : samples) {
        auto bytes = opc_core::codec::paste::parse_hex_bytes(sample.hex);
        // The prefix makes "publish" into "ua-publish". Text that does not parse as hex still gets
        // an entry, with no bytes, so the positions keep matching the array.
        out.push_back({"ua-" + std::string(sample.name), std::string(sample.title),
                       bytes ? std::move(*bytes) : std::vector<std::uint8_t>{}});
    }
    return out;
}

namespace {

// The bench connection's trace copy, brought up to date first when an engine runs.
trace::TraceStore* bench_trace(const trace::TracePage& traces) {
    // Checked before the live case as well, since `follow_trace` is given the same map.
    if (!traces.states) return nullptr;
    if (traces.live) return &trace::follow_trace(*traces.live, *traces.states, simulator::bench_connection_id).store;
    // `find` is used because a mere look must not add an entry for the bench connection to the
    // map.
    const auto found = traces.states->find(simulator::bench_connection_id);
    return found == traces.states->end() ? nullptr : &found->second.store;
}

std::optional<std::string> newest_publish_with_data(trace::TraceStore& store) {
    // Walks from the back, so the first match is the latest. If the trace ends with a data
    // response followed by two keep-alives, the two are skipped and the data response is returned.
    for (const trace::TraceMessage& message : store.messages.messages() | std::views::reverse) {
        if (trace::service_name(message) != "PublishResponse") continue;
        const trace::MessageSummary* summary = trace::summary_of(store, message.index);
        // A null summary gives no proof that the message carries data, so it is skipped too.
        if (summary && !summary->keep_alive) return views::hex_pairs(message.bytes);
    }
    return std::nullopt;
}

}  // namespace

std::string sample_text(const trace::TracePage& traces, std::size_t index) {
    // Also keeps the array access at the end in range; with five samples, index 5 gives the empty
    // text.
    if (index >= samples.size()) return {};
    // Index 0 has to remain the PublishResponse entry: reordering the array would put live publish
    // data under another chip's title.
    if (index == 0)
        if (trace::TraceStore* store = bench_trace(traces))
            if (auto text = newest_publish_with_data(*store)) return std::move(*text);
    // Reached by the other samples directly, and by the first when there is no store or no
    // response with data.
    return std::string(samples[index].hex);
}

}  // namespace opc_ui::decoder
