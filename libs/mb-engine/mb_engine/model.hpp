// What the views read of the engine: one model per connection with its units, logs and state, the
// simulators' status, notices, the scan section and the recording. Plain values; the engine thread
// writes them under the shared state's write lock (shared.hpp), the UI copies them under its read lock.
#pragma once

#include <mb_engine/frame_record.hpp>
#include <mb_engine/profile.hpp>
#include <mb_engine/reading_changes.hpp>
#include <mb_engine/scan_types.hpp>
#include <mb_engine/sim/settings.hpp>
#include <mb_engine/stats.hpp>
#include <mb_engine/value_ring.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mb_engine::conn {

// The state of a connection. The connection task publishes the first four; `Serving` is published
// by the supervisor for a simulator connection whose bench simulator runs.
struct ConnState {
    struct Disconnected {
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    struct Connecting {
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    struct Connected {
        friend bool operator==(const Connected&, const Connected&) = default;
    };
    struct Failed {
        std::string message;
        std::optional<std::string> hint;  // shown apart from the message
        std::uint64_t at_us = 0;          // engine time
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Serving {
        std::optional<std::string> serial_path;
        std::optional<std::string> tcp_address;
        friend bool operator==(const Serving&, const Serving&) = default;
    };
    std::variant<Disconnected, Connecting, Connected, Failed, Serving> value;

    friend bool operator==(const ConnState&, const ConnState&) = default;
};

}  // namespace mb_engine::conn

namespace mb_engine::model {

// Bounds of every log the shared state keeps, so that it stays bounded while a connection runs for days.
inline constexpr std::size_t max_frames = 5000;
inline constexpr std::size_t max_writes = 500;
inline constexpr std::size_t max_requests = 64;
inline constexpr std::size_t max_history = 300;

// The codes are the ones the UI reads.
struct UnitStatus {
    struct NotPolled {
        friend bool operator==(const NotPolled&, const NotPolled&) = default;
    };
    struct Answering {
        friend bool operator==(const Answering&, const Answering&) = default;
    };
    struct NotAnswering {
        std::uint32_t timeouts = 0;
        std::uint64_t retry_at_us = 0;
        friend bool operator==(const NotAnswering&, const NotAnswering&) = default;
    };
    struct ExceptionReply {
        std::uint8_t code = 0;
        friend bool operator==(const ExceptionReply&, const ExceptionReply&) = default;
    };
    struct Disabled {
        friend bool operator==(const Disabled&, const Disabled&) = default;
    };
    std::variant<NotPolled, Answering, NotAnswering, ExceptionReply, Disabled> value;

    friend bool operator==(const UnitStatus&, const UnitStatus&) = default;
};

// The last raw words of one register, as many as the register is wide.
struct Reading {
    std::vector<std::uint16_t> words;
    std::uint64_t time_us = 0;  // engine time of the block's answer
    friend bool operator==(const Reading&, const Reading&) = default;
};

// The chart values of one register. Only numeric input and holding registers are charted; the
// history of any other register stays empty.
struct ChartHistory {
    bool charted = false;
    ValueRing<max_history> values;  // oldest first, at most max_history

    // Appends when charted, dropping the oldest past max_history. Inline: every reply pushes one
    // value for each of its registers.
    void push(float value) {
        if (charted) values.push(value);
    }
    friend bool operator==(const ChartHistory&, const ChartHistory&) = default;
};

// True for the types whose values have a chart: the numeric input and holding registers.
bool has_history(const mb_core::Register& reg);

using MapPtr = std::shared_ptr<const mb_core::Map>;

// One device of a connection.
struct UnitModel {
    std::string name;
    std::string map_file;
    std::vector<std::optional<Reading>> readings;  // one per register of the map, in map order
    std::vector<ChartHistory> histories;           // one per register of the map
    ReadingChanges changes;                        // which readings each write of them touched
    std::optional<std::string> map_error;
    std::optional<std::string> last_error;
    UnitStatus status;
    MapPtr map;  // absent when the load failed
    std::uint64_t reads = 0;
    std::uint64_t errors = 0;
    std::uint32_t latency_last = 0;
    std::uint32_t latency_avg = 0;
    std::uint32_t latency_p95 = 0;
    std::uint32_t interval_ms = 0;
    bool enabled = true;
    std::uint8_t unit = 0;

