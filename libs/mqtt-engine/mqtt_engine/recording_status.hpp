// The live progress of one recording, shared between its writer thread, the session's packet path and
// the engine: counters are atomics, the texts sit behind a small lock of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace mqtt_engine {

struct PacketRecord;

// The first three count as running.
enum class RecordingState : std::uint8_t { Starting, Recording, Stopping, Complete, Failed };

constexpr bool running(RecordingState s) {
    return s == RecordingState::Starting || s == RecordingState::Recording || s == RecordingState::Stopping;
}

// A copy of a status, as the views read it.
struct RecordingSnapshot {
    std::string conn;
    std::string folder_name;
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> error;
    std::int64_t started_ms = 0;
    std::uint64_t packets = 0, values = 0, events = 0, bytes = 0, dropped_packets = 0;
    bool limit_reached = false;
    RecordingState state = RecordingState::Starting;
    friend bool operator==(const RecordingSnapshot&, const RecordingSnapshot&) = default;
};

struct RecordingStatus {
    RecordingStatus(std::string conn_id, std::int64_t started, std::string folder);

    const std::string conn;
    const std::int64_t started_ms;
    std::atomic<std::uint64_t> packets{0}, values{0}, events{0}, bytes{0};  // the writer's
    std::atomic<std::uint64_t> dropped_packets{0};                           // the packet path's
    std::atomic<bool> limit_reached{false};
    std::atomic<RecordingState> state{RecordingState::Starting};

    void set_folder(std::string name, std::filesystem::path path);
    void set_error(std::string text);
    RecordingSnapshot snapshot() const;

private:
    mutable std::mutex texts_mutex_;
    std::string folder_name_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::string> error_;
};

// The sending end of a recording writer's queue, as the engine and the packet path hold it. The
// writer's queue ends when the last holder lets go.
class RecordingFeed {
public:
    virtual ~RecordingFeed() = default;
    // Hands the writer a copy of one packet without waiting; a feed without a writer takes nothing.
    virtual void offer(const PacketRecord& record) { (void)record; }
};

}  // namespace mqtt_engine
