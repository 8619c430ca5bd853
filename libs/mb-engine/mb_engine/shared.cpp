/*
 * Keeps the engine's clock, finds connections in the shared state and brings recordings to an end.
 * Both ways of ending a recording move the recorder out of its slot under the slot's mutex, then
 * finish and publish without it, so the two locks are never nested.
 */
#include <mb_engine/shared.hpp>

#include <mb_engine/recorder.hpp>

namespace mb_engine::shared {

Clock::time_point engine_epoch() {
    static const Clock::time_point epoch = Clock::now();
    return epoch;
}

std::uint64_t engine_time_us(Clock::time_point at) {
    const auto epoch = engine_epoch();
    // A negative count would turn into a huge unsigned time.
    if (at < epoch) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(at - epoch).count());
}

std::uint64_t engine_now_us() { return engine_time_us(Clock::now()); }

model::ConnectionModel* EngineState::connection(std::string_view id) {
    auto at = [&](std::size_t i) { return i < connections.size() && connections[i].profile.id == id; };
    // A remembered position counts only while that entry still carries the id; otherwise the whole
    // index is rebuilt, which happens on each look-up of an unknown id.
    if (auto it = positions_.find(id); it != positions_.end() && at(it->second)) return &connections[it->second];
    positions_.clear();
    model::ConnectionModel* found = nullptr;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        // Keeps the first position when an id occurs twice.
        positions_.try_emplace(connections[i].profile.id, i);
        if (!found && connections[i].profile.id == id) found = &connections[i];
    }
    return found;
}

const model::ConnectionModel* EngineState::connection(std::string_view id) const {
    for (const auto& c : connections)
        if (c.profile.id == id) return &c;
    return nullptr;
}

Shared::Shared() : epoch(engine_epoch()) {}
// Defined here because the header only forward-declares `Recorder`, and destroying the
// `unique_ptr` needs the complete type.
Shared::~Shared() = default;

void Shared::stop_recording() {
    std::unique_ptr<recorder::Recorder> taken;
    {
        std::lock_guard lock(recorder_mutex);
        taken = std::move(recorder);
    }
    if (taken) finish_recording(std::move(taken));
}

void Shared::end_failed_recording() {
    std::unique_ptr<recorder::Recorder> taken;
    {
        std::lock_guard lock(recorder_mutex);
        // Test and removal share one lock, so the recorder taken is the one that failed.
        if (recorder && recorder->write_error()) taken = std::move(recorder);
    }
    if (taken) finish_recording(std::move(taken));
}

void Shared::finish_recording(std::unique_ptr<recorder::Recorder> taken) {
    const hvx_core::Status flushed = taken->finish();
    std::optional<std::string> note;
    // Asked after `finish`, so an error met while finishing counts too, and it takes precedence
    // over the flush result.
    if (auto error = taken->write_error()) note = "recording: " + *error;
    else if (!flushed) note = "recording: " + flushed.error();
    // Copied out before the recorder is destroyed.
    const std::string id = taken->connection_id();
    taken.reset();
    publish([&](EngineState& s) {
        s.recording.reset();
        if (note) note_recording_failure(s, id, std::move(*note));
        else s.recording_note.reset();
    });
}

void note_recording_failure(EngineState& s, std::string_view id, std::string text) {
    s.recording_note = std::move(text);
    s.recording_note_connection = id;
    ++s.recording_notes;
}

void set_connection_state(Shared& shared, std::string_view id, conn::ConnState state) {
    shared.publish([&](EngineState& s) {
        if (auto* c = s.connection(id)) c->state = std::move(state);
    });
}

}  // namespace mb_engine::shared
