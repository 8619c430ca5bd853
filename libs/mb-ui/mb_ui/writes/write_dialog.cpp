/*
 * Turns the write dialog's state and the engine's live state into one self-contained view, then
 * carries out the user's requests against that view. resolve_write works everything out anew on
 * each call, so a changed map, reading or write log shows in the next view. apply_write_requests
 * queues the engine command and keeps the write's id in the dialog; later views look that id up in
 * the connection's log to learn the outcome.
 */
#include <mb_ui/writes/write_dialog.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::writes {
namespace {

using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::model::WriteResult;

// The pointer aims into `c.units`, so it holds only while that container stays unchanged; null
// when no entry has the unit.
const mb_engine::model::UnitModel* device_of(const mb_engine::model::ConnectionModel& c, std::uint8_t unit) {
    for (const auto& u : c.units)
        if (u.unit == unit) return &u;
    return nullptr;
}

bool link_down(const ConnState& state) {
    return std::holds_alternative<ConnState::Disconnected>(state.value) || std::holds_alternative<ConnState::Failed>(state.value);
}

}  // namespace

WriteState write_state_of(std::optional<std::uint64_t> pending, const std::deque<mb_engine::model::WriteEntry>& log) {
    WriteState out;
    if (!pending) return out;
    out.kind = WriteState::Kind::Pending;
    // The newest entry of the id: a single write has one.
    const auto it = std::find_if(log.rbegin(), log.rend(), [&](const auto& e) { return e.request_id == *pending; });
    if (it == log.rend()) return out;
    // Widened to 64 bits first so that adding 999 can't overflow, then rounded up: 1 µs gives 1
    // ms, 1000 gives 1, 1001 gives 2.
    const auto ms = [](std::uint32_t us) { return (std::uint64_t{us} + 999) / 1000; };
    if (const auto* e = std::get_if<WriteResult::Error>(&it->result.value)) {
        out.kind = WriteState::Kind::Failed;
        out.error = e->text;
    } else if (const auto* w = std::get_if<WriteResult::Written>(&it->result.value)) {
        out.kind = WriteState::Kind::Written;
        out.ms = ms(w->latency_us);
    } else if (const auto* r = std::get_if<WriteResult::ReadBack>(&it->result.value)) {
        out.kind = WriteState::Kind::Written;
        out.read_back = r->words;
        out.ms = ms(r->latency_us);
    }
    // An entry that holds none of these three results leaves the kind at Pending.
    return out;
}

// The base must be the whole text or be followed by a colon and a space: "not connected: timed
// out" counts, "disconnected early" doesn't.
bool link_failure_text(std::string_view text) {
    // The engine adds the transport's reason after a colon ("not connected: Connection refused").
    for (std::string_view base : {"disconnected", "not connected", "connection lost"})
        if (text == base || (text.starts_with(base) && text.substr(base.size()).starts_with(": "))) return true;
    return false;
}

bool typed_name_matches(std::string_view typed, std::string_view name) { return hvx_core::unicode::trim(typed) == name; }

