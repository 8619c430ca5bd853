/*
 * Runs the history pages' work for one frame and passes on what it produced. `Flow::step` lists
 * the open pages, lets `history_step` advance each form's reads and export, then moves the
 * collected toasts into the plug-in's requests. The time returned by `history_step` becomes a
 * repaint request, so a read can time out in an otherwise idle window.
 */
#include <opc_ui/history/flow.hpp>

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/live/engine_view.hpp>

namespace opc_ui::history {

std::vector<std::string> open_history_pages(const state::ViewsState& views) {
    std::vector<std::string> open;
    for (const state::ViewKey& view : views.views)
        if (const auto* page = std::get_if<state::ViewKey::History>(&view.kind)) open.push_back(page->connection);
    return open;
}

std::optional<std::chrono::steady_clock::time_point> history_step(history::HistoryStore& store,
                                                                 const live::EngineView& live,
                                                                 std::span<const std::string> open,
                                                                 std::chrono::steady_clock::time_point now,
                                                                 const history::ExportHost& host) {
    history::forget_closed_pages(store, live, open, now);
    for (auto& [profile, form] : store.histories) {
        history::step_reads(form, profile, live, now, store.releases);
        history::step_export(form, host, store);
    }
    // After the loop, so releases sent by this frame's `step_reads` are already in the list.
    history::settle_releases(store.releases, live, now);
    history::poll_exports(store);
    // Computed last, so that it sees the reads started or finished in this frame.
    return history::give_up_time(store, live);
}

void Flow::step(tessel_ui::Context& toolkit) {
    const std::vector<std::string> open = open_history_pages(parts_.views);
    if (const auto give_up = history_step(store_, parts_.live, open, parts_.frame_time, export_host()))
        toolkit.request_repaint_at(*give_up);
    for (halvex::request::ShowToast& toast : store_.notices) parts_.app_requests.emplace_back(std::move(toast));
    // The loop above only moved the contents out; without this the emptied toasts would be sent
    // again next frame.
    store_.notices.clear();
}

ExportHost Flow::export_host() const {
    // Captures `this`, so the host must not outlive the flow; `step` uses it only within its own
    // call.
    return {[this](halvex::FileRequest request) {
                return dialogs::file::spawn(parts_.dialog_host(), std::move(request), parts_.env);
            },
            parts_.wake.handle(), parts_.spawn};
}

HistoryForm& history_form(HistoryForms& forms, std::string_view id) {
    const auto found = forms.find(id);
    if (found != forms.end()) return found->second;
    return forms.emplace(std::string(id), HistoryForm{}).first->second;
}

}  // namespace opc_ui::history
