// The plug-in's dialog layer: the confirmation it asks before an operation that needs the user's
// consent. Choosing queues the confirmed action; the queue is applied and flushed right after.
#include <mb_ui/connection_form.hpp>
#include <mb_ui/plugin.hpp>

#include <imgui.h>

namespace mb_ui {

void ModbusPlugin::show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui&) {
    dialogs::show_connection_placeholder(*this);
    if (pending_confirmation && ImGui::GetCurrentContext()) {
        const char* id = "mb-confirm";
        if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
        if (ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
            ImGui::TextUnformatted(pending_confirmation->title.c_str());
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
            ImGui::TextUnformatted(pending_confirmation->message.c_str());
            ImGui::PopTextWrapPos();
            const bool confirmed = ImGui::Button(pending_confirmation->confirm.c_str());
            ImGui::SameLine();
            const bool cancelled = ImGui::Button("Cancel");
            if (confirmed) actions_queue.push_back(pending_confirmation->action);
            if (confirmed || cancelled) {
                pending_confirmation.reset();
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    apply_actions(ctx.requests);
    link_local_simulator(*this);
}

}  // namespace mb_ui
