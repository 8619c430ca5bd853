/*
 * Implements the Protocol interface for Modbus, OPC UA and MQTT on canned data, with one object
 * per kind. Most methods look up a connection by id in connections_ and pass it to a free function
 * that builds or draws the result. State carries over between calls: tick stores the time that
 * read_tag later uses, open_connection sets the dialog that show_dialogs draws, and set_notation
 * changes what address_text returns. The menu and the dialogs work on connections_, so lists
 * filtered by held connections follow it.
 */
#include <halvex/demo/demo_protocol.hpp>

#include <halvex/demo/address_text.hpp>
#include <halvex/demo/browse.hpp>
#include <halvex/demo/decoder/catalogue.hpp>
#include <halvex/demo/decoder/decode.hpp>
#include <halvex/demo/decoder/view.hpp>
#include <halvex/demo/dialog.hpp>
#include <halvex/demo/fixture_lists.hpp>
#include <halvex/demo/readings.hpp>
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
#include <chrono>

namespace halvex::demo {
namespace {

namespace icons = tessel_ui::icons;

// The first option of each kind is also its default, through initial_notation, so reordering them
// changes the starting notation. The current choice is filled in by notation_options.
NotationChoice notations_of(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return {{{"0", "Protocol (0-based)"}, {"1", "1-based"}, {"x", "4xxxx"}}, "", "Address notation"};
        case ProtocolKind::OpcUa:
            return {{{"ns", "Namespace index"}, {"nsu", "Namespace URI"}, {"path", "Browse path"}}, "", "NodeId notation"};
        case ProtocolKind::Mqtt: return {{{"decoded", "Decoded"}, {"text", "Text"}, {"hex", "Hex"}}, "", "Payload view"};
    }
    return {};
}

// The first choice of the kind.
std::string initial_notation(ProtocolKind kind) {
    auto choice = notations_of(kind);
    // A value outside the enumerators has no options, and front() on an empty list would be
    // undefined.
    return choice.options.empty() ? std::string() : std::move(choice.options.front().id);
}

// The kind's one discovery entry and the command it hands back.
std::optional<ProtocolAction> discover_entry(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus:
            return action_entry("Discover", "Scan for serial ports", "", nav::Command{"ports"}, icons::usb);
        case ProtocolKind::OpcUa:
            return action_entry("Discover", "Discover OPC UA servers", "", nav::Command{"discover"}, icons::radar);
        case ProtocolKind::Mqtt:
            return action_entry("Discover", "Find MQTT brokers (mDNS)", "", nav::Command{"discover"}, icons::radar);
    }
    // Reached only for a value that is none of the enumerators.
    return std::nullopt;
}

// Keeps, in their order, the elements that name no connection and those whose connection the demo
// still holds.
template <class T, class Holds, class ConnectionOf>
std::vector<T> held_only(std::vector<T> list, const Holds& holds, const ConnectionOf& connection_of) {
    // Elements without an id stay; an element with an id stays only if holds accepts it. With
    // connection a held and b gone, entries for none, a and b shrink to none and a.
    std::erase_if(list, [&](const T& element) {
        const std::optional<std::string_view> id = connection_of(element);
        return id && !holds(*id);
    });
    return list;
}

}  // namespace

// Both clocks start equal; tick moves only now_ms_, so started_ms_ remains the reference point for
// the simulated values.
DemoProtocol::DemoProtocol(ProtocolKind kind, std::int64_t now_ms)
    : kind_(kind),
      connections_(fixture::connections_of(kind)),
      notation_(initial_notation(kind)),
      now_ms_(now_ms),
      started_ms_(now_ms) {}

std::unique_ptr<Protocol> make_demo(ProtocolKind kind, std::int64_t now_ms) {
    // An enum can carry a number outside its enumerators; such a kind gets a null pointer instead
    // of an object, so callers must test the result.
    if (std::to_underlying(kind) >= protocol_kind_count) return nullptr;
    return std::make_unique<DemoProtocol>(kind, now_ms);
}

// Returns a pointer into connections_, or null for an unknown id. Don't keep it across a change to
// that list, which may move or remove the element.
const fixture::DemoConnection* DemoProtocol::find(std::string_view id) const {
    for (const auto& c : connections_)
        if (c.id == id) return &c;
    return nullptr;
}

