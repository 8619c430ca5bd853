/*
 * Draws one topic's state from top to bottom in a single pass, reading clicks as it goes.
 * `topic_detail` looks up the Sparkplug node and device once and hands them on to the dead-device
 * banner and the sections, while `fact_rows` supplies the facts as plain data that `fact_row`
 * turns into widgets. Click flags are set inside layout callbacks and read after the layout call
 * returns, so those callbacks have to run before it does.
 */
#include <mqtt_ui/topics/detail.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/topics/chart_section.hpp>
#include <mqtt_ui/views/notice_banner.hpp>
#include <mqtt_ui/topics/payload_view.hpp>
#include <mqtt_ui/topics/publish_section.hpp>
#include <mqtt_ui/sparkplug/pieces.hpp>
#include <mqtt_ui/topics/facts.hpp>
#include <mqtt_ui/topics/page.hpp>

#include <tessel_ui/widgets/button.hpp>

namespace mqtt_ui::topics {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;


// The strip is placed by hand, 12 in from either side and from 2 to 30 below the cursor. The
// explicit advance of 34 then moves the column past it and leaves 4 beneath; without it the next
// piece would have no room reserved for the pill.
void packets_pill(Ui& ui, const views::PageContext& page, const mqtt_engine::TopicEntry& topic) {
    bool open = false;
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y + 2}, {ui.max_rect().max.x - 12, ui.cursor().y + 30}}, [&](Ui& strip) {
        strip.horizontal([&](Ui& row) { open = widgets::button(row, views::badge("\uE24A", "Packets on this topic")).clicked_or_activated(); });
    });
    ui.advance({ui.max_rect().width(), 34});
    if (open) page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::PacketUnfiltered, 0, topic.topic}, page.profile.id, plugin::WorkspaceTab::Packets});
}

// With no message held, an empty payload is passed instead, which leaves the metrics part out of
// the text but still gives the warning.
void retained_command_banner(Ui& ui, const views::PageContext& page, const mqtt_engine::TopicEntry& topic) {
    const auto& c = ui.colours();
    static const mqtt_core::Bytes none;
    const std::string message = retained_command_message(topic.topic, topic.last ? topic.last->payload : none);
    bool clear = false;
    std::function<void(Ui&)> action;
    // On a read-only profile `action` stays an empty function, so `clear` cannot become true and
    // no command is queued.
    if (page.profile.safety != store::Safety::ReadOnly)
        action = [&](Ui& row) {
            widgets::ButtonSpec spec = views::badge("\uE28F", "Clear retained\u2026");
            spec.kind = widgets::ButtonKind::Danger;
            clear = widgets::button(row, spec).clicked_or_activated();
        };
    // `action` writes to the local `clear` by reference, so the flag is looked at only after the
    // banner has been drawn.
    views::banner(ui, {views::BannerKind::Error, c.bad, "Retained command.", message}, action);
    // A zero-length retained message on the topic clears what the broker kept.
    if (clear)
        page.actions.push_back(plugin::action::PrepareCommand{.conn = page.profile.id, .topic = topic.topic, .payload = std::nullopt,
                                                             .qos = std::uint8_t(1), .retain = true, .clear = true});
}

// Value and comment share one text job, so the comment runs on directly after the value; the
// spacing between them has to come from the comment's own text.
void fact_row(Ui& ui, const views::PageContext& page, const FactRow& row) {
    const auto& c = ui.colours();
    const tessel_ui::Colour main = row.style == FactRow::Style::Link ? c.link : row.style == FactRow::Style::Muted ? c.text_muted : c.text;
    TextJob job = TextJob::simple(row.value, FontId::monospace(12), main);
    if (!row.comment.empty()) job.append(row.comment, 0, tessel_ui::TextFormat::simple(FontId::monospace(12), c.text_muted));
    const tessel_ui::Response r = views::field_row(ui, row.caption, std::move(job), views::field_caption_width);
    // Rows of the other styles stop here and get no click area.
    if (row.style != FactRow::Style::Link) return;
    // The whole row takes the click. The row's value is part of the id, so that several
    // subscription rows in one pane are told apart.
    const tessel_ui::Response click = ui.interact(r.rect, "subscription " + row.value, tessel_ui::Sense::Click);
    // A subscription that has no identifier is still drawn as a link, but a click on it queues
    // nothing.
    if (click.clicked_or_activated() && row.subscription)
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::Subscription, *row.subscription, {}}, page.profile.id, plugin::WorkspaceTab::Subs});
}

}  // namespace

// `state` keeps the chart's metric choice and the publish form by topic, for the sections below.
void topic_detail(Ui& ui, const views::PageContext& page, views::TopicsViewState& state, const mqtt_engine::ConnState& session,
                  const mqtt_engine::TopicEntry& topic, std::span<const topic_maps::TopicMap> maps) {
    const auto& c = ui.colours();
    sparkplug::topic_line(ui, topic.topic);
    packets_pill(ui, page, topic);

    // The node and device are plain pointers, null when the session does not know them, and are
    // used for this pass only.
    const SparkplugLookup found = sparkplug_lookup(session, topic.topic);
    if (topic.retained_command) retained_command_banner(ui, page, topic);
    if (found.device && !found.device->born) {
        const BannerTexts texts = dead_device_texts(*found.device, page.now_ms);
        views::banner(ui, {views::BannerKind::Warning, c.warn, texts.title, texts.message});
    }
    // The sections below dereference `topic.last`, so this return has to stay ahead of them. The
    // banners come before it and therefore show even for a topic without a message.
    if (!topic.last) {
        views::icon_note(ui, "\uE0F9", TextJob::simple("Nothing received yet.", FontId::proportional(12), c.text_secondary), false);
        return;
    }
    for (const FactRow& row : fact_rows(session, topic, page.now_ms)) fact_row(ui, page, row);

    payload_section(ui, {topic.topic, *topic.last, page.notation, found.node, maps, page.actions, &state.payload_facts});
    chart_section(ui, {topic, found.device, maps, page.now_ms, state.chart_metrics});
    publish_section(ui, {page.profile, topic, found.node, state.publish_forms, page.actions, &state.publish_hints});
}

}  // namespace mqtt_ui::topics
