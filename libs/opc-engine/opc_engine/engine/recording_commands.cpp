#include <opc_engine/engine/recording_commands.hpp>

#include <fmt/format.h>

#include <optional>

namespace opc_engine::engine {

void start_recording(shared::Shared& shared, const StartRecording& command) {
    const ConnId conn = command.conn;
    const auto state = shared.read([&](const shared::State& s) -> std::optional<shared::ConnState> {
        for (const auto& record : s.connections)
            if (record.conn == conn) return record.state;
        return std::nullopt;
    });
    if (!state) {
        shared.put_error(conn, fmt::format("unknown connection: {}", text(conn)));
        return;
    }
    if (*state == shared::ConnState::Failed || *state == shared::ConnState::Closed) {
        shared.put_error(conn, fmt::format("the connection is closed: {}", text(conn)));
        return;
    }
    shared.put_error(conn, "the recorder thread did not start: recordings are not available in this build");
}

void stop_recording(shared::Shared& shared, const StopRecording& command) {
    shared.put_error(command.conn, fmt::format("{} is not being recorded", text(command.conn)));
}

}  // namespace opc_engine::engine
