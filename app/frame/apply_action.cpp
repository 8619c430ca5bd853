// App::apply_action: what each application action does. An action counts as a settings change (the
// write follows 500 ms after the last one) only when it changed what the settings file keeps: the
// side panel's section and visibility, the theme, the project opened last. The rest (tabs, dialogs,
// plug-in commands, the project) leave the file alone; work that ends in a remembered project (open,
// save) marks the settings itself when it gets there.
#include "frame/app.hpp"
#include "frame/dialog_commits.hpp"
#include "frame/jobs.hpp"
#include "frame/slots.hpp"

#include "fmt/display.hpp"

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace halvex::frame {

// The visitor behind apply_action, with one overload per kind of action. The overloads take their
// action by non-const reference because many move strings and keys out of it, so an action can be
// applied once. An action that names a tab, tag, pair or plug-in which is gone by the time it is
// applied is mostly ignored quietly.
struct App::Applier {
    App& app;

    // The name the merged list gives the connection, or its id.
    std::string connection_name(const std::string& id) const {
        const ConnectionSummary* summary = app.registry_.summary(id);
        return summary ? summary->name : id;
    }

    // Returns true when the action changed a setting the settings file keeps.
    bool operator()(act::OpenTab& a) {
        // The target is read before the next line moves the key away; swapped, reveal would get an
        // emptied string.
        if (a.key.target) reveal(*a.key.target);
        app.open_tab(std::move(a.key), true);
        return false;
    }
    // A tab target is opened at once through the OpenTab overload, while commands, sections and
    // connections go back to the queue as actions of their own. Those then report their settings
    // change themselves, which is why this overload can return false.
    bool operator()(act::Navigate& a) {
        std::visit(
            [&](auto& target) {
                using T = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<T, halvex::OpenTab>) {
                    act::OpenTab open{std::move(target.key)};
                    (*this)(open);
                } else if constexpr (std::is_same_v<T, nav::Command>) {
                    // A command belongs to one plug-in, so without a plug-in index it is dropped.
                    if (a.plugin) app.queue(act::RunCommand{std::move(target.command), *a.plugin});
                } else if constexpr (std::is_same_v<T, nav::Section>) {
                    app.queue(act::ShowSide{false, target.section});
                } else {
                    app.queue(act::BrowseConnection{std::move(target.connection)});
                }
            },
            a.target);
        // In a narrow window the side panel gives way to what was navigated to. The section is
        // kept and only the visibility changes; with false returned, this automatic closing does
        // not schedule a settings write.
        if (app.narrow_ && app.side_.visible()) app.side_.set_layout(app.side_.section(), false);
        return false;
    }
    bool operator()(act::RunCommand& a) {
        Protocol* plugin = app.registry_.plugin(a.plugin);
        if (!plugin) return false;
        PluginCtx ctx = app.shell_ctx();
        plugin->run_command(ctx, a.command);
        return false;
    }
    bool operator()(act::ShowSide& a) {
        app.side_.show(a.section, a.toggle, app.settings_);
        return true;
    }
    bool operator()(act::HideSide&) {
        app.side_.hide(app.settings_);
        return true;
    }
    bool operator()(act::BrowseConnection& a) {
        // Leaves the connection for the explorer to pick up and brings its section to the front.
        // The false passed to show means "not a toggle", so a panel already on Browse is not asked
        // to close.
        app.explorer_.reveal_target = std::move(a.connection);
        app.side_.show(SideSection::Browse, false, app.settings_);
        return true;
    }
    // Refreshes the entries before the palette is shown, so a search runs over the current
    // project. The selection returns to the first row because the old index belonged to the
    // results of another query.
    void open_palette(std::string query) {
        refresh_palette(app.palette_, app);
        app.palette_.open = true;
        app.palette_.focus = true;
        app.palette_.query = std::move(query);
        app.palette_.selected = 0;
    }
    bool operator()(act::TogglePalette&) {
        if (app.palette_.open) app.palette_.open = false;
        else open_palette({});
        return false;
    }
    bool operator()(act::OpenPalette& a) {
        open_palette(std::move(a.query));
        return false;
    }
    // Runs in two passes. Without a plug-in it only decides who is asked: one plug-in is queued
    // directly as index 0, several open the picker, none does nothing. With a plug-in it opens
    // that plug-in's connection dialog.
    bool operator()(act::NewConnection& a) {
        const std::size_t count = app.registry_.plugins().size();
        if (!a.plugin) {
            if (count == 1) {
                app.queue(act::NewConnection{0});
            } else if (count > 1) {
                app.picker_.open();
            }
            return false;
        }
        Protocol* plugin = app.registry_.plugin(*a.plugin);
        if (!plugin) return false;
        // Closing the picker hands back the site it was opened for by NewConnectionInSite, if
        // there was one. It has to be taken here, as the action itself carries no site.
        const std::optional<std::string> site = app.picker_.close();
        PluginCtx ctx = app.shell_ctx();
        if (site) plugin->open_in_site(ctx, *site);
        else plugin->open_connection(ctx, std::nullopt);
        return false;
    }
    // A toggle naming another connection than the recorded one switches the recording to it (the
    // plug-ins follow the recorded id, so the old recording stops as the new one starts); one naming
    // the recorded connection, or none, stops it.
    bool operator()(act::ToggleRecording& a) {
        // With "a" being recorded, an action naming "b" switches, while one naming "a" or nothing
        // does not and falls into the stop branch below.
        const bool switching = app.recording_ && a.connection && *a.connection != app.recording_->first;
        if (app.recording_ && !switching) {
            // The exchange clears recording_ and yields the old pair in one step, so the id and
            // start time survive for the toast. Started at 1000 and stopped at 61000, the elapsed
            // time is 60000 ms.
            const auto [connection, started] = *std::exchange(app.recording_, std::nullopt);
            const std::int64_t elapsed = std::int64_t(app.mono_ms()) - std::int64_t(started);
            app.notify(request::ShowToast{
                "Recording stopped",
                fmt::format("{} \u00b7 {}", connection_name(connection), display::duration_text(elapsed)),
                std::string(tessel_ui::icons::circle_dot), Tone::None});
            return false;
        }
        std::optional<std::string> id = std::move(a.connection);
        // Without a named connection the active tab's target is recorded. A tab need not have a
        // target, so the id can still be empty after this line and the summary lookup is skipped.
        if (!id && app.strip_.active()) id = app.strip_.active()->key.target;
        const ConnectionSummary* connection = id ? app.registry_.summary(*id) : nullptr;
        if (!connection) {
            app.notify(request::ShowToast{"Nothing to record", "Open a connection first",
                                          std::string(tessel_ui::icons::circle_dot), Tone::None});
            return false;
        }
        // The start is taken from mono_ms, the same clock the stop branch subtracts from, so the
        // two values can be compared.
        app.recording_ = std::pair{connection->id, app.mono_ms()};
        app.notify(request::ShowToast{"Recording " + connection->name,
                                      "Every value and every frame, packet or service call",
                                      std::string(tessel_ui::icons::circle_dot), Tone::None});
        return false;
    }
    bool operator()(act::Toast& a) {
        app.notify(std::move(a));
        return false;
    }
    // Unsaved changes are not dropped without a question: the prompt comes first.
    bool ask_before_replacing(bool discard_changes, Replacement then) {
        if (!app.project_.dirty || discard_changes) return false;
        app.dialogs_.unsaved = UnsavedPrompt{then};
        return true;
    }
    bool operator()(act::OpenProject& a) {
        // The busy check comes first, so no unsaved-changes prompt is raised while a file dialog
        // is still up.
        if (app.file_dialog_busy() || ask_before_replacing(a.discard_changes, Replacement::OpenedFile)) return false;
        // The window stays usable while the dialog is up: what the answer may replace is this project.
        if (start_job(app, JobKind::OpenProject)) app.open_replaces_ = app.project_;
        return false;
    }
    bool operator()(act::SaveProject&) {
        // A project that has a path is saved on the spot. Otherwise a dialog asks for one and the
        // save ends later; if that job cannot start, finish_save is told of the failure here so
        // that the attempt still comes to an end.
        if (app.project_.file_path) finish_save(app, save_project(app, *app.project_.file_path));
        else if (!start_job(app, JobKind::SaveProject)) finish_save(app, false);
        return false;
    }
    bool operator()(act::NewProject& a) {
        // A file dialog's answer still to come belongs to the project it was asked for.
        if (app.file_dialog_busy() || ask_before_replacing(a.discard_changes, Replacement::NewProject)) return false;
        // Read before last_project is reset below, because it is the return value: the settings
        // file needs a write only if it remembered a project until now.
        const bool remembered = app.settings_.last_project.has_value();
        project::Project fresh;
        fresh.name = "Untitled";
        fresh.default_file_name = "untitled";
        fresh.default_file_name += project::file_extension;
        // The whole project is replaced, and fresh was given no file path, so the first save asks
        // for one. The tags page and project dialogs are reset along with it, since they may refer
        // to tags and sites of the old project.
        app.project_ = std::move(fresh);
        app.fusion_.start_over();
        app.dialogs_.close_project_dialogs();
        app.settings_.last_project.reset();
        return remembered;
    }
    bool operator()(act::ExportTags&) {
        start_job(app, JobKind::ExportTags);
        return false;
    }
    bool operator()(act::ToggleTheme&) {
        // Flips the theme in use, not the saved one. If the start option forced dark over a saved
        // light setting, the first toggle gives light and stores light.
        app.dark_ = !app.dark_;
        app.settings_.dark = app.dark_;
        return true;
    }
    bool operator()(act::ShowAbout&) {
        std::string names;
        for (const auto& plugin : app.registry_.plugins()) {
            if (!names.empty()) names += ", ";
            names += protocol_name(plugin->kind());
        }
        if (names.empty()) names = "no protocol in this build";
        app.notify(
            request::ShowToast{"Halvex", "Version 0.2.0 · " + names, std::string(tessel_ui::icons::info), Tone::None});
        return false;
    }
    bool operator()(act::SelectTab& a) {
        // Actions name tabs by id, and the position is looked up only now, because earlier actions
        // may have moved or closed tabs since this one was queued.
        const auto index = app.strip_.index_of(a.tab);
        if (!index) return false;
        app.strip_.active_tab = *index;
        return false;
    }
    bool operator()(act::CloseTab& a) {
        const auto index = app.strip_.index_of(a.tab);
        if (!index) return false;
        app.strip_.close_tab(*index);
        return false;
    }
    bool operator()(act::CloseOtherTabs& a) {
        const auto index = app.strip_.index_of(a.tab);
        if (!index) return false;
        auto& tabs = app.strip_.tabs;
        // The kept tab is moved out before the clear and put back as the only one, hence active
        // index 0. The keys of the others go to closed_tabs from left to right, so the rightmost
        // ends up last.
        model::Tab kept = std::move(tabs[*index]);
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (i != *index) app.strip_.closed_tabs.push_back(std::move(tabs[i].key));
        tabs.clear();
        tabs.push_back(std::move(kept));
        app.strip_.active_tab = 0;
        return false;
    }
    bool operator()(act::CloseAllTabs&) {
        for (model::Tab& tab : app.strip_.tabs) app.strip_.closed_tabs.push_back(std::move(tab.key));
        app.strip_.tabs.clear();
        app.strip_.active_tab.reset();
        return false;
    }
    // The moved tab takes the position the target tab had before the move, and becomes active. In
    // A B C, moving A onto C gives B C A; moving C onto A gives C A B.
    bool operator()(act::MoveTab& a) {
        const auto from = app.strip_.index_of(a.tab);
        const auto to = app.strip_.index_of(a.onto);
        if (!from || !to) return false;
        auto& tabs = app.strip_.tabs;
        model::Tab moved = std::move(tabs[*from]);
        tabs.erase(tabs.begin() + std::ptrdiff_t(*from));
        // `to` was found before the erase and still fits: the list is one shorter, so the largest
        // value it can have is the end position, where insert is allowed.
        tabs.insert(tabs.begin() + std::ptrdiff_t(*to), std::move(moved));
        app.strip_.active_tab = *to;
        return false;
    }
    bool operator()(act::ToggleExpanded& a) {
        if (auto it = app.explorer_.expanded.find(a.node); it != app.explorer_.expanded.end()) app.explorer_.expanded.erase(it);
        else app.explorer_.expanded.insert(std::move(a.node));
        return false;
    }
    void reveal(std::string_view connection) { app.reveal_connection(connection); }
    bool operator()(act::RevealConnection& a) {
        reveal(a.connection);
        return false;
    }
    // Opens the item the plug-in names as the connection's default, and does nothing if it names
    // none. Going through the OpenTab overload also reveals the connection when the key has a
    // target.
    bool operator()(act::OpenConnection& a) {
        Protocol* plugin = app.registry_.by_connection(a.connection);
        if (!plugin) return false;
        std::optional<TabKey> key = plugin->default_item(a.connection);
        if (!key) return false;
        act::OpenTab open{std::move(*key)};
        return (*this)(open);
    }
    bool operator()(act::SetNotation& a) {
        Protocol* plugin = app.registry_.plugin(a.plugin);
        if (!plugin) return false;
        plugin->set_notation(a.notation);
        return false;
    }
    bool operator()(act::OpenTags& a) {
        // Without a tag the earlier selection on the tags page stays; only the view changes.
        if (a.tag) app.fusion_.selected = std::move(a.tag);
        app.fusion_.view = a.view;
        app.open_tab(TabKey::make("tags"), true);
        return false;
    }
    bool operator()(act::DecodePaste& a) {
        app.decoder_.id = std::move(a.decoder);
        app.decoder_.input = std::move(a.text);
        // The input now comes from the paste, so an earlier sample choice must not stay beside it.
        app.decoder_.sample.reset();
        app.open_tab(TabKey::make("decoder"), true);
        return false;
    }
    bool operator()(act::NewConnectionInSite& a) {
        // A single plug-in leaves nothing to choose and opens its dialog in the site directly;
        // with none registered, nothing happens.
        if (app.registry_.plugins().size() == 1) {
            PluginCtx ctx = app.shell_ctx();
            app.registry_.plugins().front()->open_in_site(ctx, a.site);
        } else if (!app.registry_.plugins().empty()) {
            app.picker_.open(std::move(a.site));  // the picker's choice opens in it
        }
        return false;
    }
    // A site is deleted only when it is empty, so that no connection is left filed under a site
    // that is gone. The count comes from the registry's merged list and covers the connections of
    // all plug-ins.
    bool operator()(act::DeleteSite& a) {
        const auto& connections = app.registry_.connections();
        const auto filed = std::size_t(std::count_if(connections.begin(), connections.end(),
                                                     [&](const ConnectionSummary& c) { return c.site == a.site; }));
        // An own copy of the name, because the toast still needs it after the site has been erased
        // from the project.
        const std::string name(project::group_name(app.project_.sites, a.site));
        auto refuse = [&](std::string detail) {
            app.notify(request::ShowToast{fmt::format("{} was not deleted", name), std::move(detail),
                                          std::string(tessel_ui::icons::x_circle), Tone::Bad});
            return false;
        };
        // Reads "1 connection is still in it: move or delete it first" for one, and "3 connections
        // are still in it: move or delete them first" for three.
        if (filed > 0)
            return refuse(fmt::format("{} connection{} still in it: move or delete {} first", filed,
                                      filed == 1 ? " is" : "s are", filed == 1 ? "it" : "them"));
        auto& sites = app.project_.sites;
        const auto index = project::site_index(sites, a.site);
        if (!index) return refuse("the project has no such site");
        sites.erase(sites.begin() + std::ptrdiff_t(*index));
        app.project_.dirty = true;
        app.notify(request::ShowToast{"Site deleted", name, std::string(tessel_ui::icons::trash_2), Tone::None});
        return false;
    }
    bool operator()(act::MoveConnection& a) {
        Protocol* plugin = app.registry_.by_connection(a.connection);
        if (!plugin) return false;
        PluginCtx ctx = app.shell_ctx();
        const std::string name = connection_name(a.connection);
        if (const hvx_core::Status moved = plugin->move_connection(ctx, a.connection, a.site); !moved) {
            app.notify(request::ShowToast{fmt::format("{} was not moved", name), moved.error(),
                                          std::string(tessel_ui::icons::x_circle), Tone::Bad});
            return false;
        }
        // The merged list is rebuilt before the reveal, so that the connection is looked up under
        // its new site and not the one it left.
        app.registry_.merge_connections();
        reveal(a.connection);
        app.notify(request::ShowToast{fmt::format("{} moved", name),
                                      fmt::format("to {}", project::group_name(app.project_.sites, a.site)),
                                      std::string(tessel_ui::icons::folder_input), Tone::Good});
        return false;
    }
    // Follows the tag to its connection, the connection to its plug-in, and lets that plug-in turn
    // the address into a tab. Each step may find nothing, and then no tab opens.
    bool operator()(act::OpenTagSource& a) {
        const auto& tags = app.project_.tags;
        auto tag = std::find_if(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == a.tag; });
        if (tag == tags.end()) return false;
        Protocol* plugin = app.registry_.by_connection(tag->connection);
        if (!plugin) return false;
        std::optional<SourceView> source = plugin->describe_address(*tag);
        if (!source) return false;
        // The part within the item travels as the tab's hint; without a part, the hint the plug-in
        // set itself is kept.
        if (source->part) source->tab.hint = std::move(source->part);
        act::OpenTab open{std::move(source->tab)};
        return (*this)(open);
    }
    bool operator()(act::SitePrompt& a) {
        app.dialogs_.site = open_site_prompt(app.project_.sites, std::move(a.site));
        return false;
    }
    bool operator()(act::TransferConnections& a) {
        // A transfer dialog already open is kept, together with the report of its last import. A
        // step other than Import or Export just opens the dialog.
        if (!app.dialogs_.transfer) app.dialogs_.transfer.emplace();
        if (a.step == act::TransferConnections::Step::Import) start_job(app, JobKind::ImportConnections);
        if (a.step == act::TransferConnections::Step::Export) start_job(app, JobKind::ExportConnections);
        return false;
    }
    bool operator()(act::AddTag& a) {
        app.dialogs_.tag = fusion::edit::form_for_new(app.registry_, app.project_.tags, a.prefill);
        return false;
    }
    bool operator()(act::EditTag& a) {
        const auto& tags = app.project_.tags;
        auto tag = std::find_if(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == a.tag; });
        if (tag == tags.end()) return false;
        app.dialogs_.tag = fusion::edit::form_for_edit(app.registry_, *tag);
        return false;
    }
    bool operator()(act::AddPair& a) {
        app.dialogs_.pair = fusion::edit::pair_form_for_new(app.project_.tags, std::move(a.source));
        return false;
    }
    bool operator()(act::EditPair& a) {
        const auto& pairs = app.project_.pairs;
        auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const project::ProjectPair& p) { return p.id == a.pair; });
        if (pair == pairs.end()) return false;
        app.dialogs_.pair = fusion::edit::pair_form_for_edit(*pair);
        return false;
    }
    bool operator()(act::ConfirmDeleteTag& a) {
        app.dialogs_.deleting = fusion::edit::DeleteTag{std::move(a.tag)};
        return false;
    }
    bool operator()(act::ConfirmDeletePair& a) {
        app.dialogs_.deleting = fusion::edit::DeletePair{std::move(a.pair)};
        return false;
    }
    // The dialogs' commits: the project and the tags page change.
    bool operator()(act::CommitTag& a) {
        // An empty `editing` means a new tag. Only then is the tags page brought up; after an edit
        // the active tab stays as it is.
        const bool added = !a.editing;
        app.notify(commit_tag(app.project_, app.fusion_, a.editing, std::move(a.tag)));
        if (added) app.open_tab(TabKey::make("tags"), true);
        return false;
    }
    bool operator()(act::CommitPair& a) {
        const bool added = !a.editing;
        app.notify(commit_pair(app.project_, app.fusion_, a.editing, std::move(a.pair)));
        if (added) app.open_tab(TabKey::make("tags"), true);
        return false;
    }
    bool operator()(act::DeleteTag& a) {
        // The helper returns a toast only when there is something to tell, so an empty result
        // passes without a message.
        if (std::optional<request::ShowToast> done = delete_project_tag(app.project_, app.fusion_, a.tag))
            app.notify(std::move(*done));
        return false;
    }
    bool operator()(act::DeletePair& a) {
        if (std::optional<request::ShowToast> done = delete_project_pair(app.project_, app.fusion_, a.pair))
            app.notify(std::move(*done));
        return false;
    }
    bool operator()(act::SaveSite& a) {
        if (const hvx_core::Status saved = save_site(app.project_, app.explorer_.expanded, a.site, a.name); !saved)
            app.notify(site_not_saved(saved.error()));
        return false;
    }
    // The report goes to the dialog when it is still open; the toast says what came.
    bool operator()(act::ImportConnections& a) {
        PluginCtx ctx = app.shell_ctx();
        ImportReport report = import_connections(app.registry_, ctx, app.project_, app.explorer_.expanded, a.preview);
        // The notice is built before the report is moved into the dialog. If the dialog has been
        // closed meanwhile, the toast is all that remains of the report.
        app.notify(imported_notice(report));
        if (app.dialogs_.transfer) app.dialogs_.transfer->report = std::move(report);
        return false;
    }
    // The owning plug-in writes through its own guarded path (a dialog that asks before anything
    // reaches the device); it starts from the tag's current value, or an empty text without one.
    bool operator()(act::WriteTag& a) {
        const auto& tags = app.project_.tags;
        auto tag = std::find_if(tags.begin(), tags.end(), [&](const project::ProjectTag& t) { return t.id == a.tag; });
        if (tag == tags.end()) return false;
        // Reads the label through the `tag` iterator, also after write_tag has run, so the
        // project's tag list must not be changed in between.
        auto refuse = [&](std::string detail) {
            app.notify(request::ShowToast{fmt::format("{} cannot be written", tag->label), std::move(detail),
                                          std::string(tessel_ui::icons::alert_triangle), Tone::Warning});
            return false;
        };
        Protocol* plugin = app.registry_.by_connection(tag->connection);
        if (!plugin) return refuse(fmt::format("{} is not in this build", tag->connection));
        const hvx_core::Result<Reading> reading = plugin->read_tag(*tag);
        // An Idle reading counts as no value, just like a failed one: both start the write from an
        // empty text.
        const TagValue value = reading && reading->quality != Quality::Idle ? reading->value : TagValue{std::string()};
        PluginCtx ctx = app.shell_ctx();
        if (const hvx_core::Status written = plugin->write_tag(ctx, *tag, value); !written) return refuse(written.error());
        return false;
    }
    bool operator()(act::CloseWindow& a) {
        // Edits held by plug-ins raise the question first. The prompt carries project_let_go
        // along, so that what was already agreed about the project is not lost. Only the other
        // branch sets close_agreed_.
        if (!a.edits_let_go && app.holds_plugin_edits())
            app.dialogs_.unsaved = UnsavedPrompt{Replacement::CloseWindow, a.project_let_go};
        else app.close_agreed_ = true;
        return false;
    }
};

// Takes the action by value so that the handlers can move from it. Their bool decides whether the
// settings write is scheduled, which makes this the one place where a handler's true takes effect.
void App::apply_action(AppAction action) {
    if (std::visit(Applier{*this}, action.value)) settings_changed();
}

}  // namespace halvex::frame
