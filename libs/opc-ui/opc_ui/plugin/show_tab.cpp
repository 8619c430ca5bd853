// The central page: the body of the selected OPC UA tab, and the OPC UA part of the Certificates
// page. A recording is drawn here, every other view by the view page. What the page queued is
// applied before the call returns, so that a click takes effect, and a view it opens becomes a tab,
// in the frame in which it happened. After the page, the one pending dialog is drawn by the dialog
// host (dialogs/host), with the trust prompt and the write and call dialogs above it; what they
// decided is performed in the same frame.
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui/call/view.hpp>
#include <opc_ui/dialogs/host.hpp>
#include <opc_ui/plugin/pages.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/recordings/page.hpp>
#include <opc_ui/transfer/dialog.hpp>
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/trust/flow.hpp>
#include <opc_ui/value_entry/write_dialog.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace opc_ui::plugin {

namespace {

namespace icons = tessel_ui::icons;

void recording_page(tessel_ui::Ui& ui, recordings::RecordingLoads& loads, const state::ViewKey& key,
                    std::vector<action::UiAction>& actions) {
    const std::string& name = key.as<state::ViewKey::Recording>()->name;
    recordings::load(loads, name);
    const auto found = loads.loads.find(name);
    if (found == loads.loads.end()) return;
    std::visit(hvx_core::overloaded{
                   [&](const recordings::Loading&) {
                       tessel_ui::widgets::empty_state(ui, icons::circle_dot, name,
                                                       "Reading the values and the trace from disk.");
                   },
                   [&](const recordings::Failed& failed) {
                       tessel_ui::widgets::empty_state(ui, icons::x_circle, "This recording did not open", failed.text);
                   },
                   [&](recordings::Loaded& loaded) { recordings::page(ui, name, loaded, actions); },
               },
               found->second);
}

}  // namespace

void OpcPlugin::show_tab(halvex::PluginCtx& ctx, const halvex::TabKey& tab, tessel_ui::Ui& ui) {
    const auto key = proto::parse_own_tab_key(tab, [this](std::string_view id) { return flows_.connections.lists(id); });
    if (!key) return;
    std::vector<action::UiAction> page_actions;
    if (key->as<state::ViewKey::Recording>()) {
        recording_page(ui, pages_.recording_loads, *key, page_actions);
    } else {
        const ViewPageContext context{
            .page = {&snapshot_.snapshot, &page_actions, &flows_.operations.state(), &live_.watch_links, pages_.notation, flows_.subscriptions.publishing_live(),
                     &live_, &pages_.traces},
            .items = &pages_.items,
            .histories = &flows_.history.store().histories,
            .decoder_bytes = &pages_.decoder_bytes,
            .decoder = &pages_.decoder,
            .clock = {live_.clock.steady(), live_.clock.wall()},
            .bench_user = bench_.user_name(),
            .watch_lists = &flows_.watch_lists.recent(),
            .watch_summaries = &flows_.watch_lists.summaries(),
            .watch_target = flows_.watch_lists.target(),
        };
        plugin::show(ui, context, *key);
    }
    for (auto& action : page_actions) frame_.actions.push_back(std::move(action));
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

// The OPC UA part of the application's Certificates page: our own certificate and the PKI folder's
// rows, and what the user asked of them performed within the same frame, as the other pages do.
void OpcPlugin::certificates_section(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    for (action::UiAction& action : trust::certificates_section(ui, flows_.trust.section_rows(), snapshot_.snapshot.connections))
        frame_.actions.push_back(std::move(action));
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

void OpcPlugin::show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    tessel_ui::Context& toolkit = ui.ctx();
    // Built only when a dialog that starts slow steps is shown.
    const auto tools = [&] { return window_.dialog_tools(options_.env, options_.spawn); };
    // One frame of the pending dialog taken out of its slot; true while it stays open.
    const auto show_slot = [&](dialogs::PendingDialog& shown, std::vector<action::UiAction>& decided) {
        if (auto* connection = std::get_if<connection_dialog::NewConn>(&shown))
            return flows_.connection_dialog.show(ui, *connection);
        if (auto* export_state = std::get_if<trust::CertExportState>(&shown))
            return trust::save_as(ui, live_, tools(), *export_state);
        if (auto* transfer = std::get_if<dialogs::ImportExportDialog>(&shown))
            return transfer::show(ui, live_, tools(), *transfer, frame_.requests);
        dialogs::DialogContext context{live_.store, frame_.requests};
        return dialogs::show_slot_dialog(shown, toolkit, decided, context);
    };
    flows_.trust.open_waiting();
    if (frame_.dialog) {
        dialogs::PendingDialog shown = std::move(*frame_.dialog);
        frame_.dialog.reset();
        std::vector<action::UiAction> decided;
        const bool open = show_slot(shown, decided);
        // An action of this frame that opened another dialog keeps it.
        if (open && !frame_.dialog) frame_.dialog = std::move(shown);
        for (action::UiAction& a : decided) frame_.actions.push_back(std::move(a));
    }
    if (flows_.trust.prompt()) {
        std::vector<action::UiAction> decided;
        flows_.trust.show(toolkit, decided);
        for (action::UiAction& a : decided) frame_.actions.push_back(std::move(a));
    }
    // The write and the call dialog live in the operations, above the pending dialog: the call's on top.
    value_entry::write_dialog_step(flows_.operations.state(), snapshot_.snapshot, toolkit);
    call::call_dialog_step(flows_.operations.state(), snapshot_.snapshot, toolkit);
    // What the dialog decided is done in its own frame, before the application draws the next one.
    flows_.apply(frame_.actions);
    flush_requests(ctx, pages_, frame_);
}

}  // namespace opc_ui::plugin