Glyph DemoProtocol::icon() const { return protocol_icon(kind_); }

std::string_view DemoProtocol::blurb() const { return protocol_blurb(kind_); }

// Built afresh on each call, so a state set through the menu shows up in the next list.
std::vector<ConnectionSummary> DemoProtocol::connections() {
    std::vector<ConnectionSummary> out;
    out.reserve(connections_.size());
    for (const auto& c : connections_)
        out.push_back(ConnectionSummary{c.id, c.name, c.initials, c.colour, c.site, c.live_plant, c.read_only, kind_,
                                        c.state});
    return out;
}

void DemoProtocol::tick(PluginCtx& ctx, tessel_ui::Context& toolkit) {
    // Stored before the early return below, so read_tag gets the current time even when no
    // connection is live.
    now_ms_ = std::int64_t(ctx.now_ms);
    // The simulated values and clocks of a live connection move once a second: the next frame falls
    // on the next whole second, without input.
    if (std::none_of(connections_.begin(), connections_.end(), [](const auto& c) { return c.live(); })) return;
    // At 12345 ms the wait is 655 ms; exactly on a second it is a full 1000 ms, never 0.
    toolkit.request_repaint_after(std::chrono::milliseconds(1000 - now_ms_ % 1000));
}

std::vector<ConnectionNotice> DemoProtocol::connection_notices(std::string_view id) {
    const auto* c = find(id);
    if (!c) return {};
    const auto problems = problem_rows();
    // The qualifier is needed: inside the class the plain name finds the member function first.
    // The same goes for tab_title, breadcrumbs, status_bar and address_text below.
    return demo::connection_notices(*c, problems);
}

void DemoProtocol::explorer_rows(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    if (const auto* c = find(id)) show_explorer_rows(ui, ctx, *c);
}

// The canned rows are few: a search shows them all.
void DemoProtocol::explorer_rows_filtered(PluginCtx& ctx, std::string_view id, std::string_view, tessel_ui::Ui& ui) {
    explorer_rows(ctx, id, ui);
}

