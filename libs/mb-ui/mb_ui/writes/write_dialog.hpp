// The register write dialog: its state in the plug-in's dialog slot, what each frame copies out of
// the engine's shared state under its lock (connection, register, typed value, the state of the write
// sent), and the host that sends the write, offers "Connect" when the link went down and announces
// the outcome once. Drawing is in write_confirm.cpp, from that copy and without the lock; the logic
// here is free of the toolkit so tests run it alone.
#pragma once

#include <mb_ui/writes/write_value.hpp>

#include <mb_engine/commands.hpp>
#include <mb_engine/shared.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessel_ui {
class Context;
}

namespace mb_ui::writes {

// The open write dialog.
struct WriteConfirm {
    std::optional<std::uint64_t> pending_write;  // the write sent from this dialog
    std::string connection;
    std::string value_text;                       // as typed before the dialog opened; never edited here
    std::string confirm_text;                     // the register's name as typed on a live plant
    std::optional<std::vector<std::uint16_t>> was;  // the register's words when the write was sent
    std::size_t register_index = 0;               // in the unit's map
    std::optional<mb_core::Register> own_register;  // an address outside any map: used instead of the map
    std::uint64_t sent_version = 0;               // the shared state's version when the write was sent
    bool focused = false;                         // the one-time focus request was made
    bool announced = false;                       // the outcome toast of the current write was shown
    bool drawn = false;                           // a frame was drawn: the key that opened it is past
    std::uint8_t unit = 0;
};

// What became of the write sent.
struct WriteState {
    enum class Kind : std::uint8_t { None, Pending, Failed, Written };
    Kind kind = Kind::None;
    std::string error;                                   // Failed
    std::optional<std::vector<std::uint16_t>> read_back;  // Written, when the connection reads back
    std::uint64_t ms = 0;                                // Written: round trip, whole milliseconds rounded up
    friend bool operator==(const WriteState&, const WriteState&) = default;
};

// The state of write `id` in a connection's write log: none without a pending write, pending while
// the log has no entry or its entry is still under way.
WriteState write_state_of(std::optional<std::uint64_t> pending, const std::deque<mb_engine::model::WriteEntry>& log);

// The engine's failure texts that mean the link is down rather than the device refusing.
bool link_failure_text(std::string_view text);

// The typed name matches: without surrounding white space it equals the register's name exactly.
bool typed_name_matches(std::string_view typed, std::string_view name);

// What one frame of the dialog shows, worked out from the dialog and the engine's state: a copy that
// outlives the lock it was taken under.
struct WriteView {
    std::string connection_name;
    std::string connection_colour;               // the profile's colour text
    bool reads_back = false;                     // the connection reads a written register back
    std::uint64_t version = 0;                   // the shared state's version the copy was taken at
    mb_core::Register reg;
    std::string map_label;                       // the device's name, or "any address"
    std::vector<std::uint16_t> current_words;    // as last known; may be empty
    std::expected<ParsedWrite, std::string> parsed = std::unexpected(std::string());
    // Why nothing can be sent although the value parsed: a read-only connection, or the first issue
    // of the engine's guards (broadcast, unit range, limits, groups).
    std::optional<std::string> refusal;
    WriteState state;
    bool finished = false;
    bool link_lost = false;
    bool name_matches = true;
    bool live_plant = false;
    // The value can go out: it parsed, nothing refuses it and the typed name matches.
    bool sendable() const { return parsed.has_value() && !refusal && name_matches; }
};

// None when the connection is gone or the register no longer resolves (the dialog then closes). Called
// under the engine's read lock.
std::optional<WriteView> resolve_write(const WriteConfirm& dialog, const mb_engine::shared::EngineState& live);

// What the dialog may do to the plug-in during its frame.
struct WriteEnv {
    std::vector<mb_engine::engine::Command>& commands;
    std::uint64_t& write_seq;  // shared by every write of the plug-in
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    std::function<void(std::string title, std::string body, std::string icon)> toast;
};

// What the body asked for in one frame.
struct WriteRequests {
    bool close = false;
    bool connect = false;
    bool send = false;
    bool enter = false;  // Enter was pressed
};

// Carries out one frame's requests in the host's order (Enter, send, connect, announce); true when
// the dialog stays open.
bool apply_write_requests(WriteConfirm& dialog, const WriteView& view, WriteRequests requests, WriteEnv& env);

// The outcome toast of a finished write: (title, glyph).
std::pair<std::string, std::string> outcome_toast(const WriteView& view);

// One frame of the dialog (modal frame, body, keys) drawn from `view`, what resolve_write copied this
// frame; true when it stays open.
bool show_write_dialog(tessel_ui::Context& ctx, WriteEnv& env, WriteConfirm& dialog, const std::optional<WriteView>& view);

}  // namespace mb_ui::writes
