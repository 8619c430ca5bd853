#include <halvex/demo/demo_protocol.hpp>

#include <halvex/demo/browse.hpp>
#include <halvex/demo/dialog.hpp>
#include <halvex/demo/views/browse_panel.hpp>
#include <halvex/demo/views/certificates.hpp>
#include <halvex/demo/views/connection_menu.hpp>
#include <halvex/demo/views/crumbs.hpp>
#include <halvex/demo/views/explorer_rows.hpp>
#include <halvex/demo/views/notices.hpp>
#include <halvex/demo/views/status_bar.hpp>
#include <halvex/demo/views/tab_page.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/hex_text.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;

std::string_view module_of(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus:  // the real Modbus and MQTT plug-ins are always built
        case ProtocolKind::Mqtt: break;
        case ProtocolKind::OpcUa: return "crates/opc-ui";
    }
    return "";
}

std::string not_in_build_text(ProtocolKind kind) {
    return ::fmt::format("Demo protocol: the real one comes with {}", module_of(kind));
}

NotationChoice notations_of(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus:
        case ProtocolKind::Mqtt: break;
        case ProtocolKind::OpcUa:
            return {{{"ns", "Namespace index"}, {"nsu", "Namespace URI"}, {"path", "Browse path"}}, "", "NodeId notation"};
    }
    return {};
}

std::string_view initial_notation(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus:
        case ProtocolKind::Mqtt: break;
        case ProtocolKind::OpcUa: return "ns";
    }
    return "";
}

}  // namespace

DemoProtocol::DemoProtocol(ProtocolKind kind, std::int64_t now_ms)
    : kind_(kind),
      connections_(fixture::connections_of(kind)),
      notation_(initial_notation(kind)),
      now_ms_(now_ms),
      started_ms_(now_ms) {}

std::unique_ptr<Protocol> make_demo(ProtocolKind kind, std::int64_t now_ms) {
    // Modbus and MQTT have their real plug-ins in every build: no stand-in for them.
    if (kind == ProtocolKind::Modbus || kind == ProtocolKind::Mqtt) return nullptr;
    return std::make_unique<DemoProtocol>(kind, now_ms);
}

const fixture::DemoConnection* DemoProtocol::find(std::string_view id) const {
    for (const auto& c : connections_)
        if (c.id == id) return &c;
    return nullptr;
}

Glyph DemoProtocol::icon() const { return protocol_icon(kind_); }

std::string_view DemoProtocol::blurb() const { return protocol_blurb(kind_); }

std::vector<ConnectionSummary> DemoProtocol::connections() {
    std::vector<ConnectionSummary> out;
    out.reserve(connections_.size());
    for (const auto& c : connections_)
        out.push_back(ConnectionSummary{c.id, c.name, c.initials, c.colour, c.site, c.live_plant, c.read_only, kind_,
                                        c.state});
    return out;
}

void DemoProtocol::tick(PluginCtx& ctx, tessel_ui::Context&) {
    // Nothing the demo shows moves with the clock (its rows and values are canned), so it asks for
    // no repaint: a window that shows only the demo stays quiet.
    now_ms_ = std::int64_t(ctx.now_ms);
}

std::vector<ConnectionNotice> DemoProtocol::connection_notices(std::string_view id) {
    const auto* c = find(id);
    if (!c) return {};
    const auto problems = problem_rows();
    return demo::connection_notices(*c, problems);
}

void DemoProtocol::explorer_rows(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    if (const auto* c = find(id)) show_explorer_rows(ui, ctx, *c);
}

// The canned rows are few: a search shows them all.
void DemoProtocol::explorer_rows_filtered(PluginCtx& ctx, std::string_view id, std::string_view, tessel_ui::Ui& ui) {
    explorer_rows(ctx, id, ui);
}

bool DemoProtocol::connection_matches(std::string_view id, std::string_view filter) {
    const auto* c = find(id);
    return c && std::any_of(c->rows.begin(), c->rows.end(),
                            [&](const auto& row) { return hvx_core::unicode::folded_contains(row.label, filter); });
}

