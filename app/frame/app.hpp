// The application shell's state: the open tabs, the side panel, the command palette, the action
// queue, the settings and their writer, the file-dialog job, the plug-in registry and the open
// project. The window runner creates one `App` (`App::create`), calls `update` once per frame and
// `on_exit` once when the window closes.
//
// Where state lives and who writes it. Every field is private. Each view's state is its own record
// (`SidePanelState`, `ExplorerState`, `ProtocolPickerState`, `PaletteState`, `DecoderState`,
// `FusionState`, each dialog's record in `AppDialogs`), handed by reference to that view as it draws;
// the view writes it and keeps nothing of it past the call. Everything else a view reads through
// the const accessors (`registry()`, `project()`, `settings()`, `strip()`, ...) and asks for through
// the action queue it is handed (or `queue`), applied by `drain_actions` at the end of the frame;
// plug-ins drawing inside a view get a `PluginCtx` and ask through its requests. The writers of the
// rest are the actions (`Applier`, the dialogs' commits among them), the frame's own steps (pump,
// drain, update), code outside the App that changes the settings through `edit_settings()`, and the
// shell's steps that must change the project or a view's state at once (the file dialogs' answers,
// the start scene), which go through `ShellAccess` (frame/shell_access.hpp). Tests reach private
// state through `halvex_test::AppProbe`.
#pragma once

#include "fusion/gateway.hpp"
#include "fusion/gateway_round.hpp"
#include "frame/app_action.hpp"
#include "file_dialog/dialog_request.hpp"
#include "frame/settings_edit.hpp"
#include "frame/settings_writer.hpp"
#include "frame/side/side_state.hpp"
#include "frame/dialogs/delete_prompt.hpp"
#include "frame/dialogs/path_prompt.hpp"
#include "frame/dialogs/pair_dialog.hpp"
#include "frame/dialogs/protocol_picker.hpp"
#include "frame/dialogs/site_prompt.hpp"
#include "frame/dialogs/tag_dialog.hpp"
#include "frame/dialogs/transfer_dialog.hpp"
#include "frame/dialogs/unsaved_prompt.hpp"
#include "frame/pages/decoder_page.hpp"
#include "model/palette_row.hpp"
#include "model/tabs.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"
#include "settings.hpp"
#include "view_file.hpp"

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint.hpp>
#include <hvx_core/result.hpp>
#include <hvx_core/secret_store.hpp>
#include <hvx_core/session_bus.hpp>

#include <tessel_ui/runner.hpp>
#include <tessel_ui/widgets/edited_text.hpp>
#include <tessel_ui/widgets/palette.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui {
class Ui;
}

namespace halvex_test {
struct AppProbe;
}

namespace halvex::fusion::tags {
struct PageCache;
}

namespace halvex::frame {

struct ShellAccess;

// Given to App::create by the program's start-up.
struct StartOptions {
    std::optional<std::string> scene;  // a start scene applied on the first frame
    std::optional<bool> dark;          // the theme, overriding the settings
};


// The clocks the shell reads.
struct Clocks {
    std::function<SettingsWriter::Clock::time_point()> monotonic = [] { return SettingsWriter::Clock::now(); };
    std::function<std::uint64_t()> wall_ms;  // ms since the Unix epoch; 0 before it (default: the system clock)
};

// One pair's result of the last gateway round, as the change check compares them.
using PairSummary = fusion::gateway::VerdictSummary;

// The project tags page's state.
struct FusionState {
    // The gateway round in progress: a share of the pairs each frame.
    fusion::gateway::PairRound round;
    fusion::gateway::SourceHistory tag_history;
    std::optional<std::vector<PairSummary>> pair_results;
    // The last whole round's results, what the tags page draws; the page checks again the rows it
    // shows (with `round.pair_of` and `round.tags`) in place each frame.
    std::vector<fusion::tags::PairCheck> pair_checks;
    act::TagsView view = act::TagsView::Tags;
    std::optional<std::string> selected;
    std::optional<std::string> selected_pair;
    std::optional<std::string> pending_menu;
    // What the page keeps between frames: rows built again only when their inputs change.
    std::shared_ptr<halvex::fusion::tags::PageCache> page_cache;

