// The tools' actions: recording a server, the clipboard, pasted chunks and the bench's faults.
// Recording is the application's state (one connection of any protocol at a time), so the plug-in
// only picks the connection and asks the application to start or stop it; the frame's recording
// control then makes the engine follow.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/notices.hpp>

#include <opc_core/codec/paste.hpp>
#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace opc_ui {

// Each tool action has its own handler; the final generic one accepts the remaining alternatives
// and does nothing, which lets the visit cover the whole variant.
void OpcPlugin::tool_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::StopRecording&) { record_action(std::nullopt); },
                   [&](action::RecordServer& a) { record_action(std::move(a.conn)); },
                   [&](action::CopyText& a) {
                       // The clipboard gets the text first, because the toast below takes it over
                       // by move.
                       tessel_ui::copy_text(a.text);
                       action::toast(app_requests_, fmt::format("{} copied", a.label), std::move(a.text),
                                     tessel_ui::icons::copy);
                   },
                   [&](action::DecodePastedChunks& a) {
                       // Text that is not hexadecimal opens nothing and says nothing.
                       auto bytes = opc_core::codec::paste::parse_hex_bytes(a.text);
                       // Parsing comes before any state changes, so refused text leaves the
                       // decoder page as it was.
                       if (!bytes) return;
                       // The text can be moved away here because the bytes were already taken from
                       // it; the page keeps the chunks, and the request below carries the bytes.
                       opc_core::codec::paste::parse_chunks(pages_.decoder, std::move(a.text), opc_core::codec::paste::own_text_sample);
                       app_requests_.push_back(halvex::request::OpenDecoder{"ua", std::move(*bytes)});
                   },
                   [&](action::SetSimFault& a) {
                       // The fault arrives as a plain number and is checked against the size of
                       // the fault list before the cast below turns it into an enum value.
                       if (!live_.engine || a.fault >= opc_engine::sim::all_faults.size()) return;
                       live_.engine->send(opc_engine::engine::SetSimFault{opc_engine::sim::Fault(a.fault), a.on});
                   },
                   [&](action::CopyBenchPassword&) {
                       // The toast names what was copied, never the password itself.
                       if (!bench_setup_) return;
                       tessel_ui::copy_text(bench_setup_->login.password.reveal());
                       action::toast(app_requests_, "Bench password copied", "", tessel_ui::icons::copy);
                   },
                   [](auto&) {},
               },
               action);
}

// Empty when no bench is set up. The view points into `bench_setup_`, so it must not be kept after
// that changes.
std::string_view OpcPlugin::bench_user_name() const {
    return bench_setup_ ? std::string_view(bench_setup_->login.user_name) : std::string_view{};
}

// Works out which connection to toggle: the given one, else the one being recorded, else a
// connected one. With "a" recording, a call without an id therefore toggles "a", and a call for
// "b" is turned down with a toast.
void OpcPlugin::record_action(std::optional<std::string> given) {
    const auto& rows = snapshot_.snapshot.connections;
    // An id without a row in the snapshot counts as not connected.
    const auto connected = [&](std::string_view id) {
        const live::ConnSnapshot* row = snapshot_.snapshot.connection(id);
        return row && row->state_tone == live::StateTone::Connected;
    };
    // Only a different id is refused; naming the connection that is being recorded passes through
    // and toggles it.
    if (recording_ && given && *given != *recording_) {
        const live::ConnSnapshot* row = snapshot_.snapshot.connection(*recording_);
        // The recorded connection may have no row in the snapshot, in which case the toast shows
        // its id in place of its name.
        action::toast(app_requests_, "A recording is running",
                      fmt::format("Stop {} first: one recording at a time.", row ? row->name : *recording_),
                      tessel_ui::icons::circle_dot);
        return;
    }
    // After the check above, a given id either equals the recorded one or nothing is being
    // recorded, so preferring it cannot switch a running recording.
    std::optional<std::string> chosen = given ? std::move(given) : recording_;
    if (!chosen) {
        // The connection of the view on screen is preferred. There may be no active view, or one
        // without a connection, so both pointers are tested before use.
        const ViewKey* shown = state::active_key(pages_.views);
        const std::string* id = shown ? shown->connection() : nullptr;
        if (id && connected(*id)) {
            chosen = *id;
        } else {
            // Otherwise the first connected row in snapshot order is taken, also when the shown
            // view's connection is not connected.
            const auto first = std::find_if(rows.begin(), rows.end(), [&](const live::ConnSnapshot& r) {
                return r.state_tone == live::StateTone::Connected;
            });
            if (first != rows.end()) chosen = first->id;
        }
    }
    if (!chosen) {
        action::toast(app_requests_, "No session to record", "Connect to a server first.", tessel_ui::icons::circle_dot);
        return;
    }
    // Starting and stopping use the same request, and `recording_` is left untouched here.
    app_requests_.push_back(halvex::request::ToggleRecording{std::move(*chosen)});
}

}  // namespace opc_ui
