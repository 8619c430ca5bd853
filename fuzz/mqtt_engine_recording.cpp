// The recordings library fed outside files: the input is cut at each "\0\xff" into the manifest, the
// events CSV, the pcapng capture and the values CSV of one recording. Nothing crashes, and whatever
// loads keeps its bounds: at most 5 warning texts, packets numbered 1, 2, ..., events pointing only
// at loaded packets, links only between loaded packets, samples sorted by time.
#include <mqtt_engine/recording/library.hpp>

#include <cstdlib>
#include <string_view>
#include <vector>

using namespace mqtt_engine::recording;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (parts.size() < 3) {
        const auto cut = input.find(std::string_view("\0\xff", 2), at);
        if (cut == std::string_view::npos) break;
        parts.emplace_back(input.substr(at, cut - at));
        at = cut + 2;
    }
    parts.emplace_back(input.substr(at));
    while (parts.size() < 4) parts.emplace_back();

    RecordingSummary summary;
    if (auto m = mqtt_engine::read_manifest(parts[0])) summary.manifest = *m;
    const auto loaded = load_recording(summary, {parts[1], parts[2], parts[3]});
    if (loaded.warnings.size() > max_warning_texts || loaded.problems < loaded.warnings.size()) std::abort();
    if (loaded.packets.size() > max_loaded_packets) std::abort();
    for (std::size_t i = 0; i < loaded.packets.size(); ++i) {
        const auto& p = loaded.packets[i];
        if (p.seq != i + 1) std::abort();
        if (p.link && (*p.link == 0 || *p.link > loaded.packets.size())) std::abort();
    }
    for (const auto& e : loaded.events)
        if (e.packet && (*e.packet == 0 || *e.packet > loaded.packets.size())) std::abort();
    for (const auto& s : loaded.series) {
        if (s.samples.size() > max_series_samples || s.rows == 0) std::abort();
        for (std::size_t i = 1; i < s.samples.size(); ++i)
            if (s.samples[i].first < s.samples[i - 1].first) std::abort();
    }
    return 0;
}