    // A project opened or made new starts with none of the last one's selection, source samples or
    // pair results: its pairs may carry the same ids, and the plug-ins hear of the new results.
    void start_over() {
        tag_history.clear();
        pair_results.reset();
        round.forget_whole();
        view = act::TagsView::Tags;
        selected.reset();
        selected_pair.reset();
        pending_menu.reset();
    }
};

// The shell's file-dialog jobs.
enum class JobKind : std::uint8_t { OpenProject, SaveProject, ExportTags, ExportConnections, ImportConnections };

// The result of the file-dialog job: the chosen path (none when cancelled), or why there is none.
using JobResult = file_dialog::Answer;

// The shell's one file dialog at a time: what it was opened for and the receiver of its answer.
class FileDialogSlot {
public:
    bool busy() const { return rx_.has_value(); }
    std::optional<JobKind> purpose() const { return rx_ ? std::optional(purpose_) : std::nullopt; }
    void start(JobKind purpose, hvx_core::Receiver<JobResult> rx) {
        purpose_ = purpose;
        rx_ = std::move(rx);
    }
    // Never waits. The answer once it is there, the slot then free; a dialog whose thread ended
    // without answering gives "The file dialog failed".
    std::optional<std::pair<JobKind, JobResult>> poll();

private:
    std::optional<hvx_core::Receiver<JobResult>> rx_;
    JobKind purpose_ = JobKind::OpenProject;
};

// What application creation reads of the process's surroundings.
struct StartupPlaces {
    std::optional<std::filesystem::path> data;  // the data folder; none when the folders are unknown
    std::optional<std::string> home;            // the home folder, written "~" in the crash notice
    std::optional<std::string> ready_variable;  // the value of HALVEX_READY_FILE, if set
    std::optional<std::string> view_variable;   // the value of HALVEX_VIEW_FILE, if set
};

// The command palette's state. The palette view writes `query`, `selected` and `focus`; `open`,
// `rows` and `actions` change through the palette's actions.
struct PaletteState {
    bool open = false;
    bool focus = false;
    std::string query;
    std::size_t selected = 0;
    std::vector<PaletteRow> rows;
    std::vector<AppAction> actions;
    // The palette widget's configuration and working state (hint, idle and inline sections, empty
    // text, rows per section are set at creation).
    tessel_ui::widgets::palette::Palette widget;
};

// The side panel's explorer and browse section: the explorer's search text (the explorer writes it),
// the connection the browse section shows (its switch menu writes it; browse actions too) and the
// open rows of the tree (changed through the expand and reveal actions).
struct ExplorerState {
    std::string query;
    std::optional<std::string> reveal_target;
    std::set<std::string, std::less<>> expanded;
};

// A reveal of a connection the merged list does not hold yet: one saved in this frame is listed from
// the next frame's merge on, so the reveal waits for that many merges and is then let go.
struct PendingReveal {
    std::string connection;
    int merges_left = 0;
};

// The application's own dialogs while they are open, drawn by the dialog layer every frame. The
// actions open them; each dialog writes its own record and closes it. A project opened or made new
// closes those that work on the project it replaces.
struct AppDialogs {
    std::optional<SiteDialog> site;          // the site prompt
    std::optional<fusion::edit::TagForm> tag;  // the tag editor
    std::optional<fusion::edit::PairForm> pair;  // the pair editor
    std::optional<fusion::edit::DeleteTarget> deleting;  // the delete confirmation
    std::optional<TransferDialog> transfer;  // the connections transfer dialog
    std::optional<UnsavedPrompt> unsaved;    // the question about unsaved changes
    std::optional<PathPromptDialog> path;    // the path prompt of a desktop without a portal
    std::optional<Replacement> after_save;   // what follows the save the user asked that question for
    bool project_dialogs_closed = false;     // closed by a new project, their frames not yet forgotten

    // Closes the site prompt, the tag and pair editors and the delete confirmation: their answers
    // would land in the project that takes the place of the one they were opened over. The dialog
    // layer forgets their frames on its next turn.
    void close_project_dialogs() {
        site.reset();
        tag.reset();
        pair.reset();
        deleting.reset();
        project_dialogs_closed = true;
    }
};

class App final : public tessel_ui::App {
public:
    // Builds the application when the window exists: the registry from the plug-ins the program hands
    // in, theme and fonts, project, crash notice, expanded rows, ready file (in that order), from the
    // environment of the process.
    static std::unique_ptr<App> create(const PluginFactories& plugins, StartOptions options, Settings settings,
                                       std::optional<std::filesystem::path> settings_path, tessel_ui::Context& ctx);
    // The same over a registry built by the caller and the given surroundings.
    static std::unique_ptr<App> create(Registry registry, StartOptions options, Settings settings,
                                       std::optional<std::filesystem::path> settings_path, tessel_ui::Context& ctx,
                                       const StartupPlaces& places);

    // An application over a registry of the caller's (tests); nothing is read from the environment.
    App(Registry registry, project::Project project, Settings settings,
        std::optional<std::filesystem::path> settings_path, StartOptions options = {});
    ~App() override;

    // tessel_ui::App
    void update(tessel_ui::Context& ctx) override;
    // Unsaved changes of the project, or edits a plug-in holds unsaved, keep the window open until the
    // user saved or let them go.
    bool may_close(tessel_ui::Context& ctx) override;
    // Whether a plug-in holds edits made in its own tabs that were not saved.
    bool holds_plugin_edits() const;
    void on_exit(tessel_ui::Context& ctx) override;
    void on_exit();

