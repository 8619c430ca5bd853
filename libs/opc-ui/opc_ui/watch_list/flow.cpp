// The watch-list and CSV-export actions: they prepare what is to be written and ask the shell's
// chooser for the file; the frame's watch step takes the answers, starts the writers and the
// reads, and turns their results into watch lists, subscriptions and notices. A busy dialog makes
// its action do nothing.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/file_names.hpp>
#include <opc_ui/subscription_csv.hpp>
#include <opc_ui/watch_list/recent.hpp>
#include <opc_ui/watch_list/save_list.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

namespace opc_ui {
namespace {

constexpr std::string_view cannot_save = "Cannot save the watch list";

// "{owner} {name}" with an owner, else the name, by node; a later item replaces an earlier label.
std::map<opc_core::NodeId, std::string> row_labels(const live::SubscriptionRow& sub) {
    std::map<opc_core::NodeId, std::string> labels;
    for (const auto& item : sub.items)
        labels.insert_or_assign(item->node, item->owner ? *item->owner + " " + item->name : item->name);
    return labels;
}

}  // namespace

file_dialog::Host OpcPlugin::dialog_host() const { return {file_chooser_, wake_.handle(), path_prompts_}; }

std::optional<std::filesystem::path> OpcPlugin::recent_watch_folder() const {
    const auto& recent = pages_.recent_watch.list;
    if (recent.empty()) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(recent.front()).parent_path();
    if (folder.empty()) return std::nullopt;
    return folder;
}

void OpcPlugin::watch_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::SaveSubscriptionAsWatchList& a) { save_as_watch_list(a.conn, a.sub); },
                   [&](action::OpenWatchListFile&) {
                       if (watch_.watch_dialog.pending()) return;
                       watch_.watch_dialog.put(
                           watch_list::OpenPurpose{},
                           file_dialog::spawn(dialog_host(),
                                              {"Open watch list", std::nullopt, recent_watch_folder(),
                                               file_dialog::watch_list_filter()},
                                              options_.env));
                   },
                   [&](action::OpenWatchListPath& a) { start_watch_read(std::move(a.path)); },
                   [&](action::ExportSubscriptionCsv& a) { export_subscription_csv(a); },
                   [](auto&) {},
               },
               action);
}

void OpcPlugin::read_for_watch_view(const std::string& path) {
    // Read on a worker like every other file, never in the frame; a file that does not parse is
    // left for the page to show.
    if (pages_.recent_watch.loaded.contains(path)) return;
    watch_list::load_watch_list(watch_.jobs, options_.spawn, wake_.callback, path, watch_list::LoadPurpose::View);
}

void OpcPlugin::start_watch_read(std::string path) {
    watch_list::load_watch_list(watch_.jobs, options_.spawn, wake_.callback, std::move(path));
}

void OpcPlugin::save_as_watch_list(const std::string& conn, opc_engine::SubId sub) {
    if (watch_.watch_dialog.pending()) return;
    const live::ConnSnapshot* row = snapshot_.snapshot.connection(conn);
    const live::SubscriptionRow* listed = row ? live::subscription(*row, sub) : nullptr;
    const auto refuse = [&](std::string why) {
        notices_.push_back({std::string(cannot_save), std::move(why), std::string(tessel_ui::icons::alert_triangle)});
    };
    if (!listed) return refuse("That subscription is gone.");
    const auto extras = watch_.extras.find({conn, sub});
    auto list = watch_list::watch_list_of(live_, conn, sub, extras == watch_.extras.end() ? nullptr : &extras->second,
                                     row_labels(*listed));
    if (!list) return refuse(std::move(list.error()));
    // The text is made here too, so a list that cannot be written is refused before the dialog.
    if (auto text = list->to_yaml(); !text) return refuse(text.error().message());
    const std::string name = list->subscription_name;
    watch_.watch_dialog.put(watch_list::SavePurpose{conn, sub, std::move(*list)},
                            file_dialog::request(dialog_host(), "Save as watch list", watch_file_name(name),
                                                 recent_watch_folder(), file_dialog::watch_list_filter(), options_.env));
}

void OpcPlugin::export_subscription_csv(const action::ExportSubscriptionCsv& a) {
    if (watch_.csv_dialog.pending()) return;
    const live::ConnSnapshot* row = snapshot_.snapshot.connection(a.conn);
    const live::SubscriptionRow* sub = row ? live::subscription(*row, a.sub) : nullptr;
    if (!sub) return;
    auto csv = csv::subscription_csv(*row, *sub, a.items, pages_.notation);
    watch_.csv_dialog.put(watch_list::CsvPurpose{std::move(csv.text), csv.rows},
                          file_dialog::request(dialog_host(), "Export CSV", csv_file_name(sub->name), std::nullopt,
                                               file_dialog::csv_filter(), options_.env));
}

// The recent lists after a change: the snapshot's rows and the settings' copy follow the plug-in's
// list, the settings on the writer's delay from this frame's clock.
void OpcPlugin::watch_list_read(const std::filesystem::path& path, opc_core::watchlist::yaml::LoadedWatchList loaded) {
    watch_list::remember_recent_watch(pages_.recent_watch, path, std::move(loaded));
    recent_watch_changed();
}

void OpcPlugin::recent_watch_changed() {
    watch_list::show_recent_watch(live_, pages_.recent_watch);
    settings_.note_recent_watch(pages_.recent_watch.list, frame_time_);
}

}  // namespace opc_ui
