// The actions on subscriptions and the publishing pause: the subscription dialog for a new or an
// existing subscription, creating, re-timing and deleting one, and opening its page. The actions
// on its monitored items are in item_actions.cpp; alarm actions go on to
// `alarm_action`. A missing connection or subscription row is silent: the page that queued the
// action is out of date, and the next snapshot draws it again.
#include <opc_ui/subscriptions/flow.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui/subscriptions/ops.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::subscriptions {

namespace {

namespace icons = tessel_ui::icons;
using opc_engine::engine::shared::ConnState;

inline constexpr std::uint32_t default_publishing_ms = 500;

const live::ConnSnapshot* connected_row(const live::Snapshot& snapshot, const std::string* id) {
    const live::ConnSnapshot* row = id ? snapshot.connection(*id) : nullptr;
    return row && row->state_tone == live::StateTone::Connected ? row : nullptr;
}

// The named connection when connected, else that of the page shown, else the first connected row.
const live::ConnSnapshot* subscribe_on(const live::Snapshot& snapshot, const state::ViewsState& views,
                                       const std::optional<std::string>& named) {
    if (const auto* row = connected_row(snapshot, named ? &*named : nullptr)) return row;
    const state::ViewKey* shown = state::active_key(views);
    if (const auto* row = connected_row(snapshot, shown ? shown->connection() : nullptr)) return row;
    const auto first = std::find_if(snapshot.connections.begin(), snapshot.connections.end(),
                                    [](const live::ConnSnapshot& r) { return r.state_tone == live::StateTone::Connected; });
    return first == snapshot.connections.end() ? nullptr : &*first;
}

std::uint32_t publishing_ms_of(const store::Store& store, std::string_view id) {
    if (id == simulator::bench_connection_id) return default_publishing_ms;
    const auto saved = std::find_if(store.profiles.begin(), store.profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return saved == store.profiles.end() ? default_publishing_ms : saved->advanced.publishing_ms;
}

// The row's name of the subscription, else "Subscription {id}".
std::string subscription_title(const live::Snapshot& snapshot, std::string_view id, opc_engine::SubId sub) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    const items::SubscriptionRow* listed = row ? live::subscription(*row, sub) : nullptr;
    return listed ? listed->name : fmt::format("Subscription {}", sub.value);
}

}  // namespace

