/*
 * Keeps the plug-in's copy of the project's sites current and joins the file dialogs to the
 * repaint cell.
 */
#include <mb_ui/plugin/host_link.hpp>

#include <algorithm>

namespace mb_ui::plugin {

void HostLink::follow_sites(std::span<const halvex::project::ProjectSite> sites) {
    const auto same = [](const auto& mine, const auto& theirs) { return mine.first == theirs.id && mine.second == theirs.name; };
    // Compares length, order, ids and names, so an unchanged frame copies no strings.
    if (std::ranges::equal(sites_, sites, same)) return;
    sites_.clear();
    for (const auto& site : sites) sites_.emplace_back(site.id, site.name);
}

files::Host HostLink::file_host() const { return files_.host(hvx_core::RepaintHandle(repaint_waker(repaint_cell_))); }

}  // namespace mb_ui::plugin
