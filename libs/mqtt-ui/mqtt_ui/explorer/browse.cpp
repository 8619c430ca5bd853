#include <mqtt_ui/explorer/browse.hpp>

#include <mqtt_ui/explorer/leaf.hpp>
#include <mqtt_ui/explorer/tree.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/chrome/tree.hpp>
#include <tessel_ui/clipboard.hpp>
#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>


#include <algorithm>
#include <cmath>

namespace mqtt_ui::explorer {
namespace {

namespace tree = tessel_ui::chrome::tree;
namespace icons = tessel_ui::icons;
using tessel_ui::Ui;

constexpr std::string_view browse_caption = "Only what this session's subscriptions brought in. Pinned: retained on the broker.";

struct RowInputs {
    std::string_view conn;
    const mqtt_engine::ConnState& session;
    const std::optional<std::string>& selected;
    bool read_only = false;
    explorer::BrowseState& state;
    std::vector<plugin::MqttAction>& actions;
    topics::PayloadFactsByTopic& previews;  // the drawn rows' payloads, read once per message
};

bool is_sparkplug_message(std::string_view topic) {
    const auto parsed = mqtt_core::sparkplug::SparkplugTopic::parse(topic);
    return parsed && parsed->as_message();
}

void topic_menu(Ui& menu, const RowInputs& in, std::string_view level, const std::string& topic, bool retained) {
    tessel_ui::widgets::caption(menu, level);
    for (const explorer::MenuEntry& e : explorer::topic_menu(topic, in.read_only, retained)) {
        if (e.separator_before) tessel_ui::widgets::separator(menu);
        if (!tessel_ui::popup::chosen(tessel_ui::widgets::menu_item(menu, e.icon, e.label, std::nullopt, e.danger, true, 2))) continue;
        if (e.action == explorer::MenuAction::CopyTopic) tessel_ui::copy_text(topic);
        else if (auto queued = explorer::menu_action(e.action, in.conn, topic)) in.actions.push_back(std::move(*queued));
    }
}

void draw_row(Ui& ui, const RowInputs& in, const explorer::TopicTree& t, const explorer::TopicTree::Row& r) {
    const auto& c = ui.colours();
    const auto& n = t.node(r.node);
    const std::string path = t.path(r.node);
    const bool leaf = !t.has_children(r.node);
    const bool sparkplug = leaf && is_sparkplug_message(path);
    const auto found = n.topic ? in.session.topics.find(path) : in.session.topics.end();
    const mqtt_engine::TopicEntry* entry = found != in.session.topics.end() ? &found->second : nullptr;

    std::vector<tree::TreePart> parts;
    std::string count;
    explorer::LeafBadges badges;
    if (!leaf) {
        count = std::to_string(n.count);
        parts.push_back({tree::PartKind::Muted, {}, count, {}});
    } else {
        const topics::PayloadFacts* facts =
            !sparkplug && entry && entry->last ? &in.previews.facts(path, *entry->last) : nullptr;
        badges = explorer::leaf_badges(path, entry, in.session.sparkplug, facts);
        if (badges.pin != explorer::Pin::None) parts.push_back({tree::PartKind::Glyph, badges.pin == explorer::Pin::Error ? c.bad : c.text_muted, icons::pin, {}});
        if (!badges.preview.text.empty()) {
            switch (badges.preview.kind) {
            case explorer::PreviewKind::DeadDevice: parts.push_back({tree::PartKind::WarnGlyph, {}, icons::skull, badges.preview.text}); break;
            case explorer::PreviewKind::RetainedCommand: parts.push_back({tree::PartKind::BadGlyph, {}, icons::pin, badges.preview.text}); break;
            case explorer::PreviewKind::Plain: parts.push_back({tree::PartKind::MutedMono, {}, badges.preview.text, {}}); break;
            }
        }
        parts.push_back({tree::PartKind::MutedMono, {}, badges.messages, {}});
    }
    const std::string key = explorer::node_key(in.conn, path);
    const std::string id = "browse:" + key;
    tree::TreeRow row;
    if (!leaf) row.icon = r.open ? icons::folder_open : icons::folder;
    else row.icon = sparkplug ? icons::radio : icons::rss;
    row.label = t.level(r.node);
    row.parts = parts;
    row.depth = r.depth;
    row.selected = in.selected && *in.selected == path;
    row.expander = leaf ? tree::Expander::Leaf : r.open ? tree::Expander::Expanded : tree::Expander::Collapsed;
    row.id = id;
    const auto response = tree::show(ui, row);
    if (response.row.clicked_or_activated()) {
        if (!leaf) in.state.toggle(key, r.open);
        else if (auto open = explorer::menu_action(explorer::MenuAction::OpenTopic, in.conn, path)) in.actions.push_back(std::move(*open));
    }
    if (n.topic) {
        const bool retained = entry && entry->retained;
        tessel_ui::popup::context_menu(ui, response.row, tessel_ui::popup::frame(c), [&](Ui& menu) {
            topic_menu(menu, in, t.level(r.node), path, retained);
        });
    }
}

// Only the rows in view are asked of the tree and drawn; the space of the others is taken in two
// blocks. The topics of the rows drawn go into `drawn`.
void draw_rows(Ui& ui, const RowInputs& in, explorer::TopicTree& t, std::size_t n, std::vector<std::string>& drawn) {
    const float h = tree::row_height;
    const float top = ui.clip_rect().min.y - ui.cursor().y;
    const float bottom = ui.clip_rect().max.y - ui.cursor().y;
    const std::size_t first = std::min(n, std::size_t(std::max(0.0f, std::floor(top / h))));
    const std::size_t end = std::min(n, std::size_t(std::max(0.0f, std::ceil(bottom / h))) + 1);
    if (first > 0) ui.advance({ui.available_width(), float(first) * h});
    std::vector<explorer::TopicTree::Row> rows;
    if (end > first) t.rows_in(first, end - first, rows);
    for (const explorer::TopicTree::Row& r : rows) {
        if (t.node(r.node).topic) drawn.push_back(t.path(r.node));
        draw_row(ui, in, t, r);
    }
    if (end < n) ui.advance({ui.available_width(), float(n - std::max(first, end)) * h});
}

}  // namespace

void Browse::draw(Ui& ui, const mqtt_engine::shared::State& shared, const BrowseFrame& frame) {
    const mqtt_engine::ConnState* conn = shared.find(frame.conn);
    if (!conn) {
        if (const auto kept = trees_.find(frame.conn); kept != trees_.end()) trees_.erase(kept);
        if (const auto kept = previews_.find(frame.conn); kept != previews_.end()) previews_.erase(kept);
        return;
    }
    tessel_ui::widgets::search_box(ui, state_.filter, "Topic level");
    tessel_ui::widgets::muted_note(ui, browse_caption);
    const std::string needle = explorer::needle_of(state_.filter);
    explorer::TopicTree& t = trees_.try_emplace(std::string(frame.conn)).first->second;
    t.follow(*conn);
    // The rest of the store is read, and the tree before a reread freed, in the next frames.
    if (t.filling() || t.freeing()) ui.ctx().request_repaint();
    const std::size_t rows = t.row_count(state_, frame.conn, needle);
    topics::PayloadFactsByTopic& previews = previews_.try_emplace(std::string(frame.conn)).first->second;
    const RowInputs in{frame.conn, *conn, frame.selected, frame.read_only, state_, frame.actions, previews};
    tessel_ui::widgets::scroll_area(ui, "mq-browse", [&](Ui& body) {
        body.add_space(2);
        draw_rows(body, in, t, rows, frame.drawn);
        if (rows == 0) tree::no_matches(body, hvx_core::unicode::trim(state_.filter));
        body.add_space(12);
    });
    previews.end_frame();
}

}  // namespace mqtt_ui::explorer
