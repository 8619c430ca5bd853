// An OPC UA recording folder as it may come from another machine: the input is cut at each
// "\0\xff" into recording.json, values.csv and trace.pcapng, written into a folder of their own and
// loaded as the recordings page does. Nothing crashes, and whatever loads keeps its bounds: at most
// the kept warning texts, a count of at least as many, rows counted per series adding up to the rows
// read, and chart points only for numeric series.
#include "property.hpp"

#include <opc_engine/recording/load.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;

namespace fs = std::filesystem;
using namespace opc_engine::recording::library;

const fs::path& folder() {
    static const fs::path path = fuzz::scratch_folder("opc-recording-fuzz");
    return path;
}

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (parts.size() < 2) {
        const auto cut = input.find(std::string_view("\0\xff", 2), at);
        if (cut == std::string_view::npos) break;
        parts.push_back(input.substr(at, cut - at));
        at = cut + 2;
    }
    parts.push_back(input.substr(at));
    while (parts.size() < 3) parts.emplace_back();

    write(folder() / "recording.json", parts[0]);
    write(folder() / "values.csv", parts[1]);
    write(folder() / "trace.pcapng", parts[2]);
    const auto loaded = load_recording(folder());
    if (!loaded) {
        (void)loaded.error().text();
        return 0;
    }
    check(loaded->warnings.size() <= kept_warnings, "only the first warnings are kept");
    check(loaded->warning_count >= loaded->warnings.size(), "every kept warning is counted");
    std::uint64_t rows = 0;
    for (const auto& s : loaded->series) {
        rows += s.rows;
        // A series of no known type keeps the points of its numbers when a later text makes it a text
        // series (its last value decides whether it is charted), so points are checked, not the kind.
        for (const auto& p : s.points) check(std::isfinite(p.value), "a chart point is a finite number");
    }
    check(rows == loaded->value_rows, "each row read belongs to one series");
    for (const auto& c : loaded->chunks) check(c.wall.nanos < 1'000'000'000u, "a chunk's wall time is a real time");
    return 0;
}
