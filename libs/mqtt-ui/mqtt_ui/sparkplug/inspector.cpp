/*
 * Draws the inspector frame for the selected sender and turns clicks inside it into page actions.
 * The texts are built first, because the data topic is both shown in the frame and used by the
 * detail to find the latest DATA message. The detail only records what was asked for in a
 * DetailRequests, which is read once the frame is drawn.
 */
#include <mqtt_ui/sparkplug/inspector.hpp>

#include <mqtt_ui/sparkplug/node_detail.hpp>
#include <mqtt_ui/sparkplug/sequence_table.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>

#include <tessel_ui/widgets/inspector.hpp>

#include <fmt/format.h>

namespace mqtt_ui::sparkplug {

InspectorTexts inspector_texts(const Sender& s) {
    const mqtt_engine::EdgeNodeState& node = s.node;
    InspectorTexts out;
    out.title = s.device ? s.device->device_id : node.edge_node_id;
    out.subtitle = s.device ? fmt::format("device of {}", node.edge_node_id) : std::string("edge node");
    out.data_topic = s.device ? fmt::format("spBv1.0/{}/DDATA/{}/{}", node.group_id, node.edge_node_id, s.device->device_id)
                              : fmt::format("spBv1.0/{}/NDATA/{}", node.group_id, node.edge_node_id);
    // For a node this counts its own metrics; those of its devices are not added.
    out.metric_count = fmt::format("{} metrics", sender_metrics(s).size());
    return out;
}

void inspector(tessel_ui::Ui& pane, tessel_ui::Id panel_id, const views::PageContext& page, std::span<const proto::GatewayFinding> findings,
               const Sender& s) {
    const InspectorTexts texts = inspector_texts(s);
    // Without a device id the packet log is searched for the node's own birth, with one for that
    // device's.
    const std::optional<std::string_view> device = s.device ? std::optional<std::string_view>(s.device->device_id) : std::nullopt;
    // The inputs hold views and pointers into `texts`, the session and the tracker, so they are
    // good for this call and must not be kept.
    const DetailInputs in{texts.data_topic,
                          page.profile.safety == store::Safety::ReadOnly,
                          s,
                          page.now_ms,
                          page.session ? latest_birth_packet(page.session->packets, s.node.group_id, s.node.edge_node_id, device) : nullptr,
                          page.session,
                          findings};
    DetailRequests requests;
    tessel_ui::widgets::inspector::frame(pane, panel_id, {texts.title, texts.subtitle, texts.data_topic}, [&](tessel_ui::Ui& body) {
        namespace_caption(body, texts.metric_count);
        detail_body(body, in, requests);
    });
    // The group goes with the node id: two groups may each have a node of that name.
    if (requests.rebirth) page.actions.push_back(plugin::action::Rebirth{page.profile.id, s.node.edge_node_id, s.node.group_id});
    // The optional is tested, not the number in it, so packet number 0 would still be opened.
    if (requests.open_packet)
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::PacketUnfiltered, *requests.open_packet, {}}, page.profile.id, plugin::WorkspaceTab::Packets});
}

}  // namespace mqtt_ui::sparkplug
