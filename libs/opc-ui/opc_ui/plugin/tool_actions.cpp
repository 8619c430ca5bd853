// The tools' actions: recording a server, the clipboard, pasted chunks and the bench's faults.
// Recording is the application's state (one connection of any protocol at a time), so the plug-in
// only picks the connection and asks the application to start or stop it; the frame's recording
// control then makes the engine follow.
#include <opc_ui/plugin/tool_actions.hpp>

#include <opc_ui/action/notices.hpp>

#include <opc_core/codec/paste.hpp>
#include <opc_engine/sim/fault_state.hpp>
#include <opc_engine/sim/server_setup.hpp>

#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

// Kinds of action without a handler here end in the last, empty one, so any UiAction can be passed
// in. Several handlers move strings out of the action, so its texts must not be relied on
// afterwards.
void ToolActions::act(action::UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::StopRecording&) { record(std::nullopt); },
                   [&](action::RecordServer& a) { record(std::move(a.conn)); },
                   [&](action::CopyText& a) {
                       // The clipboard is filled first, because the toast then takes the text over
                       // by move.
                       tessel_ui::copy_text(a.text);
                       action::toast(parts_.app_requests, fmt::format("{} copied", a.label), std::move(a.text),
                                     tessel_ui::icons::copy);
                   },
                   [&](action::DecodePastedChunks& a) {
                       // Text that is not hexadecimal opens nothing and says nothing.
                       auto bytes = opc_core::codec::paste::parse_hex_bytes(a.text);
                       if (!bytes) return;
                       // The bytes were parsed above while the text was still whole, since this
                       // call takes it over. The chunks go into the decoder state, the bytes into
                       // the request that opens the decoder.
                       opc_core::codec::paste::parse_chunks(parts_.decoder, std::move(a.text), opc_core::codec::paste::own_text_sample);
                       parts_.app_requests.push_back(halvex::request::OpenDecoder{"ua", std::move(*bytes)});
                   },
                   [&](action::SetSimFault& a) {
                       // The fault is an index into all_faults: an index equal to the size is
                       // already past the end and is dropped, as is any fault while no engine
                       // runs.
                       if (!parts_.live.engine || a.fault >= opc_engine::sim::all_faults.size()) return;
                       parts_.live.engine->send(opc_engine::engine::SetSimFault{opc_engine::sim::Fault(a.fault), a.on});
                   },
                   [&](action::CopyBenchPassword&) {
                       // The toast names what was copied, never the password itself.
                       if (!parts_.bench_setup) return;
                       tessel_ui::copy_text(parts_.bench_setup->login.password.reveal());
                       action::toast(parts_.app_requests, "Bench password copied", "", tessel_ui::icons::copy);
                   },
                   [](auto&) {},
               },
               action);
}

// Null means that nothing is being recorded. The id is copied only when it differs, so calling
// this every frame is cheap; record() decides by the value kept here.
void ToolActions::follow_recording(const std::string* now) {
    if (!now) recording_.reset();
    else if (recording_ != *now) recording_ = *now;
}

// Chooses one connection in this order: the given one, the one being recorded, the shown view's if
// connected, the first connected one.
void ToolActions::record(std::optional<std::string> given) {
    const auto& rows = parts_.snapshot.connections;
    const auto connected = [&](std::string_view id) {
        const live::ConnSnapshot* row = parts_.snapshot.connection(id);
        return row && row->state_tone == live::StateTone::Connected;
    };
    // With A being recorded, a request for B ends here with a toast, while a request for A, or one
    // without an id, goes on with A.
    if (recording_ && given && *given != *recording_) {
        // The row can be gone from the snapshot; the toast then shows the id instead of the name.
        const live::ConnSnapshot* row = parts_.snapshot.connection(*recording_);
        action::toast(parts_.app_requests, "A recording is running",
                      fmt::format("Stop {} first: one recording at a time.", row ? row->name : *recording_),
                      tessel_ui::icons::circle_dot);
        return;
    }
    // A given or recorded id is taken without looking at its state; only the choices below test
    // for a connected row.
    std::optional<std::string> chosen = given ? std::move(given) : recording_;
    if (!chosen) {
        const state::ViewKey* shown = state::active_key(parts_.views);
        const std::string* id = shown ? shown->connection() : nullptr;
        // A view that belongs to no connection, or to one not connected, leaves the choice to the
        // first connected row.
        if (id && connected(*id)) {
            chosen = *id;
        } else {
            const auto first = std::find_if(rows.begin(), rows.end(), [&](const live::ConnSnapshot& r) {
                return r.state_tone == live::StateTone::Connected;
            });
            if (first != rows.end()) chosen = first->id;
        }
    }
    if (!chosen) {
        action::toast(parts_.app_requests, "No session to record", "Connect to a server first.", tessel_ui::icons::circle_dot);
        return;
    }
    // recording_ is not touched here: it changes when follow_recording is told what the
    // application records.
    parts_.app_requests.push_back(halvex::request::ToggleRecording{std::move(*chosen)});
}

}  // namespace opc_ui::plugin
