/*
 * Shares one recording's progress between threads and feeds its queue. The folder, the pair of
 * error and stop reason, and the log voice each have their own mutex, so a slow log line holds up
 * no reader of the texts; the getters hand out copies made under the lock. The two offer functions
 * turn data into queue messages and add whatever the queue refuses to the atomic drop counters.
 */
#include <opc_engine/recording/recorder_feed.hpp>

#include <hvx_core/log.hpp>

namespace opc_engine::recording {
namespace {

constexpr const char* writer_log_target = "opc_engine::recording::writer";

}  // namespace

void RecordingStatus::set_folder(std::filesystem::path path) {
    std::lock_guard lock(texts_mutex_);
    folder_ = std::move(path);
}

std::optional<std::filesystem::path> RecordingStatus::folder() const {
    std::lock_guard lock(texts_mutex_);
    return folder_;
}

void RecordingStatus::set_error(std::string text) {
    std::lock_guard lock(error_mutex_);
    error_ = std::move(text);
}

std::optional<std::string> RecordingStatus::error() const {
    std::lock_guard lock(error_mutex_);
    return error_;
}

void RecordingStatus::set_stop_reason(std::string text) {
    std::lock_guard lock(error_mutex_);
    stop_reason_ = std::move(text);
}

std::optional<std::string> RecordingStatus::stop_reason() const {
    std::lock_guard lock(error_mutex_);
    return stop_reason_;
}

void RecordingStatus::warn(std::string_view message, std::optional<std::string_view> error,
                           std::optional<std::string_view> root) {
    // The lock is held through the log call, not just the test: this is what makes abandon() wait
    // for a warning under way.
    std::lock_guard lock(voice_mutex_);
    if (abandoned_) return;
    if (error && root) HVX_WARN(writer_log_target, message, {"error", *error}, {"root", *root});
    else if (error) HVX_WARN(writer_log_target, message, {"error", *error});
    else HVX_WARN(writer_log_target, message);
}

void RecordingStatus::abandon() {
    std::lock_guard lock(voice_mutex_);
    abandoned_ = true;
}

bool RecordingStatus::abandoned() const {
    std::lock_guard lock(voice_mutex_);
    return abandoned_;
}

void offer_chunk(RecorderQueue& queue, RecordingStatus& status, ChunkRecord record) {
    if (queue.offer(msg::Chunk{std::move(record)}) != hvx_core::Offered::Queued) status.dropped_chunks.fetch_add(1);
}

void offer_values(RecorderQueue& queue, RecordingStatus& status, std::vector<RecordedValue> values, std::int64_t time_ms) {
    // Taken before the move below empties the vector: 20 refused values add 20 to dropped_values,
    // not 0.
    const std::size_t count = values.size();
    if (count == 0) return;
    if (queue.offer(msg::Values{std::move(values), time_ms}) != hvx_core::Offered::Queued)
        status.dropped_values.fetch_add(count);
}

}  // namespace opc_engine::recording