void Flow::act(action::UiAction& action) {
    const live::Snapshot& snapshot = parts_.snapshot.snapshot;
    std::visit(
        hvx_core::overloaded{
            [&](action::OpenNewSubscriptionDialog& a) {
                const live::ConnSnapshot* row = subscribe_on(snapshot, parts_.views, a.conn);
                if (!row) {
                    action::toast(parts_.app_requests, "No session to subscribe on", "Connect to an OPC UA server first.",
                                  icons::plug_zap_2);
                    return;
                }
                auto form = subscriptions::subscription_form(subscriptions::FormMode::New, opc_engine::SubId{}, row->id,
                                                    row->name.empty() ? row->id : row->name,
                                                    subscriptions::next_subscription_name(subscriptions::subscription_names(*row, parts_.live)),
                                                    publishing_ms_of(parts_.live.store, row->id), -1);
                for (auto& node : a.nodes)
                    form.items.push_back({opc_engine::ItemHandle{}, std::move(node), std::nullopt, -1,
                                          subscriptions::item_queue_size});
                parts_.dialog = std::move(form);
            },
            [&](action::CreateSubscription& a) {
                const auto refuse = [&](std::string why) {
                    action::toast(parts_.app_requests, "Cannot create the subscription", std::move(why), icons::x_circle);
                };
                if (!parts_.live.engine) return refuse("The engine is not running.");
                if (!parts_.live.entry(a.conn) || parts_.engine_state(a.conn) != ConnState::Connected)
                    return refuse("That server is not connected.");
                const auto sub = subscriptions::create_subscription(parts_.live, a.conn, a.name, a.nodes, a.publishing_ms, a.sampling_ms);
                if (!sub) return refuse("That server is not connected.");
                live::refresh_snapshot(parts_.live, parts_.snapshot);
                action::toast(parts_.app_requests, fmt::format("{} created", a.name),
                              fmt::format("CreateSubscription · {} requested", views::format_ms(a.publishing_ms)),
                              icons::plus);
                open_page(state::ViewKey::Items{a.conn, *sub});
            },
            [&](action::OpenEditSubscriptionDialog& a) {
                const live::ConnSnapshot* row = snapshot.connection(a.conn);
                const auto listed = row ? subscriptions::listed_subscription(*row, a.sub) : std::nullopt;
                if (!listed) return;
                const live::LiveEntry* entry = parts_.live.entry(a.conn);
                const live::CreatedSubscription* record = entry ? subscriptions::created_subscription(*entry, a.sub) : nullptr;
                parts_.dialog = subscriptions::subscription_form(subscriptions::FormMode::Edit, a.sub, a.conn, row->name, listed->name,
                                                  listed->requested_ms, record ? record->sampling_ms : -1);
            },
            [&](action::UpdateSubscription& a) {
                if (live::LiveEntry* entry = parts_.live.entry(a.conn)) {
                    const auto record = std::find_if(entry->subscriptions.begin(), entry->subscriptions.end(),
                                                     [&](const live::CreatedSubscription& s) { return s.sub == a.sub; });
                    if (record != entry->subscriptions.end()) {
                        record->name = a.name;
                        record->sampling_ms = a.sampling_ms;
                        // The explorer, the tab and the menus show the display name before the record's.
                        parts_.live.subscription_names.insert_or_assign({entry->id, a.sub}, a.name);
                        ++parts_.live.ui_revision;
                    }
                }
                subscriptions::set_publishing_interval(parts_.live, state_, parts_.notices, a.conn, a.sub, a.publishing_ms);
            },
            [&](action::SetPublishingInterval& a) {
                subscriptions::set_publishing_interval(parts_.live, state_, parts_.notices, a.conn, a.sub, a.publishing_ms);
            },
            [&](action::AskDeleteSubscription& a) {
                const std::string name = subscription_title(snapshot, a.conn, a.sub);
                parts_.dialog = plugin::Confirmation{
                    fmt::format("Delete {}?", name),
                    fmt::format("DeleteSubscriptions removes {} and its monitored items from the server. A watch "
                                "list file it was saved to stays.",
                                name),
                    "Delete subscription", action::DeleteSubscription{a.sub, a.conn}};
            },
            [&](action::DeleteSubscription& a) {
                const std::string name = subscription_title(snapshot, a.conn, a.sub);
                if (!parts_.live.entry(a.conn) || !parts_.live.engine) return;
                if (!subscriptions::delete_subscription(parts_.live, a.conn, a.sub)) return;
                subscriptions::forget_subscription(parts_.live, a.conn, a.sub);
                ++parts_.live.ui_revision;
                // The page shown may now be past the end; the next frame's view-list upkeep sets it.
                const state::ViewKey page = state::ViewKey::Items{a.conn, a.sub};
                std::erase(parts_.views.views, page);
                action::toast(parts_.app_requests, fmt::format("{} deleted", name),
                              fmt::format("DeleteSubscriptions · subscription {}", a.sub.value), icons::trash_2);
            },
            [&](action::OpenSubscription& a) {
                state::ViewKey::Items key{a.conn, a.sub};
                items::set_items_pane(parts_.items, key, a.page);
                open_page(std::move(key));
            },
            [&](action::TogglePublishing&) {
                const bool was_live = std::exchange(state_.pause.live, !state_.pause.live);
                if (was_live)
                    action::toast(parts_.app_requests, "Publishing paused",
                                  "SetPublishingMode false · items keep sampling on the server", icons::pause);
                else
                    action::toast(parts_.app_requests, "Publishing resumed", "SetPublishingMode true", icons::play);
            },
            [&](action::AlarmAction& a) { alarm_action(a); },
            [&](auto&) { item_action(action); },
        },
        action);
}

// Opening a page also reveals its connection, as every opening of a page does.
void Flow::open_page(state::ViewKey::Items key) {
    action::UiAction open = action::OpenView{state::ViewKey(std::move(key))};
    parts_.open_view(open);
}

}  // namespace opc_ui::subscriptions
