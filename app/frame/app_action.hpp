// The application's actions: what a view, a shortcut, a palette row or a plug-in request asks the
// shell to do. Views append them to the queue they are handed (or call `App::queue`);
// `App::drain_actions` applies the queue once per frame, in queue order, after everything was drawn.
//
// Tab actions name tabs by their stable id, never by their place in the strip: a select, a move and
// a close queued in one frame, or a plug-in closing a connection's tabs in between, shift the places
// of the tabs, while an id keeps naming the tab the user meant.
#pragma once

#include "frame/import_preview.hpp"
#include "project/project.hpp"

#include <halvex/plugin_ctx.hpp>
#include <halvex/records.hpp>

#include <halvex/tab_key.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace halvex::frame::act {

struct OpenTab {
    TabKey key;
};
// Performs a palette row's, a problem's or a list row's target; `plugin` is the offering plug-in.
struct Navigate {
    std::optional<std::size_t> plugin;
    NavTarget target;
};
struct RunCommand {
    std::string command;
    std::size_t plugin = 0;
};
struct ShowSide {
    bool toggle = false;
    SideSection section = SideSection::Explorer;
};
struct HideSide {};
struct BrowseConnection {
    std::string connection;
};
struct TogglePalette {};
struct OpenPalette {
    std::string query;
};
struct NewConnection {
    std::optional<std::size_t> plugin;
};
struct ToggleRecording {
    std::optional<std::string> connection;
};
// The same toast a plug-in asks for.
using Toast = halvex::request::ShowToast;
// Replacing a project with unsaved changes asks first, unless the user already let them go.
struct OpenProject {
    bool discard_changes = false;
};
struct SaveProject {};
struct NewProject {
    bool discard_changes = false;
};
struct ExportTags {};
struct ToggleTheme {};
struct ShowAbout {};
struct SelectTab {
    std::uint64_t tab = 0;  // the tab's id
};
struct CloseTab {
    std::uint64_t tab = 0;
};
struct CloseOtherTabs {
    std::uint64_t tab = 0;
};
struct CloseAllTabs {};
// Moves the tab `tab` to the place the tab `onto` holds when the move is applied.
struct MoveTab {
    std::uint64_t tab = 0;
    std::uint64_t onto = 0;
};
struct ToggleExpanded {
    std::string node;
};
struct RevealConnection {
    std::string connection;
};
struct OpenConnection {
    std::string connection;
};
struct SetNotation {
    std::size_t plugin = 0;
    std::string notation;
};
// The views of the project tags page.
enum class TagsView : std::uint8_t { Tags, Pairs, File };
struct OpenTags {
    std::optional<std::string> tag;
    TagsView view = TagsView::Tags;
};
struct DecodePaste {
    std::string decoder;
    std::string text;
};
struct NewConnectionInSite {
    std::string site;
};
struct SitePrompt {
    std::optional<std::string> site;
};
struct DeleteSite {
    std::string site;
};
struct MoveConnection {
    std::string connection;
    std::string site;
};
struct AddTag {
    std::optional<project::ProjectTag> prefill;
};
struct AddPair {
    std::optional<std::string> source;
};
struct TransferConnections {
    enum class Step : std::uint8_t { OpenDialog, Import, Export } step = Step::OpenDialog;
};
struct OpenTagSource {
    std::string tag;
};
struct WriteTag {
    std::string tag;
};
struct EditTag {
    std::string tag;
};
struct ConfirmDeleteTag {
    std::string tag;
};
struct EditPair {
    std::string pair;
};
struct ConfirmDeletePair {
    std::string pair;
};
// The commits of the project's dialogs, queued once the dialog's own checks passed on the project as
// it was drawn.
// A tag the tag editor saved: appended when `editing` is none, else in place of the tag `editing`.
struct CommitTag {
    std::optional<std::string> editing;
    project::ProjectTag tag;
};
// A pair the pair editor saved, the same way.
struct CommitPair {
    std::optional<std::string> editing;
    project::ProjectPair pair;
};
// The confirmed deletion of a tag (with the pairs that use it) or of a pair.
struct DeleteTag {
    std::string tag;
};
struct DeletePair {
    std::string pair;
};
// The site prompt's name for a new site (`site` none) or for the site `site`.
struct SaveSite {
    std::optional<std::string> site;
    std::string name;
};
// The transfer dialog's import of the preview's selected entries.
struct ImportConnections {
    ImportList preview;
};
// The window closes: the unsaved changes of the project were saved or let go (`project_let_go` when
// the user discarded them), and so were the edits the plug-ins hold (`edits_let_go`); edits still
// held are asked about first.
struct CloseWindow {
    bool project_let_go = false;
    bool edits_let_go = false;
};

// In tag order; the index of an alternative is its variant number.
using Variant =
    std::variant<OpenTab, Navigate, RunCommand, ShowSide, HideSide, BrowseConnection, TogglePalette, OpenPalette,
                 NewConnection, ToggleRecording, Toast, OpenProject, SaveProject, NewProject, ExportTags, ToggleTheme,
                 ShowAbout, SelectTab, CloseTab, CloseOtherTabs, CloseAllTabs, MoveTab, ToggleExpanded,
                 RevealConnection, OpenConnection, SetNotation, OpenTags, DecodePaste, NewConnectionInSite,
                 SitePrompt, DeleteSite, MoveConnection, AddTag, AddPair, TransferConnections, OpenTagSource,
                 WriteTag, EditTag, ConfirmDeleteTag, EditPair, ConfirmDeletePair, CommitTag, CommitPair, DeleteTag,
                 DeletePair, SaveSite, ImportConnections, CloseWindow>;

}  // namespace halvex::frame::act

namespace halvex {

// The action the plug-in contract names (a plug-in may pass one through its request queue).
struct AppAction {
    frame::act::Variant value;

    template <class A>
        requires std::is_constructible_v<frame::act::Variant, A&&>
    AppAction(A&& action) : value(std::forward<A>(action)) {}
};

}  // namespace halvex
