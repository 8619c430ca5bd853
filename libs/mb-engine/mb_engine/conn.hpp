// One connection task: the record it owns, its link, its devices and job queue, and the operations
// the task, its command handler and its exchanges share. The task holds the link, decides when to
// connect and reconnect, publishes the connection's state and runs one unit of work per loop turn:
// a queued job, a scan probe, or the poll cycle of the next due device.
#pragma once

#include <mb_engine/chart_values.hpp>
#include <mb_engine/commands.hpp>
#include <mb_engine/environment.hpp>
#include <mb_engine/frame_record.hpp>
#include <mb_engine/shared.hpp>
#include <mb_engine/stats.hpp>
#include <mb_engine/transport.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/pdu.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/channel.hpp>

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mb_engine::port {
class ReplyTimer;
}

namespace mb_engine::conn {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// The largest frames a link ever has to hold: an MBAP header of 7 bytes and a PDU of 253 (Modbus
// Messaging on TCP/IP V1.0b §4.1), and an RTU frame of 256 bytes (Modbus over Serial Line V1.02
// §2.5.1.1). Reads are bounded by these before any buffer grows.
inline constexpr std::size_t max_tcp_frame = mb_core::frame::mbap_max_frame;
inline constexpr std::size_t max_rtu_frame = 256;

// The shortest poll interval, saved or commanded: a 0 typed by mistake, in a file edited by hand or
// in an import, must not become a busy loop against a live plant's device.
inline constexpr std::chrono::milliseconds min_poll_interval{10};

// The poll interval for a saved or commanded number of milliseconds, never below 10 ms.
std::chrono::milliseconds poll_interval(std::uint32_t ms);

// The link back-off after `attempts` consecutive failures: unit × 1, 2, 4, 8, 16, then 30.
Clock::duration backoff(std::uint32_t attempts, std::chrono::milliseconds unit);

// A register's place in the read plan: its index in the map, the block that holds its first word
// and its word offset there, and its width in words. It sits in the block that holds its last word.
struct Placement {
    std::uint32_t reg = 0;
    std::uint32_t first_block = 0;
    std::uint16_t offset = 0;
    std::uint16_t width = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

struct PollBlock {
    mb_core::ReadBlock block;
    mb_core::pdu::Request request;  // the read of the block's table
    std::vector<Placement> placements;
    std::vector<std::uint32_t> registers;  // the placements' registers, in their order
    bool spread = false;                   // some register of it starts in an earlier block
};

// The read of a block's table: FC01, FC02, FC03 or FC04 from its start, its count.
mb_core::pdu::Request read_request(const mb_core::ReadBlock& block);

// The block cap of a device: the smaller of the connection's and the map's largest read, 1..125.
std::uint16_t block_cap(std::uint16_t connection_max, std::uint16_t map_max);

// The blocks the engine reads of table `kind` of `map` on a connection whose largest read is
// `connection_max`: the map's plan under `block_cap`. What the views show of the poll plan (and
// the commands they offer to copy) comes from here too.
std::vector<mb_core::ReadBlock> polled_blocks(const mb_core::Map& map, mb_core::RegisterKind kind, std::uint16_t connection_max);
// Every table's, coils first, as `mb_core::map_kinds` orders them.
std::vector<mb_core::ReadBlock> polled_blocks(const mb_core::Map& map, std::uint16_t connection_max);

// A reading to publish of a register that reaches into an earlier block: its words are `count`
// words from `first` in the device's words scratch. Not `complete` while a block it spans holds no
// reply: it has no words then, and its reading, chart and recording are left as they were.
struct KeptReading {
    std::uint32_t reg = 0;
    std::size_t first = 0;
    std::size_t count = 0;
    std::optional<float> chart;
    bool complete = false;
};

// The task's record of one polled device.
struct DevicePoll {
    std::uint8_t unit = 0;
    bool enabled = true;
    std::chrono::milliseconds interval{1000};
    Instant next_due{};
    std::uint32_t timeouts = 0;                // consecutive time-outs
    std::deque<std::uint32_t> latency_ring;    // µs of the last answered blocks, oldest first
    stats::LatencyOrder latency_order;         // the ring in order, for the percentile
    std::vector<std::uint16_t> words_scratch;  // reused for the words of a block's spread readings
    std::vector<KeptReading> kept_scratch;     // reused for a block's spread readings
    std::vector<std::uint32_t> written_scratch;  // reused for the registers a block's answer wrote
    model::ChartValues chart_values;           // per register, decoded only when its words change
    model::MapPtr map;                         // absent when its load failed
    std::vector<PollBlock> blocks;
    std::vector<std::vector<std::uint16_t>> block_words;  // per block, the words of its last good reply
    // Per block, the chart values of its placements that lie in it, as of those words.
    std::vector<std::vector<std::optional<float>>> block_charts;

