/*
 * Runs the node page for one frame. check_node_page first sorts the situation into a state, from
 * the connection, the node text and the record in the snapshot. Any state but Read ends in an
 * empty state, and a node without a record also gets its read request queued there, once. With a
 * summary at hand, the header is drawn, its clicks become actions, and the section chosen there
 * decides which pane is drawn below it in the same frame. The section, the pane state and the
 * pending request are kept between frames in the context's memory, under an id made from the view.
 */
#include <opc_ui/node_page/page.hpp>

#include <opc_ui/items/items_tab.hpp>
#include <opc_ui/node_page/header.hpp>
#include <opc_ui/node_page/references_pane.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui/views/node_identity.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::node_page {
namespace {

using tessel_ui::Ui;
namespace icons = tessel_ui::icons;

// What the page keeps per node view between frames.
struct NodePageMemory {
    NodeViewState panes;
    std::optional<std::uint8_t> section;  // none until a section was shown
    bool read_asked = false;              // the read request left and its record is not published yet
};

// Derived from the tab key, so views with different kinds, targets or items keep separate sections
// and selections.
tessel_ui::Id memory_id(const state::ViewKey& view) {
    const halvex::TabKey tab = proto::tab_key(view);
    return tessel_ui::Id::global("node-page").with(tab.kind).with(tab.target.value_or("")).with(tab.item.value_or(""));
}

const nodes::ReferencesState& references_of(const live::LiveLink* live, std::string_view conn, const opc_core::NodeId& node) {
    // Static because the function returns a reference, which has to outlive the call when there is
    // no link, no entry for the connection or no record of the node.
    static const nodes::ReferencesState not_yet = nodes::ReferencesNotYet{};
    const live::LiveEntry* entry = live ? live->entry(conn) : nullptr;
    if (!entry) return not_yet;
    const auto found = entry->info.nodes.find(node);
    return found == entry->info.nodes.end() ? not_yet : found->second.references;
}

// The empty state of every page that cannot show its sections, and the read request of a node
// that has no record yet.
void without_sections(Ui& ui, const NodePageCheck& check, std::string_view conn_id, std::string_view node_text,
                      NodePageMemory& memory, std::vector<action::UiAction>& queue) {
    namespace widgets = tessel_ui::widgets;
    switch (check.state) {
    case NodePageState::BadNodeId:
        widgets::empty_state(ui, icons::x_circle, "Bad NodeId", fmt::format("{} is not a NodeId.", node_text));
        return;
    case NodePageState::NotConnected:
        widgets::empty_state(ui, icons::plug_zap_2, fmt::format("{} is not connected", check.conn->name),
                             "A node is read through an active session.");
        return;
    case NodePageState::Reading:
        // The page is drawn every frame, so without the flag each frame until the record arrives
        // would queue another read. A record that exists but holds neither a failure nor a summary
        // counts as Reading too and sends no request.
        if (!check.record && !memory.read_asked) {
            queue.emplace_back(action::ReadNodeDetails{false, std::string(conn_id), std::string(node_text)});
            memory.read_asked = true;
        }
        widgets::empty_state(ui, icons::refresh_cw, "Reading the node", node_text);
        return;
    case NodePageState::Failed:
        // The get relies on check_node_page, which sets Failed only after finding this alternative
        // in the record.
        widgets::empty_state(ui, icons::x_circle, std::get<nodes::BodyFailed>(check.record->body).text,
                             fmt::format("{} could not be read in this server's address space.", node_text));
        return;
    // Nothing to draw: node_page returns on Nothing before calling this, and sends Read to
    // sections.
    case NodePageState::Nothing:
    case NodePageState::Read: return;
    }
}

// The node text is passed on as the page was opened with it, while the clipboard text is worked
// out from the parsed id.
NodeMenuTarget menu_target(const live::ConnSnapshot& conn, const nodes::NodeSummary& node, std::string_view node_text) {
    const views::NotationTexts texts = views::notation_texts(conn, node.node_id);
    return {conn.id, node.node_id, std::string(node_text), texts.nsu, node.name};
}

// The header, its toolbar's actions and the chosen section's body.
void sections(Ui& ui, const NodePageContext& context, const live::ConnSnapshot& conn, const nodes::NodeSummary& node,
              std::string_view node_text, NodePageMemory& memory) {
    const std::uint8_t shown = node_section(memory.section, node.node_class);
    // Held in a local because the facts and the header input only view it; it has to live until
    // the header is drawn.
    const std::vector<items::SubscriptionRow> active = active_subscriptions(conn.subscriptions);
    NodeButtonFacts facts{node.node_class, node.historizing, std::nullopt, active, ui.available_width()};
    // Left absent while the access level is unknown, so node_buttons can tell "not read" from a
    // level of 0.
    if (node.access_known) facts.access_level = node.access_level;
    const std::vector<NodeButton> buttons = node_buttons(facts);
    const views::NotationTexts texts = views::notation_texts(conn, node.node_id);
    const NodeHeaderChoice choice =
        node_page_header(ui, {shown, node.node_class == nodes::EngineClass::Method, texts.path, buttons, active});
    for (action::UiAction& a : node_menu_actions(choice.menu, menu_target(conn, node, node_text)))
        context.queue->push_back(std::move(a));

    // The result goes through node_section again, so what is stored fits the node's class. The
    // pane takes the same number, which works because the section and pane constants agree: 0
    // attributes, 1 references, 2 call. Renumbering one set means renumbering the other.
    memory.section = node_section(choice.section, node.node_class);
    memory.panes.pane = *memory.section;
    views::ValueRecord record = opc_ui::items::item_value_record(node.value_row);
    // The identity comes from the summary and replaces whatever the value row supplied.
    record.node = node.node_id;
    record.display_name = node.name;
    const views::ValueReading reading = opc_ui::items::item_value_reading(node.value_row);
    const bool has_value = node.node_class == nodes::EngineClass::Variable;
    // Holds pointers to locals of this function, such as the record and the reading, so it must
    // not be kept beyond this call. Nodes other than Variables get an empty NodeValue, which makes
    // the inspector show the type body.
    const NodePanes panes{
        {&conn, &node, has_value ? NodeValue{&record, &reading} : NodeValue{}, std::string(node_text), context.notation},
        context.snapshot,
        &references_of(context.live, conn.id, node.node_id),
    };
    // Captures the page's context by reference and is used only while the panes are drawn below.
    const call::CallPanel call_panel = [&](Ui& body, const call::MethodTarget& target) {
        call::method_call_panel(body, {context.snapshot, context.ops},
                          {target.conn, target.owner, target.method, std::nullopt, std::string(target.method_name)});
    };
    ui.vertical([&](Ui& body) { node_panes(body, *context.queue, panes, *context.ops, memory.panes, call_panel); });
}

}  // namespace

