#include "frame/dialog_commits.hpp"

#include "frame/dialogs/transfer_read.hpp"

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::frame {

namespace {

std::string tag_deleted_detail(const std::string& id, std::size_t pairs) {
    if (pairs == 0) return fmt::format("{} · Ctrl S saves the project", id);
    if (pairs == 1) return fmt::format("{} and the pair that used it · Ctrl S saves the project", id);
    return fmt::format("{} and the {} pairs that used it · Ctrl S saves the project", id, pairs);
}

}  // namespace

request::ShowToast commit_tag(project::Project& project, FusionState& fusion, const std::optional<std::string>& editing,
                              project::ProjectTag tag) {
    const std::string detail = fmt::format("{} · Ctrl S saves the project", tag.id);
    fusion.view = act::TagsView::Tags;
    fusion.selected = tag.id;
    if (!editing) {
        project.tags.push_back(std::move(tag));
        project.dirty = true;
        return request::ShowToast{"Tag added", detail, std::string(tessel_ui::icons::tag), Tone::Good};
    }
    if (tag.id != *editing) {
        for (project::ProjectPair& pair : project.pairs) {
            if (pair.source == *editing) pair.source = tag.id;
            if (pair.published == *editing) pair.published = tag.id;
        }
        if (auto old = fusion.tag_history.find(*editing); old != fusion.tag_history.end()) {
            auto samples = std::move(old->second);
            fusion.tag_history.erase(old);
            fusion.tag_history.insert_or_assign(tag.id, std::move(samples));
        }
    }
    fusion.pair_results.reset();
    auto& tags = project.tags;
    auto same = std::find_if(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == *editing; });
    if (same != tags.end()) *same = std::move(tag);
    else tags.push_back(std::move(tag));
    project.dirty = true;
    return request::ShowToast{"Tag updated", detail, std::string(tessel_ui::icons::tag), Tone::Good};
}

request::ShowToast commit_pair(project::Project& project, FusionState& fusion,
                               const std::optional<std::string>& editing, project::ProjectPair pair) {
    const std::string detail = fmt::format("{} → {} · Ctrl S saves the project", pair.source, pair.published);
    fusion.view = act::TagsView::Pairs;
    fusion.selected_pair = pair.id;
    project.dirty = true;
    if (!editing) {
        project.pairs.push_back(std::move(pair));
        return request::ShowToast{"Pair added", detail, std::string(tessel_ui::icons::git_merge), Tone::Good};
    }
    fusion.pair_results.reset();
    auto& pairs = project.pairs;
    auto same = std::find_if(pairs.begin(), pairs.end(), [&](const project::ProjectPair& p) { return p.id == *editing; });
    if (same != pairs.end()) *same = std::move(pair);
    else pairs.push_back(std::move(pair));
    return request::ShowToast{"Pair updated", detail, std::string(tessel_ui::icons::git_merge), Tone::Good};
}

std::optional<request::ShowToast> delete_project_tag(project::Project& project, FusionState& fusion,
                                                     const std::string& id) {
    const std::optional<std::size_t> removed = fusion::edit::delete_tag(project, id);
    if (!removed) return std::nullopt;
    const auto& pairs = project.pairs;
    const auto pair_gone = [&](const std::string& pair) {
        return std::none_of(pairs.begin(), pairs.end(), [&](const project::ProjectPair& p) { return p.id == pair; });
    };
    if (fusion.selected == id) fusion.selected.reset();
    if (fusion.selected_pair && pair_gone(*fusion.selected_pair)) fusion.selected_pair.reset();
    fusion.tag_history.erase(id);
    fusion.pair_results.reset();
    return request::ShowToast{"Tag deleted", tag_deleted_detail(id, *removed), std::string(tessel_ui::icons::trash_2),
                              Tone::Good};
}

std::optional<request::ShowToast> delete_project_pair(project::Project& project, FusionState& fusion,
                                                      const std::string& id) {
    if (!fusion::edit::delete_pair(project, id)) return std::nullopt;
    if (fusion.selected_pair == id) fusion.selected_pair.reset();
    fusion.pair_results.reset();
    return request::ShowToast{"Pair deleted", fmt::format("{} · Ctrl S saves the project", id),
                              std::string(tessel_ui::icons::trash_2), Tone::Good};
}

hvx_core::Status save_site(project::Project& project, OpenNodes& open_nodes, const std::optional<std::string>& site,
                           std::string_view name) {
    // A site without an id could not be read back from the project file.
    if (site && site->empty()) return hvx_core::fail("A site needs an id");
    auto& sites = project.sites;
    hvx_core::Result<std::string> checked = project::Project::check_site_name(sites, name, site);
    if (!checked) return hvx_core::fail(checked.error());
    if (site) {
        if (const auto index = project::site_index(sites, *site)) sites[*index].name = std::move(*checked);
        else sites.push_back({*site, std::move(*checked)});
    } else {
        std::string id = project::Project::new_site_id(sites, *checked);
        open_nodes.insert("s:" + id);
        sites.push_back({std::move(id), std::move(*checked)});
    }
    project.dirty = true;
    return hvx_core::ok();
}

request::ShowToast site_not_saved(std::string_view reason) {
    return request::ShowToast{"The site was not saved", std::string(reason), std::string(tessel_ui::icons::x_circle),
                              Tone::Bad};
}

ImportReport import_connections(Registry& registry, PluginCtx& ctx, project::Project& project, OpenNodes& open_nodes,
                                const ImportList& preview) {
    ImportReport report = import_selected(registry, ctx, preview);
    registry.merge_connections();
    std::set<std::string> filed;
    for (const std::string& id : report.imported)
        if (const ConnectionSummary* summary = registry.summary(id)) filed.insert(summary->site);
    const std::vector<project::ProjectSite> brought = sites_to_bring(preview.sites, project.sites, filed);
    if (!brought.empty()) {
        project.sites.insert(project.sites.end(), brought.begin(), brought.end());
        project.dirty = true;
    }
    for (const std::string& site : filed) open_nodes.insert("s:" + site);
    return report;
}

request::ShowToast imported_notice(const ImportReport& report) {
    const std::size_t count = report.imported.size();
    return request::ShowToast{fmt::format("Imported {} connection{}", count, count == 1 ? "" : "s"),
                              "Nothing is dialled: open one when you need it", std::string(tessel_ui::icons::upload),
                              report.problems.empty() ? Tone::Good : Tone::Warning};
}

}  // namespace halvex::frame
