/*
 * Builds the explorer's lines under one connection as plain data. Each row carries its click
 * action and badges, and a row that opens a view also carries that view for selection. rows()
 * first decides whether the whole connection is shown, then appends the fixed rows that the
 * connection's state allows, and last the subscriptions in snapshot order.
 */
#include <opc_ui/address_space/explorer_rows.hpp>

#include <opc_ui/live/text.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <opc_core/value.hpp>

namespace opc_ui::address_space {

namespace {

namespace icons = tessel_ui::icons;
using Part = tessel_ui::chrome::tree::PartKind;

constexpr std::uint32_t tagged_ids = 255;

Row view_row(std::string_view icon, std::string label, state::ViewKey view, std::vector<Badge> badges = {}) {
    // The action copies the view before the last step moves it into the row, so the click opens
    // the very view that marks the row as selected.
    Row row(icon, std::move(label), action::OpenView{view});
    row.badges = std::move(badges);
    row.view = std::move(view);
    return row;
}

Row subscription_row(const live::ConnSnapshot& conn, const items::SubscriptionRow& sub, std::size_t index,
                     tessel_ui::Colour warn) {
    const bool events = sub.is_events != 0;
    // Every event subscription of a connection opens the same alarms page, while a data
    // subscription opens its own items page by id.
    const state::ViewKey view = events ? state::ViewKey(state::ViewKey::Alarms{conn.id}) : state::ViewKey(state::ViewKey::Items{conn.id, sub.sub_id});
    Row row = view_row(events ? icons::bell : icons::list, proto::subscription_title(sub), view);
    if (events) {
        row.badges.push_back({Part::Muted, "events", {}});
    } else {
        // One item whose status is not good is enough for the glyph; a subscription without items
        // shows none.
        const bool troubled = std::any_of(sub.items.begin(), sub.items.end(), [](const items::SnapshotItem& item) {
            return !opc_core::is_good(item->status);
        });
        if (troubled) row.badges.push_back({Part::Glyph, std::string(icons::alert_triangle), warn});
        // The star marks an interval that differs from the requested one, such as 250 revised from
        // 100.
        row.badges.push_back({Part::MutedMono, views::format_ms(sub.revised_ms) + (sub.revised_ms != sub.requested_ms ? "*" : ""), {}});
    }
    // Id 255 still gets a tag; 256 gets none.
    if (sub.sub_id.value <= tagged_ids) row.tag = std::to_string(sub.sub_id.value);
    row.subscription = index;
    return row;
}

}  // namespace

std::vector<Row> rows(const live::ConnSnapshot& conn, std::string_view query, tessel_ui::Colour warn) {
    // When the name matches, the subscriptions below are not filtered either.
    const bool whole = query.empty() || hvx_core::unicode::folded_contains(conn.name, query);
    std::vector<Row> out;
    if (whole) {
        const std::string& id = conn.id;
        if (conn.is_bench) out.push_back(view_row(icons::flask_conical, "Simulator", state::ViewKey::Simulator{id}, {{Part::Muted, "serving", {}}}));
        Row address(icons::list_tree, "Address space", action::BrowseConnection{id});
        if (conn.namespaces) address.badges.push_back({Part::Muted, fmt::format("{} ns", conn.namespaces->size()), {}});
        address.address_space = true;
        out.push_back(std::move(address));
        std::vector<Badge> state;
        if (!conn.state_text.empty()) state.push_back({Part::Muted, conn.state_text, {}});
        out.push_back(view_row(icons::server, "Server", state::ViewKey::Server{id}, std::move(state)));
        out.push_back(view_row(icons::arrow_left_right, "Trace", state::ViewKey::Trace{id}));
        const auto& subs = conn.subscriptions;
        const auto is_events = [](const items::SubscriptionRow& s) { return s.is_events != 0; };
        // One event subscription is enough for the row; the badge is added only when conditions
        // are unacknowledged.
        if (std::any_of(subs.begin(), subs.end(), is_events)) {
            std::vector<Badge> unacked;
            if (conn.unacked_conditions != 0) unacked.push_back({Part::WarnText, fmt::format("{} unacked", conn.unacked_conditions), {}});
            out.push_back(view_row(icons::bell, "Alarms & events", state::ViewKey::Alarms{id}, std::move(unacked)));
        }
        // The engine keeps history readable exactly while the session is up.
        if (conn.is_connected) out.push_back(view_row(icons::rotate_ccw_clock, "History", state::ViewKey::History{id}));
        // all_of is true for an empty list, so the shortcuts show for a connected session with no
        // subscriptions or only event ones, and go with the first data subscription.
        if (conn.is_connected && std::all_of(subs.begin(), subs.end(), is_events)) {
            out.emplace_back(icons::plus, "New subscription\u2026", action::OpenNewSubscriptionDialog{id, {}});
            out.emplace_back(icons::folder_open, "Open watch list\u2026", action::OpenWatchListFile{});
        }
    }
    // The index passed on is the place in conn.subscriptions, not among the rows that pass the
    // filter, so skipped subscriptions do not shift it.
    for (std::size_t i = 0; i < conn.subscriptions.size(); ++i) {
        const items::SubscriptionRow& sub = conn.subscriptions[i];
        if (!whole && !hvx_core::unicode::folded_contains(proto::subscription_title(sub), query)) continue;
        out.push_back(subscription_row(conn, sub, i, warn));
    }
    return out;
}

std::string site_key(std::string_view site_name) {
    std::string key = live::slug(site_name);
    return key.empty() ? std::string("site") : key;
}

std::vector<ConnectedChoice> connected_choices(std::span<const live::ConnSnapshot> rows) {
    std::vector<ConnectedChoice> choices;
    for (const live::ConnSnapshot& row : rows)
        if (row.state_tone == live::StateTone::Connected) choices.push_back({row.id, row.name, row.namespaces});
    return choices;
}

}  // namespace opc_ui::address_space
