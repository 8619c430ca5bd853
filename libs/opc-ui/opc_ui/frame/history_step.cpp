#include <opc_ui/frame/history_step.hpp>

#include <opc_ui/history/reads.hpp>

namespace opc_ui::frame {

std::vector<std::string> open_history_pages(const state::ViewsState& views) {
    std::vector<std::string> open;
    for (const ViewKey& view : views.views)
        if (const auto* page = std::get_if<ViewKey::History>(&view.kind)) open.push_back(page->connection);
    return open;
}

std::optional<std::chrono::steady_clock::time_point> history_step(history::HistoryStore& store,
                                                                 const live::LiveLink& live,
                                                                 std::span<const std::string> open,
                                                                 std::chrono::steady_clock::time_point now,
                                                                 const history::ExportHost& host) {
    history::forget_closed_pages(store, live, open, now);
    for (auto& [profile, form] : store.histories) {
        history::step_reads(form, profile, live, now, store.releases);
        history::step_export(form, host, store);
    }
    history::settle_releases(store.releases, live, now);
    history::poll_exports(store);
    return history::give_up_time(store, live);
}

}  // namespace opc_ui::frame
