/*
 * Guards a recording's folder and error texts with one mutex and copies them, together with the
 * atomic counters, into a snapshot.
 */
#include <mqtt_engine/recording_status.hpp>

namespace mqtt_engine {

RecordingStatus::RecordingStatus(std::string conn_id, std::int64_t started, std::string folder)
    : conn(std::move(conn_id)), started_ms(started), folder_name_(std::move(folder)) {}

void RecordingStatus::set_folder(std::string name, std::filesystem::path path) {
    std::lock_guard lock(texts_mutex_);
    folder_name_ = std::move(name);
    folder_ = std::move(path);
}

void RecordingStatus::set_error(std::string text) {
    std::lock_guard lock(texts_mutex_);
    error_ = std::move(text);
}

RecordingSnapshot RecordingStatus::snapshot() const {
    RecordingSnapshot s;
    s.conn = conn;
    {
        std::lock_guard lock(texts_mutex_);
        s.folder_name = folder_name_;
        s.folder = folder_;
        s.error = error_;
    }
    s.started_ms = started_ms;
    // Each counter is loaded separately and outside the lock, so a snapshot taken while the writer
    // works may already count a packet whose value lines are not yet counted.
    s.packets = packets.load();
    s.values = values.load();
    s.events = events.load();
    s.bytes = bytes.load();
    s.dropped_packets = dropped_packets.load();
    s.limit_reached = limit_reached.load();
    s.state = state.load();
    return s;
}

}  // namespace mqtt_engine