// The tests run from general to specific and the first that fails decides. A malformed node text
// is therefore reported even when the connection is down. The record pointer leads into the
// snapshot's shared data and is usable only while that data lives.
NodePageCheck check_node_page(const live::Snapshot& snapshot, std::string_view conn_id, std::string_view node_text) {
    NodePageCheck check;
    check.conn = snapshot.connection(conn_id);
    if (!check.conn) return check;
    auto parsed = opc_core::nodeid::text::parse_node_id(node_text);
    if (!parsed) {
        check.state = NodePageState::BadNodeId;
        return check;
    }
    check.node = std::move(*parsed);
    if (check.conn->state_tone != live::StateTone::Connected) {
        check.state = NodePageState::NotConnected;
        return check;
    }
    // Reading stands unless the record proves otherwise, so a missing live share, a missing node
    // and a record with neither outcome all leave here with it.
    check.state = NodePageState::Reading;
    if (!check.conn->live_share) return check;
    const auto found = check.conn->live_share->nodes.find(*check.node);
    if (found == check.conn->live_share->nodes.end()) return check;
    check.record = &found->second;
    if (std::holds_alternative<nodes::BodyFailed>(check.record->body)) check.state = NodePageState::Failed;
    if (std::holds_alternative<nodes::NodeSummary>(check.record->body)) check.state = NodePageState::Read;
    return check;
}

// Turns a stored section into one the node can show. Nothing stored, or a number above 2, gives
// the default: 2 for a Method, 0 for other classes. A stored 2 on a node that is not a Method
// becomes 0, and a stored 1 is kept for every class.
std::uint8_t node_section(std::optional<std::uint8_t> stored, nodes::EngineClass node_class) {
    const bool method = node_class == nodes::EngineClass::Method;
    if (!stored || *stored > call_section) return method ? call_section : attributes_section;
    if (*stored == call_section && !method) return attributes_section;
    return *stored;
}

void node_page(Ui& ui, const NodePageContext& context, const state::ViewKey& view, std::string_view conn_id,
               std::string_view node_text) {
    const NodePageCheck check = check_node_page(*context.snapshot, conn_id, node_text);
    if (check.state == NodePageState::Nothing) return;
    NodePageMemory& memory = ui.ctx().memory().get_or_insert(memory_id(view), NodePageMemory{});
    // The request has been answered once a record exists. Clearing the flag lets the page ask
    // again should the record disappear later.
    if (check.record) memory.read_asked = false;
    if (check.state != NodePageState::Read) return without_sections(ui, check, conn_id, node_text, memory, *context.queue);
    sections(ui, context, *check.conn, std::get<nodes::NodeSummary>(check.record->body), node_text, memory);
}

void node_panes(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const NodePanes& in, operations::OperationState& ops,
                NodeViewState& state, const call::CallPanel& call_panel) {
    // The inspector part carries the connection and node for all three panes, not just for the
    // attributes.
    const NodeInspector& node = in.inspector;
    switch (state.pane) {
    case references_pane_shown:
        references_pane(ui, queue, *node.conn, *in.references, node.node->node_id, node.notation, state);
        return;
    case method_pane_shown:
        call::method_owner_pane(ui, {in.snapshot, node.conn->id, &node.node->node_id, node.node->name, in.references},
                          call_panel);
        return;
    default: node_inspector(ui, queue, node, ops, state); return;
    }
}

}  // namespace opc_ui::node_page
