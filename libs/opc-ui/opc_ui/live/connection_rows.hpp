// The main part of a new snapshot: the explorer's sites, one row per connection (the bench
// simulator's, then every saved profile's, sorted stably by site) in the colour its profile names,
// the attention notices raised by the finished rows, the client's certificate row and the bench
// record. Runs on the window's thread while the engine's shared state is read-locked and the cache
// is borrowed.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/store/profile.hpp>
#include <opc_ui/store/store.hpp>

#include <opc_engine/engine/shared.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::live {

// The colour a connection row is painted in, from the colour text saved in its profile (the
// connection form's palette).

// RGBA with red in the low byte and alpha 255.
constexpr std::uint32_t rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16 | 0xff000000u;
}

// The palette colour whose text equals `text` ignoring ASCII case; grey (#6e7380) otherwise.
std::uint32_t palette_color(std::string_view text);

inline constexpr std::string_view bench_name = "OPC UA simulator";
inline constexpr std::uint32_t bench_color = rgba(0x7b, 0x61, 0xd1);

// The plain facts of a row, prepared before the engine's part is read.
struct RowFacts {
    RowLogin login;
    std::string id;
    std::string name;
    std::string initials;
    std::uint64_t site = 0;
    std::uint32_t color = 0;
    bool confirm_writes = true;
    bool read_back = true;
    Guard guard = Guard::None;
    bool is_bench = false;
    bool is_saved = false;
};

// The facts of a saved profile's row; `sites` finds its site (0 when none matches).
RowFacts profile_facts(const store::Profile& profile, const std::vector<SiteRow>& sites);

struct RowInputs {
    std::optional<std::string> banner;
    std::optional<std::vector<BenchSignal>> bench_signals;  // none: no simulator control
    const std::vector<LiveEntry>& entries;
    const opc_engine::engine::shared::State& engine;
    const store::Store& store;
    const std::set<opc_engine::SubId>& charted;
    const std::optional<std::string>& bench_url;
    bool bench_expected = false;
    std::int64_t wall_ms = 0;
    std::chrono::steady_clock::time_point steady_now;
};

// Every field of the snapshot but `watch_lists`, `recordings` (empty) and `stamp` (0).
Snapshot connection_rows(LiveCache& cache, RowInputs in);

// One connection's row. `entry` and `record` are both given or both absent.
ConnSnapshot connection_snapshot(LiveCache& cache, const LiveEntry* entry,
                                 const opc_engine::engine::shared::ConnRecord* record, const RowFacts& facts,
                                 const store::Profile* profile, std::int64_t wall_ms,
                                 const std::set<opc_engine::SubId>& charted,
                                 std::chrono::steady_clock::time_point steady_now);

// The status label and its tone; no entry is "Not connected".
struct StateLabel {
    std::string text;
    StateTone tone = StateTone::NotConnected;
    friend bool operator==(const StateLabel&, const StateLabel&) = default;
};
StateLabel state_label(const opc_engine::engine::shared::ConnRecord* record);

// The security policy's name by the engine's numbering.
std::string_view policy_name(opc_engine::SecurityPolicy policy);

// The last Read's duration in whole milliseconds: rounded half away from zero, clamped to 32 bits;
// zero, negative, infinite or not a number gives 0.
std::uint32_t whole_ms(double ms);

// A certificate's row detail: "to {last valid day} · SHA-1 {its first four bytes}...".
std::string certificate_detail(const opc_engine::pki::CertSummary& certificate);

// The client's own certificate row; none without any connection row.
std::vector<CertRow> certificate_rows(const opc_engine::engine::shared::State& engine, bool any_rows);

// The bench record from the engine's simulator status and the signal rows.
BenchSnapshot bench_snapshot(const opc_engine::engine::shared::State& engine, std::vector<BenchSignal> signals);

}  // namespace opc_ui::live
