#include <mqtt_ui/plugin/tab_views.hpp>

#include <algorithm>

namespace mqtt_ui::plugin {
namespace {

views::TabViewState fresh_state(WorkspaceTab tab) {
    if (tab == WorkspaceTab::Subs) return views::SubsViewState{};
    if (tab == WorkspaceTab::Topics) return views::TopicsViewState{};
    if (tab == WorkspaceTab::Sparkplug) return views::SparkplugViewState{};
    return views::NoViewState{};
}

// A focus handed over by a command or another page, taken when its tab next draws: the
// subscriptions page selects the subscription of that number (of that filter for one without a
// number), the topics page the topic (search cleared, "$SYS/" topics under their own chip), the
// Sparkplug page the edge node or device.
void apply_focus(views::TabViewState& state, const TabFocus& focus) {
    if (auto* subs = std::get_if<views::SubsViewState>(&state); subs && focus.kind == FocusKind::Subscription) {
        if (focus.text.empty()) {
            subs->selected_id = std::uint32_t(focus.number);
        } else {
            subs->selected_id.reset();
            subs->selected_filter = focus.text;
        }
    }
    if (auto* topics = std::get_if<views::TopicsViewState>(&state); topics && focus.kind == FocusKind::Topic) {
        topics->selected = focus.text;
        topics->search.clear();
        topics->kind = focus.text.starts_with("$SYS/") ? 4 : 0;
    }
    if (auto* sparkplug = std::get_if<views::SparkplugViewState>(&state); sparkplug && focus.kind == FocusKind::EdgeNode)
        sparkplug->selected = focus.text;
}

}  // namespace

views::TabViewState& TabViews::state_to_draw(const std::string& conn, WorkspaceTab tab) {
    auto found = pages_.find({conn, tab});
    if (found == pages_.end()) found = pages_.emplace(std::pair{conn, tab}, fresh_state(tab)).first;
    if (const auto focus = take_focus(conn, tab)) apply_focus(found->second, *focus);
    return found->second;
}

const views::TabViewState* TabViews::find(std::string_view conn, WorkspaceTab tab) const {
    const auto found = pages_.find(std::pair(std::string(conn), tab));
    return found == pages_.end() ? nullptr : &found->second;
}

std::optional<std::string> TabViews::selected_topic(std::string_view conn) const {
    const auto* topics = std::get_if<views::TopicsViewState>(find(conn, WorkspaceTab::Topics));
    return topics ? topics->selected : std::nullopt;
}

void TabViews::hand_focus(const std::string& conn, WorkspaceTab tab, TabFocus focus) {
    if (!takes_focus(tab, focus.kind)) return;
    if (tab != WorkspaceTab::Packets) {
        focus_.insert_or_assign(std::pair(conn, tab), std::move(focus));
        return;
    }
    packets::PacketsViewState& state = packets_[conn].state;
    state.selected = focus.number;
    // A packet newer than the pause point would stay hidden, and the view would select another.
    if (focus.number != 0) state.paused_at.reset();
    state.topic_filter = focus.text.empty() ? std::nullopt : std::optional(focus.text);
    state.topic_prefix = focus.kind == FocusKind::PacketsUnder;
    if (focus.kind != FocusKind::Packet) {
        state.kind_filter = packets::PacketClass::All;
        state.problems_only = false;
    }
}

std::optional<TabFocus> TabViews::take_focus(std::string_view conn, WorkspaceTab tab) {
    const auto found = focus_.find(std::pair(std::string(conn), tab));
    if (found == focus_.end()) return std::nullopt;
    TabFocus focus = std::move(found->second);
    focus_.erase(found);
    return focus;
}

const packets::PacketsViewState* TabViews::packets_state(std::string_view conn) const {
    const auto found = packets_.find(conn);
    return found == packets_.end() ? nullptr : &found->second.state;
}

void TabViews::packets_closed(std::string_view conn) {
    if (const auto found = packets_.find(conn); found != packets_.end()) packets_.erase(found);
}

void TabViews::forget(std::string_view conn) {
    packets_closed(conn);
    std::erase_if(pages_, [&](const auto& entry) { return entry.first.first == conn; });
    std::erase_if(focus_, [&](const auto& entry) { return entry.first.first == conn; });
}

}  // namespace mqtt_ui::plugin