void DemoProtocol::connection_menu(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const auto* c = find(id);
    if (!c) return;
    // The items act on the connection as it was when the menu was drawn.
    const std::string connection_id = c->id;
    const auto items = connection_menu_items(*c, kind_, ctx.recording);
    const auto chosen = show_connection_menu(ui, ctx, items);
    if (!chosen) return;
    if (std::holds_alternative<menu::Edit>(*chosen)) {
        open_connection(ctx, connection_id);
    } else if (const auto* run = std::get_if<menu::Run>(&*chosen)) {
        run_command(ctx, run->command);
    } else if (const auto* set = std::get_if<menu::SetState>(&*chosen)) {
        for (auto& connection : connections_)
            if (connection.id == connection_id) {
                connection.state = set->state;
                break;
            }
    }
}

std::optional<TabKey> DemoProtocol::default_item(std::string_view id) {
    const auto* c = find(id);
    if (!c) return std::nullopt;
    if (!c->live()) return TabKey::with_target("server", c->id);
    auto key = TabKey::with_target(std::string(c->default_view), c->id);
    if (c->default_part) key.item = std::string(*c->default_part);
    return key;
}

std::optional<TabTitle> DemoProtocol::tab_title(const TabKey& tab) { return demo::tab_title(*this, tab); }

void DemoProtocol::show_tab(PluginCtx&, const TabKey& tab, tessel_ui::Ui& ui) {
    show_tab_page(ui, tab_page(kind_, tab, tab_title(tab), tab.target ? find(*tab.target) : nullptr));
}

void DemoProtocol::show_dialogs(PluginCtx& ctx, tessel_ui::Ui& ui) {
    if (!dialog_) return;
    DemoDialog open = std::move(*dialog_);
    dialog_.reset();
    const DialogPresses presses = draw_connection_dialog(ui, kind_, open);
    dialog_ = apply_presses(presses, std::move(open), DialogTarget{kind_, connections_, added_}, ctx.requests);
    if (!dialog_) tessel_ui::chrome::forget_dialog(ui.ctx(), dialog_id(kind_));
}

void DemoProtocol::run_command(PluginCtx& ctx, std::string_view command) {
    std::string title(command);
    auto offered = actions();
    if (auto discover = discover_action()) offered.push_back(std::move(*discover));
    for (const auto& action : offered)
        if (const auto* run = std::get_if<nav::Command>(&action.command); run && run->command == command) {
            title = action.title;
            break;
        }
    not_in_build(kind_, ctx.requests, title);
}

std::vector<ProblemRow> DemoProtocol::problem_rows() { return {}; }

std::vector<Crumb> DemoProtocol::breadcrumbs(const TabKey& tab) {
    return demo::breadcrumbs(tab, tab_title(tab), tab.target ? find(*tab.target) : nullptr);
}

std::vector<StatusSegment> DemoProtocol::status_bar(const ConnectionSummary* active, const TabKey& tab) {
    const std::optional<std::string_view> id = active ? std::optional<std::string_view>(active->id) : tab.target;
    return demo::status_bar(kind_, id ? find(*id) : nullptr);
}

std::optional<NotationChoice> DemoProtocol::notation_options() {
    auto choice = notations_of(kind_);
    choice.current = notation_;
    return choice;
}

void DemoProtocol::set_notation(std::string_view option_id) { notation_ = std::string(option_id); }

std::vector<ProtocolAction> DemoProtocol::actions() { return {}; }

bool DemoProtocol::is_connected(std::string_view id) {
    const auto* c = find(id);
    return c && c->live();
}

// The Browse section shows the kind's fixed tree, whichever connection it is for.
void DemoProtocol::browse_panel(PluginCtx& ctx, std::string_view, tessel_ui::Ui& ui) {
    show_browse_panel(ui, ctx, kind_, browse_search_);
}

void DemoProtocol::certificates_section(PluginCtx&, tessel_ui::Ui& ui) {
    show_certificates(ui, certificate_groups(kind_));
}