    // Frame steps.
    // Reads this frame's `now_ms_` and `mono_ms_` (part of the pump).
    void read_clocks();
    void pump_plugins(tessel_ui::Context& ctx);
    // This frame's turn of the gateway's round of sampling and checking (part of the pump).
    void sample_gateway();
    void apply_action(AppAction action);
    // True when it applied anything (a plug-in's request or a queued action).
    bool drain_actions();
    // Hands every key in the strip's `closed_tabs` to the plug-in that owns it, emptying the list.
    void route_tab_requests();
    // Renews the connection ids lent to the plug-ins when the merged connection list changed.
    void remember_connection_ids();
    // Expands the explorer rows that show the connection; one the merged list does not hold yet waits
    // for the next merges (`reveal_pending`).
    void reveal_connection(std::string_view connection);
    // The waiting reveals whose connection the last merge listed, applied; the others wait one merge
    // less (part of the pump, right after the merge).
    void reveal_pending();
    void show_dialogs(tessel_ui::Context& ctx);
    void finish_job(tessel_ui::Context& ctx, JobKind kind, JobResult result);

    // The plug-in context of one call, from the shell's owned copies.
    PluginCtx shell_ctx();
    // Opens or selects the tab of `key` (a matching open tab is reused).
    void open_tab(TabKey key, bool activate = true);
    void queue(AppAction action) { actions_.push_back(std::move(action)); }
    // The side panel's section and whether it shows; the side actions change them.
    const SidePanelState& side() const { return side_; }
    // The explorer's search text and browse target, which the side panel writes as it draws, and
    // the open rows of the tree, which the expand and reveal actions change.
    const ExplorerState& explorer() const { return explorer_; }
    // The new-connection chooser: the new-connection actions open it, its dialog closes it.
    const ProtocolPickerState& picker() const { return picker_; }
    // The command palette; its view writes it as it draws, its actions open and close it.
    const PaletteState& palette() const { return palette_; }
    // The project tags page's state: the page writes its segment, selections and caches as it draws;
    // the pump runs the gateway round in it; the tag actions and the tag and pair commits select what
    // they touched.
    const FusionState& fusion() const { return fusion_; }
    // The application's own dialogs: the actions open them, the dialog layer draws each from its
    // record and closes it.
    const AppDialogs& dialogs() const { return dialogs_; }
    // The id of the active tab, if any.
    std::optional<std::uint64_t> active_tab_id() const;
    // The context's active tab and recording id as the strip and the recording are now.
    void refresh_ctx_selection();
    // The open tabs. They change through the tab actions and `open_tab`.
    const model::TabStrip& strip() const { return strip_; }
    // The theme; it changes through the theme action.
    bool dark() const { return dark_; }
    // The recording under way (connection id, start in ms on the monotonic clock, as `mono_ms`); it
    // changes through the recording action.
    const std::optional<std::pair<std::string, std::uint64_t>>& recording() const { return recording_; }
    // The wall clock as the pump read it this frame (ms since the Unix epoch).
    std::uint64_t now_ms() const { return now_ms_; }
    // The monotonic clock as the pump read it this frame (ms), for durations: a step of the wall
    // clock does not move it.
    std::uint64_t mono_ms() const { return std::uint64_t(mono_ms_); }
    // Whether this frame's window is narrow (the side panel floats).
    bool narrow() const { return narrow_; }

    // The plug-ins and their merged connection list; the pump and the connection actions merge it
    // again.
    const Registry& registry() const { return registry_; }
    // The open project; the actions (the dialogs' commits among them) and the file jobs change it.
    const project::Project& project() const { return project_; }
    // The settings as they stand; the actions and the shell change them, the settings writer saves
    // them.
    const Settings& settings() const { return settings_; }
    // A handle for code outside the shell that changes the settings: it writes them and marks them
    // changed.
    SettingsEdit edit_settings();

    // Raises `notice`, shown as the toast from the next frame on (a later one this frame replaces it).
    void notify(request::ShowToast notice) { notice_ = std::move(notice); }
    // The notice waiting to be shown, if any.
    const std::optional<request::ShowToast>& notice() const { return notice_; }

    // The user's home folder, written "~" in the paths the toasts show; none when unknown.
    const std::optional<std::filesystem::path>& home() const { return services_.home; }
    // Whether the file dialog is open (no second one starts).
    bool file_dialog_busy() const { return file_dialog_.busy(); }
    // Opens the file dialog for `kind` with `request` unless one is open already or no window can be
    // woken yet (before the first frame); false when nothing started.
    bool start_file_dialog(JobKind kind, const file_dialog::DialogRequest& request);
    // Replaces the clocks the shell reads (tests and benchmarks); a clock left empty is the system's.
    void set_clocks(Clocks clocks);
    // Where each frame hears whether a close was asked for from outside the window since it last
    // asked (a quit signal); none by default.
    void set_quit_requests(std::function<bool()> quit_requested) { quit_requested_ = std::move(quit_requested); }

private:
    friend struct halvex_test::AppProbe;
    friend struct ShellAccess;

