/*
 * Puts the application into a named arrangement for its first frame. A common part sets the
 * expanded rows, the side panel and four tabs, then the branch for the name adds its own change.
 * Some branches write the shell's state directly, others queue an action, and one drain at the end
 * applies the queue. The order matters, since several branches build on or undo what the common
 * part set up.
 */
#include "frame/start_scene.hpp"

#include "frame/dialogs/transfer_file.hpp"
#include "frame/jobs.hpp"
#include "frame/shell_access.hpp"

namespace halvex::frame {

namespace {

// The transfer dialog as after an export of the current connections to
// "~/plant-floor/connections.hvx.json" and the choice of that file for an import; nothing is written.
void transfer_scene(App& app) {
    hvx_core::Result<TransferText> file = write_transfer_file(app.registry(), app.project().sites);
    if (!file) {
        // A failed export still opens the dialog, with the error in place of a preview.
        ShellAccess::dialogs(app).transfer.emplace().preview_error = file.error();
        return;
    }
    // This has to come before the export outcome is set: the assignment below dereferences the
    // transfer state, and nothing else on this path creates it.
    preview_import(app, file->text);
    // Without a known home directory the path starts with a literal "~", which std::filesystem
    // does not expand.
    const std::filesystem::path home = app.home().value_or("~");
    ShellAccess::dialogs(app).transfer->exported =
        ExportOutcome{file->count, home / "plant-floor" / "connections.hvx.json", "~/plant-floor/connections.hvx.json"};
}

TabKey key(std::string kind, std::string target, std::optional<std::string> item = std::nullopt) {
    TabKey k = TabKey::with_target(std::move(kind), std::move(target));
    k.item = std::move(item);
    return k;
}

}  // namespace

void apply_start_scene(App& app, std::string_view name) {
    SidePanelState& side = ShellAccess::side(app);
    // The Modbus tab is the bench simulator's TCP client, one of the connections a first start saves.
    ShellAccess::explorer(app).expanded = {"s:bench", "s:cold", "c:simulator-client", "c:broker"};
    // set_layout leaves the settings alone, so a scene does not overwrite the side panel choice
    // the user has stored.
    side.set_layout(SideSection::Explorer, true);
    app.open_tab(key("device", "simulator-client", "10"), false);
    app.open_tab(key("items", "wtp", "1"), false);
    app.open_tab(key("topics", "broker"), false);
    app.open_tab(TabKey::make("tags"), true);

    auto section = [&](SideSection s) { side.set_layout(s, true); };
    if (name == "tags") ShellAccess::fusion(app).view = act::TagsView::Tags;
    else if (name == "file") ShellAccess::fusion(app).view = act::TagsView::File;
    else if (name == "addpair") {
        ShellAccess::fusion(app).view = act::TagsView::Pairs;
        app.queue(act::AddPair{std::string("cr2.energy")});
    } else if (name == "site") app.queue(act::SitePrompt{std::string("cold")});
    else if (name == "certs") section(SideSection::Certificates);
    else if (name == "browse") section(SideSection::Browse);
    else if (name == "project") section(SideSection::Project);
    else if (name == "recordings") section(SideSection::Recordings);
    else if (name == "problems") section(SideSection::Problems);
    else if (name == "device") {
        // Uses the first tab in the strip, so it depends on the tabs opened above; with an empty
        // strip nothing happens.
        if (!app.strip().tabs.empty()) app.open_tab(app.strip().tabs.front().key, true);
    } else if (name == "addtag") {
        std::optional<project::ProjectTag> prefill;
        // The connection is filled in only if the registry knows it; otherwise the action carries
        // no prefill.
        if (app.registry().index_of_connection("linea")) {
            prefill.emplace();
            prefill->connection = "linea";
        }
        app.queue(act::AddTag{std::move(prefill)});
    } else if (name == "welcome") {
        // Closes the tabs opened above, while the side panel keeps the common layout.
        app.queue(act::CloseAllTabs{});
    } else if (name == "newconn") ShellAccess::picker(app).open();
    else if (name == "palette") app.queue(act::TogglePalette{});
    else if (name == "transfer") transfer_scene(app);
    else if (name == "mqtt-conn") {
        if (const auto mqtt = app.registry().index_of_kind(ProtocolKind::Mqtt)) app.queue(act::NewConnection{*mqtt});
    } else if (name == "opc-conn") {
        if (const auto opc = app.registry().index_of_kind(ProtocolKind::OpcUa)) app.queue(act::NewConnection{*opc});
    }
    // Applies the queued actions before returning, so the scene does not wait for a later drain.
    app.drain_actions();
}

}  // namespace halvex::frame