    // Plans the device's read blocks for `map` (none: no blocks) under the block cap, places every
    // register whose first and last word lie in planned blocks, and empties the word buffers.
    static void plan(DevicePoll& device, model::MapPtr map, std::uint16_t connection_max_per_read);
};

// The entries of a connection's job queue.
struct Job {
    struct PollDevice {
        std::size_t device = 0;
    };
    struct WriteRegister {
        std::uint8_t unit = 0;
        std::size_t register_index = 0;
        mb_core::pdu::Request request;
        std::uint64_t request_id = 0;
    };
    struct WriteBlocks {
        struct Block {
            std::uint8_t unit = 0;
            mb_core::pdu::Request request;
        };
        std::uint64_t request_id = 0;
        std::vector<Block> blocks;
    };
    struct ReadRequest {
        std::uint8_t unit = 0;
        std::uint64_t request_id = 0;
        mb_core::pdu::Request request;
    };
    struct RawWrite {
        std::uint8_t unit = 0;
        std::uint64_t request_id = 0;
        mb_core::pdu::Request request;
    };
    std::variant<PollDevice, WriteRegister, WriteBlocks, ReadRequest, RawWrite> value;
};

// An open link, made fresh by every successful connection attempt.
struct Link {
    Link(transport::LinkParams params, std::unique_ptr<transport::Stream> stream, Instant opened);

    std::vector<std::uint8_t> rx;  // the receive buffer, reused across exchanges
    Instant last_activity;         // end of the last transmission or reception on the line
    std::optional<Instant> quiet_until;
    transport::LinkParams params;
    std::unique_ptr<transport::Stream> stream;
    std::uint64_t stray_bytes = 0;
    std::uint16_t next_transaction = 1;
    // The reply deadline's timer, made by the first exchange and kept armed across exchanges.
    std::shared_ptr<port::ReplyTimer> reply_timer;

    // Waits for bytes and appends at most `at_most` (at least 1) of them to `rx`. A result of zero
    // bytes without an error is the end of the stream.
    asio::awaitable<transport::ReadResult> receive(std::size_t at_most);
};

// The scan the record runs, or idle.
struct ScanRun {
    bool running = false;
    scanner::ScanSettings settings;
    std::uint32_t progress = 0;  // probes started
};

struct Conn;

// The work one loop turn does on a link. The engine's own exchanges are the standard work; a test
// may put its own in place of them, as a replacement dialer stands in for the built-in opening.
struct Work {
    // One poll cycle of device `device`; `purpose` 0 for the schedule, 1 for a queued request.
    std::function<asio::awaitable<void>(Conn&, std::size_t device, std::uint8_t purpose)> poll_cycle;
    // A queued write or one-off read.
    std::function<asio::awaitable<void>(Conn&, Job)> run_job;
    // One probe of the running scan.
    std::function<asio::awaitable<void>(Conn&)> scan_step;

    static std::shared_ptr<const Work> standard();
};

// The supervisor's hold on a running task. Stopping sets the abort flag that the task checks after
// every wait, cuts the wait under way short and closes the link at once, so that a rebuilt
// connection can open the same port again (serial ports are opened exclusively).
struct TaskControl {
    hvx_core::async::Abort abort;
    Conn* conn = nullptr;  // while the task runs

    void stop();
};

// The record a connection task owns.
struct Conn {
    std::string id;
    TransportProfile transport;
    std::uint32_t timeout_ms = 300;
    std::uint8_t retries = 0;
    bool read_only = false;
    bool readback = true;
    bool allow_broadcast = false;
    std::uint16_t max_per_read = 64;
    std::vector<DeviceProfile> device_profiles;  // with their map file names
    transport::LinkParams params;
    std::vector<DevicePoll> devices;
    std::size_t poll_cursor = 0;
    hvx_core::Receiver<engine::ConnCommand> commands;
    std::deque<Job> jobs;
    ScanRun scan;
    std::optional<Link> link;
    bool want_connected = false;
    bool poll_enabled = true;
    bool retry_enabled = false;
    bool connect_now = false;
    bool stop = false;
    std::uint32_t attempts = 0;
    std::optional<Instant> retry_at;
    stats::LinkStats stats;
    std::shared_ptr<shared::Shared> shared;
    std::shared_ptr<const transport::TransportEnv> env;
    std::shared_ptr<const Work> work;
    engine::Timing timing;
    std::shared_ptr<TaskControl> control;
    // The clock the poll schedule reads (cycle starts, due times, back-off); tests put their own in.
    // Exchanges always run on the steady clock.
    std::function<Instant()> clock;

    bool aborted() const { return control && control->abort.aborted; }
    Instant now() const { return clock ? clock() : Clock::now(); }
};

// The task body: runs until `stop` is seen at the top of a loop turn, the command channel closes,
// or the supervisor aborts it; then releases the link and everything else without publishing.
asio::awaitable<void> run(Conn conn);

// Applies every command already waiting, without waiting.
void drain_commands(Conn& conn);

// Applies one command to the record: flags, device settings, the job queue; publishes what the
// views must see at once. Never waits and never exchanges frames.
void handle_command(Conn& conn, engine::ConnCommand command);

// Publishes the connection's state.
void set_state(Conn& conn, ConnState state);

// Answers every queued job with `text` (a write as its error, per block; a poll request is
// dropped), then ends a running scan and publishes its end.
void fail_pending(Conn& conn, const std::string& text);

// A link lost during an exchange: drops the link, counts an attempt, schedules the retry by the
// back-off whatever `retry_enabled` says, and publishes "connection lost: {}".
void lose_link(Conn& conn, const port::LinkError& error);

}  // namespace mb_engine::conn