std::vector<ProblemRow> DemoProtocol::project_documents() {
    std::vector<ProblemRow> out;
    for (auto& document : fixture::watch_list(std::to_underlying(kind_))) {
        ProblemRow row;
        row.connection_id = document.connection.value_or("");
        row.subject = std::string(document.kind_label);
        row.title = std::move(document.title);
        row.detail = std::move(document.file);
        if (document.count) row.note = std::to_string(*document.count);
        row.target = halvex::OpenTab{std::move(document.open)};
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<ProtocolAction> DemoProtocol::recording_rows() { return {}; }

void DemoProtocol::open_connection(PluginCtx&, std::optional<std::string_view> id) {
    dialog_ = dialog_for(id ? find(*id) : nullptr);
}

std::optional<ProtocolAction> DemoProtocol::discover_action() {
    ProtocolAction action;
    action.section = "Discover";
    switch (kind_) {
        case ProtocolKind::Modbus:
        case ProtocolKind::Mqtt: return std::nullopt;
        case ProtocolKind::OpcUa:
            action.title = "Discover OPC UA servers";
            action.command = nav::Command{"discover"};
            action.icon = icons::radar;
            break;
    }
    return action;
}

std::vector<DecoderInfo> DemoProtocol::decoders() {
    switch (kind_) {
        case ProtocolKind::Modbus:
        case ProtocolKind::Mqtt: break;
        case ProtocolKind::OpcUa: return {{"ua", "OPC UA TCP"}};
    }
    return {};
}

std::vector<DecoderSample> DemoProtocol::decoder_samples() {
    return samples_for_kind(fixture::decoder_samples(), kind_);
}

std::optional<std::string> DemoProtocol::detect_frame(std::span<const std::uint8_t>) { return std::nullopt; }

void DemoProtocol::decode_view(PluginCtx&, std::span<const std::uint8_t>, std::string_view, tessel_ui::Ui&) {}

hvx_core::Result<halvex::Reading> DemoProtocol::read_tag(const project::ProjectTag&) {
    return hvx_core::fail(not_in_build_text(kind_));
}

std::string DemoProtocol::address_text(const project::ProjectTag&) { return {}; }

std::optional<TabTitle> tab_title(const DemoProtocol& demo, const TabKey& key) {
    if (key.target) {
        const auto& all = demo.demo_connections();
        auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.id == *key.target; });
        if (found == all.end()) return std::nullopt;
        for (const auto& row : found->rows) {
            if (row.key != key.kind) continue;
            const bool same = key.item ? row.target && *row.target == *key.item : !row.target;
            if (!same) continue;
            if (key.kind == "device" && row.item)
                return TabTitle{row.icon, ::fmt::format("unit {} · {}", *row.item, row.label)};
            return TabTitle{row.icon, std::string(row.label)};
        }
        if (key.kind == "sim") return TabTitle{icons::flask_conical, "Simulator"};
        if (key.kind == "node") {
            if (!key.item) return std::nullopt;
            return TabTitle{icons::tag, *key.item};
        }
        if (key.kind == "space") {
            if (!found->live()) return std::nullopt;
            return TabTitle{icons::list_tree, "Address space"};
        }
        if (key.kind == "server") return TabTitle{icons::server, "Server"};
        return std::nullopt;
    }
    if (key.item) {
        for (const auto& document : fixture::watch_list(std::to_underlying(demo.kind())))
            if (document.file == *key.item) return TabTitle{icons::file_json, *key.item};
    }
    return std::nullopt;
}

void not_in_build(ProtocolKind kind, std::vector<PluginRequest>& requests, std::string_view title) {
    requests.push_back(request::ShowToast{std::string(title), not_in_build_text(kind), std::string(icons::info), Tone::None});
}

std::vector<DecoderSample> samples_for_kind(std::span<const fixture::SampleFrame> samples, ProtocolKind kind) {
    std::vector<DecoderSample> out;
    for (const auto& sample : samples)
        if (sample.kind == kind) out.push_back({std::string(sample.id), std::string(sample.label), hvx_core::hex::parse_pasted(sample.hex)});
    return out;
}

}  // namespace halvex::demo