std::optional<WriteView> resolve_write(const WriteConfirm& dialog, const mb_engine::shared::EngineState& live) {
    const auto* connection = live.connection(dialog.connection);
    if (!connection) return std::nullopt;
    const auto* device = device_of(*connection, dialog.unit);
    WriteView view;
    view.connection_name = connection->profile.name;
    view.connection_colour = connection->profile.color;
    view.reads_back = connection->profile.readback;
    view.version = live.version;
    std::span<const mb_core::Register> map_registers;
    if (dialog.own_register) {
        view.reg = *dialog.own_register;
        view.map_label = device ? device->name : "any address";
    } else {
        // The stored index is checked against the map as it is now, because nothing in the dialog
        // ties it to the map it was taken from.
        if (!device || !device->map || dialog.register_index >= device->map->registers.size()) return std::nullopt;
        view.reg = device->map->registers[dialog.register_index];
        view.map_label = device->name;
        map_registers = device->map->registers;
    }
    // Once a write is sent, the words kept at that moment win over newer readings, so the old
    // value stays on view after the register changes.
    if (dialog.was) {
        view.current_words = *dialog.was;
    } else if (!dialog.own_register && dialog.register_index < device->readings.size() &&
               device->readings[dialog.register_index]) {
        view.current_words = device->readings[dialog.register_index]->words;
    }
    const auto& profile = connection->profile;
    view.parsed = parse_write_value(view.reg, dialog.unit, dialog.value_text);
    // The guards need the parsed words, so text that doesn't parse gets no refusal. Read-only is
    // tested first and hides every other issue.
    if (view.parsed) {
        if (profile.read_only)
            view.refusal = fmt::format("{} is read-only: writes are refused", profile.name);
        else
            view.refusal = write_issue(view.reg, map_registers, view.parsed->words, dialog.unit, profile.allow_broadcast);
    }
    view.state = write_state_of(dialog.pending_write, connection->writes);
    view.finished = view.state.kind == WriteState::Kind::Failed || view.state.kind == WriteState::Kind::Written;
    const bool waiting_on_link = view.state.kind == WriteState::Kind::Pending ||
                                 (view.state.kind == WriteState::Kind::Failed && link_failure_text(view.state.error));
    // A state no newer than the one the write was sent from says nothing about that write: sent at
    // version 41, a lost link can be reported from version 42 on. A refusal by the device itself
    // is kept out by `waiting_on_link`.
    view.link_lost = dialog.pending_write && waiting_on_link && link_down(connection->state) && live.version > dialog.sent_version;
    view.live_plant = profile.live_plant;
    view.name_matches = !view.live_plant || typed_name_matches(dialog.confirm_text, view.reg.name);
    return view;
}

std::pair<std::string, std::string> outcome_toast(const WriteView& view) {
    const std::string& name = view.reg.name;
    if (view.state.kind == WriteState::Kind::Failed) return {fmt::format("{} not written", name), std::string(tessel_ui::icons::alert_triangle)};
    if (!view.state.read_back) return {fmt::format("{} written", name), std::string(tessel_ui::icons::check_circle_2)};
    // Compares with the words parsed for this view; the dialog keeps no copy of the words it sent.
    if (view.parsed && words_match(view.parsed->words, *view.state.read_back))
        return {fmt::format("{} written and verified", name), std::string(tessel_ui::icons::check_circle_2)};
    return {fmt::format("{} written, read back diverges", name), std::string(tessel_ui::icons::alert_triangle)};
}

bool apply_write_requests(WriteConfirm& dialog, const WriteView& view, WriteRequests requests, WriteEnv& env) {
    // Enter means close after an outcome and send before one. While the write is pending it does
    // neither, so a repeated key can't queue a second write.
    if (requests.enter) {
        if (view.finished) requests.close = true;
        else if (view.sendable() && !dialog.pending_write) requests.send = true;
    }
    // Nothing leaves unless every check of this frame passed, whatever asked for it.
    if (requests.send && !dialog.pending_write && view.sendable()) {
        const std::uint64_t id = ++env.write_seq;
        const auto& words = view.parsed->words;
        // An address outside any map has no register index to name, so it goes out as a raw
        // request with address and kind.
        if (dialog.own_register) {
            mb_engine::engine::RequestOperation op{mb_engine::engine::RequestWrite{words, view.reg.address, view.reg.kind}};
            env.commands.push_back(Command{Command::Request{dialog.unit, id, std::move(op), dialog.connection}});
        } else {
            env.commands.push_back(Command{Command::Write{dialog.unit, dialog.register_index, id, dialog.connection, words}});
        }
        // Setting the id blocks further sends from this dialog until a connect request clears it.
        // `view` still holds the state from before the send, so the outcome can only appear in a
        // later view.
        dialog.pending_write = id;
        dialog.sent_version = view.version;
        dialog.was = view.current_words;
    }
    // Forgetting the old write lets the same value be sent again after reconnecting. The early
    // return keeps the dialog open even if a close was asked for too, and skips the toast.
    if (requests.connect) {
        env.commands.push_back(Command{Command::Start{dialog.connection}});
        dialog.pending_write.reset();
        dialog.was.reset();
        dialog.announced = false;
        return true;
    }
    // Runs before the return so that an outcome is still announced in the frame that closes the
    // dialog. The flag is set even when no toast callback exists.
    if (view.finished && !dialog.announced && !view.link_lost) {
        dialog.announced = true;
        auto [title, glyph] = outcome_toast(view);
        if (env.toast) env.toast(std::move(title), fmt::format("unit {} · {}", dialog.unit, view.connection_name), std::move(glyph));
    }
    return !requests.close;
}

}  // namespace mb_ui::writes