void DemoProtocol::connection_menu(PluginCtx& ctx, std::string_view id, tessel_ui::Ui& ui) {
    const auto* c = find(id);
    if (!c) return;
    // The items act on the connection as it was when the menu was drawn.
    const std::string connection_id = c->id;
    // The items depend on the connection's current state and on whether a recording runs, so they
    // are built anew at each drawing.
    const auto items = connection_menu_items(*c, kind_, ctx.recording);
    const auto chosen = show_connection_menu(ui, ctx, items);
    if (!chosen) return;
    if (std::holds_alternative<menu::Edit>(*chosen)) {
        open_connection(ctx, connection_id);
    } else if (const auto* run = std::get_if<menu::Run>(&*chosen)) {
        run_command(ctx, run->command);
    } else if (const auto* set = std::get_if<menu::SetState>(&*chosen)) {
        // find returns a pointer to const, so the element to change is looked up again by id. If
        // the id is no longer there, nothing happens.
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
    // A connection that is not live opens on its server page, which tab_title can name in any
    // state; a live one opens on its own default view, with a part of it if one is set.
    if (!c->live()) return TabKey::with_target("server", c->id);
    auto key = TabKey::with_target(std::string(c->default_view), c->id);
    if (c->default_part) key.item = std::string(*c->default_part);
    return key;
}

std::optional<TabTitle> DemoProtocol::tab_title(const TabKey& tab) { return demo::tab_title(*this, tab); }

void DemoProtocol::show_tab(PluginCtx&, const TabKey& tab, tessel_ui::Ui& ui) {
    // The title may be empty and the connection null, for a tab without a target or one whose
    // connection is gone; tab_page receives both as they are.
    show_tab_page(ui, tab_page(kind_, tab, tab_title(tab), tab.target ? find(*tab.target) : nullptr));
}

void DemoProtocol::show_dialogs(PluginCtx& ctx, tessel_ui::Ui& ui) {
    if (!dialog_) return;
    // Takes the dialog out for the time it is handled. Moving from an optional leaves it engaged,
    // hence the reset; apply_presses then decides whether a dialog goes back in.
    DemoDialog open = std::move(*dialog_);
    dialog_.reset();
    const DialogPresses presses = draw_connection_dialog(ui, kind_, open);
    dialog_ = apply_presses(presses, std::move(open), DialogTarget{kind_, connections_, added_}, ctx.requests);
    // Only once the dialog has closed is the toolkit told to forget it; doing so while it is open
    // would repeat on every frame.
    if (!dialog_) tessel_ui::chrome::forget_dialog(ui.ctx(), dialog_id(kind_));
}

void DemoProtocol::run_command(PluginCtx& ctx, std::string_view command) {
    run_demo_command(kind_, connections_, ctx, command);
}

std::vector<ProblemRow> DemoProtocol::problem_rows() {
    // Every problem passes its connection_id as a present value, so a problem is listed only while
    // its connection is held.
    return held_only(fixture::problems(std::to_underlying(kind_)), [this](std::string_view id) { return holds(id); },
                     [](const ProblemRow& p) { return std::optional<std::string_view>(p.connection_id); });
}

std::vector<Crumb> DemoProtocol::breadcrumbs(const TabKey& tab) {
    return demo::breadcrumbs(tab, tab_title(tab), tab.target ? find(*tab.target) : nullptr);
}

std::vector<StatusSegment> DemoProtocol::status_bar(const ConnectionSummary* active, const TabKey& tab) {
    // The active connection wins over the tab's target; with neither, the bar is built for no
    // connection. The id only views text owned by active or tab, which both outlive this call.
    const std::optional<std::string_view> id = active ? std::optional<std::string_view>(active->id) : tab.target;
    return demo::status_bar(kind_, id ? find(*id) : nullptr);
}

std::optional<NotationChoice> DemoProtocol::notation_options() {
    auto choice = notations_of(kind_);
    // The options are fixed per kind, so the stored choice has to be added on each call.
    choice.current = notation_;
    return choice;
}

// Stored as given, without a check against the options, so callers should pass an id from
// notation_options.
void DemoProtocol::set_notation(std::string_view option_id) { notation_ = std::string(option_id); }

std::vector<ProtocolAction> DemoProtocol::actions() {
    // Unlike the problems, an action may name no connection; held_only keeps those whatever
    // connections exist.
    return held_only(fixture::actions(std::to_underlying(kind_)), [this](std::string_view id) { return holds(id); },
                     [](const ProtocolAction& a) { return a.connection ? std::optional<std::string_view>(*a.connection) : std::nullopt; });
}

bool DemoProtocol::is_connected(std::string_view id) {
    // The Modbus demo counts no connection as open: nothing of it can be browsed.
    if (kind_ == ProtocolKind::Modbus) return false;
    const auto* c = find(id);
    // An unknown id counts as not connected.
    return c && c->live();
}

// The Browse section shows the kind's fixed tree, whichever connection it is for.
void DemoProtocol::browse_panel(PluginCtx& ctx, std::string_view, tessel_ui::Ui& ui) {
    // The search belongs to this object, not to a connection, so it is shared by all connections
    // of the kind.
    show_browse_panel(ui, ctx, kind_, browse_search_);
}

void DemoProtocol::certificates_section(PluginCtx&, tessel_ui::Ui& ui) {
    show_certificates(ui, certificate_groups(kind_));
}

// Recasts the watch lists as problem rows: kind label as subject, title as title, file as detail.
// They are not filtered by held connections, and a document without one gets an empty id. The note
// appears only when there is a count, so a count of 0 still shows.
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

std::vector<ProtocolAction> DemoProtocol::recording_rows() {
    // Filtering comes first because the loop below moves the texts, connection id included, out of
    // the surviving entries.
    auto held = held_only(fixture::recordings(std::to_underlying(kind_)), [this](std::string_view id) { return holds(id); },
                          [](const fixture::RecordingRow& r) { return std::optional<std::string_view>(r.connection); });
    std::vector<ProtocolAction> out;
    out.reserve(held.size());
    for (auto& r : held) {
        ProtocolAction row = action_entry("Recordings", std::move(r.name),
                                          ::fmt::format("{} · {} · {}", r.started, r.duration, r.counts), std::move(r.target),
                                          icons::file_text);
        row.connection = std::move(r.connection);
        row.mono = true;
        out.push_back(std::move(row));
    }
    return out;
}

void DemoProtocol::open_connection(PluginCtx&, std::optional<std::string_view> id) {
    // No id and an unknown id both lead to the dialog for no connection. Nothing is drawn here;
    // show_dialogs does that when it is next called. A dialog already open is replaced.
    dialog_ = dialog_for(id ? find(*id) : nullptr);
}

std::optional<ProtocolAction> DemoProtocol::discover_action() { return discover_entry(kind_); }

std::vector<DecoderInfo> DemoProtocol::decoders() { return decode::decoders_of(kind_); }

std::vector<DecoderSample> DemoProtocol::decoder_samples() { return samples_for_kind(decode::sample_frames(), kind_); }

std::optional<std::string> DemoProtocol::detect_frame(std::span<const std::uint8_t> bytes) {
    return decode::detect(kind_, bytes);
}

void DemoProtocol::decode_view(PluginCtx&, std::span<const std::uint8_t> bytes, std::string_view decoder_id,
                               tessel_ui::Ui& ui) {
    decode::decode_frame(ui, decoder_id, bytes);
}

hvx_core::Result<halvex::Reading> DemoProtocol::read_tag(const project::ProjectTag& tag) {
    // Uses the time of the last tick, so tags read between two ticks share one instant.
    if (auto reading = simulated_reading(connections_, tag, now_ms_, started_ms_)) return std::move(*reading);
    return hvx_core::fail(std::string());  // no value: shown as any tag without one
}

std::string DemoProtocol::address_text(const project::ProjectTag& tag) { return demo::address_text(notation_, tag); }

// A key with a target is matched against the connection's own rows first, then against page kinds
// that need no row; a key without one can only name a watch-list file. An empty result means the
// tab refers to nothing the demo knows, such as a removed connection.
std::optional<TabTitle> tab_title(const DemoProtocol& demo, const TabKey& key) {
    if (key.target) {
        const auto& all = demo.demo_connections();
        auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.id == *key.target; });
        if (found == all.end()) return std::nullopt;
        for (const auto& row : found->rows) {
            if (row.key != key.kind) continue;
            // A key with an item needs a row with that very target, a key without one needs a row
            // without a target. This keeps an overview row apart from its parts when they share a
            // kind.
            const bool same = key.item ? row.target && *row.target == *key.item : !row.target;
            if (!same) continue;
            // Item 3 labelled "Pump" becomes "unit 3 · Pump"; a device row without an item keeps
            // its plain label.
            if (key.kind == "device" && row.item)
                return TabTitle{row.icon, ::fmt::format("unit {} · {}", *row.item, row.label)};
            return TabTitle{row.icon, std::string(row.label)};
        }
        if (key.kind == "sim") return TabTitle{icons::flask_conical, "Simulator"};
        if (key.kind == "node") {
            // A node tab is titled by its item, so without one there is nothing to show.
            if (!key.item) return std::nullopt;
            return TabTitle{icons::tag, *key.item};
        }
        if (key.kind == "space") {
            // The address space has a title only while the connection is live, whereas the server
            // page keeps its title in any state.
            if (!found->live()) return std::nullopt;
            return TabTitle{icons::list_tree, "Address space"};
        }
        if (key.kind == "server") return TabTitle{icons::server, "Server"};
        return std::nullopt;
    }
    if (key.item) {
        // Compared by file name, the same text that project_documents puts in the detail.
        for (const auto& document : fixture::watch_list(std::to_underlying(demo.kind())))
            if (document.file == *key.item) return TabTitle{icons::file_json, *key.item};
    }
    return std::nullopt;
}

std::vector<DecoderSample> samples_for_kind(std::span<const fixture::SampleFrame> samples, ProtocolKind kind) {
    std::vector<DecoderSample> out;
    for (const auto& sample : samples)
        if (sample.kind == kind) out.push_back({std::string(sample.id), std::string(sample.label), hvx_core::hex::parse_pasted(sample.hex)});
    return out;
}

}  // namespace halvex::demo
