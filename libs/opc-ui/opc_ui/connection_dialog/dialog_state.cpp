/*
 * Builds the dialog's two starting states, an empty form for a new connection and one filled from
 * a saved profile, and leaves the waits, problems and status line at their member defaults, so an
 * opened dialog starts with nothing pending.
 */
#include <opc_ui/connection_dialog/dialog_state.hpp>

#include <utility>

namespace opc_ui::connection_dialog {

NewConn NewConn::open_new(std::optional<std::string> site) {
    NewConn state;
    state.form = Form::new_connection(std::move(site));
    state.focus_name = true;
    return state;
}

NewConn NewConn::open_edit(const store::Profile& profile, SecretState password, SecretState key_passphrase, Section section,
                           std::optional<std::string> note) {
    NewConn state;
    state.form = Form::from_profile(profile, password, key_passphrase);
    state.section = section;
    state.note = std::move(note);
    return state;
}

std::optional<std::string> NewConn::editing_id() const {
    if (!form.editing) return std::nullopt;
    return form.editing->id;
}

}  // namespace opc_ui::connection_dialog
