#include <opc_ui/connection_dialog/show.hpp>

#include <opc_ui/connection_dialog/frame.hpp>
#include <opc_ui/connection_dialog/show_answers.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <hvx_core/secret_store.hpp>

#include <tessel_ui/widgets/modal.hpp>

#include <chrono>

namespace opc_ui::connection_dialog {
namespace {

constexpr auto poll_interval = std::chrono::milliseconds(250);

sections::SecretBackend secret_backend(const live::LiveLink& live) {
    using sections::SecretBackend;
    if (!live.engine || !live.secrets) return SecretBackend::None;
    const auto store = live.secrets->store().get();
    if (!store || !*store) return SecretBackend::None;
    switch ((*store)->backend_kind()) {
    case hvx_core::keychain_backend: return SecretBackend::Keychain;
    case hvx_core::encrypted_file_backend: return SecretBackend::EncryptedFile;
    case hvx_core::memory_backend: return SecretBackend::Memory;
    default: return SecretBackend::None;
    }
}

// Read once per frame; the file chooser's opener is used within the frame only.
sections::SectionInputs section_inputs(const OpcPlugin& plugin) {
    const live::LiveLink& live = plugin.live();
    sections::SectionInputs inputs;
    inputs.site_names = live.store.sites;
    inputs.secret_backend = secret_backend(live);
    inputs.our_thumbprint = our_thumbprint(live);
    inputs.open_file = [&plugin](halvex::FileRequest request) {
        return file_dialog::spawn(plugin.dialog_host(), std::move(request), plugin.environment());
    };
    return inputs;
}

// Everything the dialog waits for, taken in before it draws; true when a finished save closes it.
bool take_answers(NewConn& dialog, OpcPlugin& plugin, std::chrono::steady_clock::time_point now) {
    live::LiveLink& live = plugin.live();
    if (take_save_answer(dialog, plugin)) return true;
    take_secret_states(dialog);
    take_test_secret(dialog, live, now);
    take_endpoints_answer(dialog, live);
    take_test_progress(dialog, live, now);
    return false;
}

}  // namespace

bool show(tessel_ui::Ui& ui, OpcPlugin& plugin, NewConn& dialog) {
    tessel_ui::Context& ctx = ui.ctx();
    const auto now = std::chrono::steady_clock::now();
    bool closing = take_answers(dialog, plugin, now);
    if (!closing) {
        if (waiting(dialog)) ctx.request_repaint_after(poll_interval);
        take_file_answer(dialog, plugin.subscriptions().notices());
        const sections::SectionInputs inputs = section_inputs(plugin);
        bool close_request = false;
        if (frame(ctx, {dialog, close_request, inputs}) || close_request) dialog.action = DialogAction::Cancel;
        if (dialog.export_dialog && !save_as(ui, plugin, *dialog.export_dialog)) dialog.export_dialog.reset();
        closing = carry_out_action(dialog, plugin, now);
    }
    if (closing) tessel_ui::widgets::forget_modal(ctx, std::string(dialog_window_id));
    return !closing;
}

}  // namespace opc_ui::connection_dialog