    // The model of a device just built from its profile entry, its interval and its map load:
    // nothing read yet, `NotPolled` when enabled, `Disabled` when not.
    static UnitModel make(std::string name, std::string map_file, bool enabled, std::uint8_t unit,
                          std::uint32_t interval_ms, const std::expected<MapPtr, std::string>& map);
};

struct WriteResult {
    struct Pending {
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    struct Written {
        std::uint32_t latency_us = 0;
        friend bool operator==(const Written&, const Written&) = default;
    };
    struct ReadBack {
        std::vector<std::uint16_t> words;
        std::uint32_t latency_us = 0;
        friend bool operator==(const ReadBack&, const ReadBack&) = default;
    };
    struct Error {
        std::string text;
        friend bool operator==(const Error&, const Error&) = default;
    };
    std::variant<Pending, Written, ReadBack, Error> value;
    friend bool operator==(const WriteResult&, const WriteResult&) = default;
};

struct WriteEntry {
    std::vector<std::uint16_t> values;  // as the command carried them
    WriteResult result;
    std::uint64_t request_id = 0;
    std::uint64_t time_us = 0;
    std::uint16_t address = 0;
    std::uint16_t block = 0;  // its place in a block write; 0 for a single write
    std::uint8_t unit = 0;
    friend bool operator==(const WriteEntry&, const WriteEntry&) = default;
};

struct RequestResult {
    struct Pending {
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    struct Done {
        std::vector<std::uint16_t> words;
        std::uint32_t latency_us = 0;
        friend bool operator==(const Done&, const Done&) = default;
    };
    struct Error {
        std::string text;
        friend bool operator==(const Error&, const Error&) = default;
    };
    std::variant<Pending, Done, Error> value;
    friend bool operator==(const RequestResult&, const RequestResult&) = default;
};

struct RequestEntry {
    RequestResult result;
    std::uint64_t request_id = 0;
    std::uint64_t time_us = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    mb_core::RegisterKind table = mb_core::RegisterKind::Holding;
    std::uint8_t unit = 0;
    friend bool operator==(const RequestEntry&, const RequestEntry&) = default;
};

// One connection as the UI sees it.
struct ConnectionModel {
    ConnectionProfile profile;  // the copy its task was built from
    std::vector<UnitModel> units;  // one per device, in profile order
    stats::BusFigures stats;
    std::deque<FrameRecord> frames;   // at most max_frames, oldest first
    std::uint64_t frame_count = 0;    // frames logged so far; the next record's seq is this + 1
    std::deque<model::WriteEntry> writes;      // at most max_writes
    std::deque<model::RequestEntry> requests;  // at most max_requests
    conn::ConnState state;
    bool polling = true;
};

// A copy of a running (or stopped) simulator's state.
struct SimStatus {
    std::string connection_id;
    std::vector<double> values;
    std::vector<double> base_values;  // the centre of each register's Noise or Sine
    std::vector<sim::device::Generator> generators;
    std::optional<std::string> serial_path;
    std::optional<std::string> tcp_address;
    sim::device::Faults faults;
    MapPtr map;
    std::uint64_t requests = 0;
    std::uint32_t tcp_clients = 0;  // TCP clients connected now
    bool running = false;
    std::uint8_t unit = 0;
};

struct Notice {
    std::string connection_id;
    std::string text;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// The one scan section of the engine.
struct ScanState {
    std::optional<std::string> owner;  // the connection id of the scan
    scanner::ScanSettings settings;
    std::uint64_t started_us = 0;
    std::uint32_t progress = 0;
    std::uint32_t total = 0;
    bool running = false;
    std::vector<scanner::UnitFinding> units;  // unit scans: one per probed unit, in order
    std::vector<scanner::RangeHit> ranges;
};

struct RecordingStatus {
    std::string connection_id;
    std::string folder;  // display text
    std::uint64_t started_us = 0;
    std::uint64_t readings = 0;
    std::uint64_t frames = 0;
    friend bool operator==(const RecordingStatus&, const RecordingStatus&) = default;
};

}  // namespace mb_engine::model