    // What the shell lends the plug-ins and reads of its surroundings, set at creation (tests plant
    // their own through the probe).
    struct Services {
        std::shared_ptr<hvx_core::SecretStore> secrets;
        std::optional<hvx_core::RepaintHandle> repaint;  // the window's, once the first frame ran
        FileChooser file_chooser;  // the desktop's, lent to the plug-ins; none in tests that set none
        // The path prompts of a desktop without a portal, the shell's dialogs' and the plug-ins'.
        std::shared_ptr<files::PathPrompts> prompts = std::make_shared<files::PathPrompts>();
        Clocks clocks;
        std::optional<std::filesystem::path> home;
        // Where the file dialogs look for the desktop's session bus and display.
        hvx_core::EnvLookup dialog_env = hvx_core::process_env;
    };
    // What the first frames do once: the start scene, the ready file and handing the start's freed
    // heap back.
    struct StartUp {
        std::optional<std::filesystem::path> ready_file;
        std::optional<std::string> scene;
        bool scene_done = false;
        bool heap_given_back = false;
    };

    // Writes the ready file once, after the first frame that is not laid out again.
    void write_ready(tessel_ui::Context& ctx);
    // What the window shows, and the input this frame took, for the view file.
    ShownView shown_view(tessel_ui::Context& ctx) const;
    void count_view_input(tessel_ui::Context& ctx);
    // Keeps the view file, if there is one, up to date after a frame that is not laid out again.
    void write_view(tessel_ui::Context& ctx);
    // Gives the heap the start freed back to the system once, after that same frame.
    void give_back_start_heap(tessel_ui::Context& ctx);
    // A close asked for from outside the window goes the close button's way (`may_close`); asked
    // again while the question before closing is up, the window closes without it.
    void take_quit_request(tessel_ui::Context& ctx);

    // What the views read, handed to them const.
    Registry registry_;
    project::Project project_;
    Settings settings_;

    // The views' own state, each handed to its view as it draws.
    SidePanelState side_;
    ProtocolPickerState picker_;
    ExplorerState explorer_;
    PaletteState palette_;
    // The decoder page's; the decode action fills it.
    DecoderState decoder_;
    FusionState fusion_;
    AppDialogs dialogs_;

    Services services_;
    StartUp start_up_;
    std::optional<ViewFile> view_file_;  // HALVEX_VIEW_FILE's, for scripts that drive the window
    std::function<bool()> quit_requested_;
    std::optional<std::filesystem::path> settings_path_;
    SettingsWriter settings_writer_;
    FileDialogSlot file_dialog_;
    std::optional<project::Project> open_replaces_;  // the project an Open dialog's answer may replace
    std::optional<request::ShowToast> notice_;

    // The actions queued this frame and the plug-ins' requests, both applied by `drain_actions`.
    // Views append to the queue they are handed or call `queue`; plug-ins append requests through
    // their context.
    std::vector<AppAction> actions_;
    std::vector<PluginRequest> requests_;
    model::TabStrip strip_;
    bool dark_ = true;
    std::optional<std::pair<std::string, std::uint64_t>> recording_;
    std::vector<PendingReveal> pending_reveals_;

    // Owned copies behind the plug-in context, refreshed by the pump and the drain.
    std::vector<project::ProjectSite> ctx_sites_;
    std::vector<std::string> ctx_connection_ids_;
    std::vector<project::ProjectTag> ctx_tags_;
    std::uint64_t ctx_tags_version_ = 0;  // counts the changes of ctx_tags_
    fusion::ListChange<project::ProjectTag> ctx_tags_change_;  // what the last one changed
    std::optional<TabKey> active_key_;
    std::uint64_t now_ms_ = 0;
    std::int64_t mono_ms_ = 0;  // the monotonic clock as the pump read it this frame, ms, for durations
    std::optional<std::string> recording_id_;
    std::optional<std::filesystem::path> project_dir_;
    bool narrow_ = false;
    float content_width_ = 0;  // W of this frame

    // A settings change now: the writer saves them a moment after the last one.
    void settings_changed();

    // What each action does (apply_action.cpp).
    struct Applier;

    struct ToastSlot;
    std::unique_ptr<ToastSlot> toast_;
    bool exited_ = false;
    bool close_agreed_ = false;  // the question before closing was answered: the window closes
};

// The window's size and maximised state into the settings, as the viewport reports them this frame;
// a change of either marks the settings changed.
void keep_window_size(SettingsEdit settings, const tessel_ui::ViewportInfo& viewport);

}  // namespace halvex::frame
