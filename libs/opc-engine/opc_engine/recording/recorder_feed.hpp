// What flows into a recording and how far it got. The engine offers messages to the recorder's
// bounded queue (8,192 messages) without ever waiting: what does not fit is dropped and counted.
// `RecordingStatus` is shared by the recorder, the engine and the window.
//
// A recorder may still run when the process exits (a disk that does not answer): then it must not
// touch anything the exit tears down. It owns its queue, status and files through shared
// pointers, and it reaches the one process-wide thing it uses, the log, only through `warn`,
// which says nothing once the exit has abandoned the recording.
#pragma once

#include <opc_engine/recording/chunk_record.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <hvx_core/bounded_queue.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_engine::recording {

inline constexpr std::size_t recorder_queue_capacity = 8192;

struct RecordedValue {
    opc_core::NodeId node;
    opc_core::DataValue value;
};

namespace msg {
// Data changes, taken in at `time_ms` (since 1970).
struct Values {
    std::vector<RecordedValue> values;
    std::int64_t time_ms = 0;
};
struct Chunk {
    ChunkRecord record;
};
// The session's namespace table, for later node texts and the manifest.
struct Namespaces {
    std::vector<std::string> uris;
};
// The items' values when the recording started: they describe items and write no rows.
struct InitialValues {
    std::vector<RecordedValue> values;
};
}  // namespace msg

using RecorderMsg = std::variant<msg::Values, msg::Chunk, msg::Namespaces, msg::InitialValues>;
using RecorderQueue = hvx_core::BoundedQueue<RecorderMsg>;

enum class RecordingPhase : std::uint8_t { Starting = 0, Recording = 1, Stopping = 2, Saved = 3, Failed = 4 };

class RecordingStatus {
public:
    RecordingStatus(std::string name, std::int64_t started_ms) : name(std::move(name)), started_ms(started_ms) {}

    const std::string name;  // the folder name asked for
    const std::int64_t started_ms;
    std::atomic<std::uint64_t> values{0}, chunks{0}, messages{0}, bytes{0};
    std::atomic<std::uint64_t> dropped_values{0}, dropped_chunks{0};
    std::atomic<RecordingPhase> phase{RecordingPhase::Starting};
    std::atomic<bool> finished{false};  // the recorder's last act

    void set_folder(std::filesystem::path path);
    std::optional<std::filesystem::path> folder() const;
    void set_error(std::string text);
    std::optional<std::string> error() const;
    // Why a recording that ended well stopped before it was asked to (its size limit).
    void set_stop_reason(std::string text);
    std::optional<std::string> stop_reason() const;

    // Logs a warning of the recorder, unless the exit abandoned it.
    void warn(std::string_view message, std::optional<std::string_view> error, std::optional<std::string_view> root = {});
    // After this returns the recorder logs nothing more (a warning under way has ended).
    void abandon();
    bool abandoned() const;

private:
    mutable std::mutex texts_mutex_;
    std::optional<std::filesystem::path> folder_;
    mutable std::mutex error_mutex_;
    std::optional<std::string> error_;
    std::optional<std::string> stop_reason_;
    mutable std::mutex voice_mutex_;
    bool abandoned_ = false;
};

// Offers without waiting; a full or closed queue drops the message and counts what it carried.
void offer_chunk(RecorderQueue& queue, RecordingStatus& status, ChunkRecord record);
void offer_values(RecorderQueue& queue, RecordingStatus& status, std::vector<RecordedValue> values, std::int64_t time_ms);

}  // namespace opc_engine::recording
