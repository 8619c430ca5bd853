/*
 * Builds the menu as plain data first and draws it afterwards. menu_entries decides from the row's
 * flags, the connection's guard and the watch path which entries exist; show_menu_entries draws
 * them and moves the action of a chosen one into the caller's vector. Nothing is carried out here:
 * the actions hold ids and texts for whoever empties that vector.
 */
#include <opc_ui/subscriptions/menu.hpp>

#include <opc_ui/live/text.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::subscriptions {

namespace icons = tessel_ui::icons;

std::string menu_caption(const items::SubscriptionRow& sub) {
    return fmt::format("subscription {} \u00b7 {}", sub.sub_id.value, proto::subscription_title(sub));
}

std::vector<MenuEntry> menu_entries(const live::ConnSnapshot& conn, const items::SubscriptionRow& sub, const state::ViewKey& view,
                                    const std::optional<std::string>& watch_path) {
    const std::string& id = conn.id;
    const bool events = sub.is_events != 0;
    std::vector<MenuEntry> out;
    if (events) {
        out.push_back({icons::bell, "Alarms & events", action::OpenView{view}});
    } else {
        out.push_back({icons::panels_top_bottom, "Items", action::OpenSubscription{sub.sub_id, "items", id}});
        out.push_back({icons::line_chart, "Chart", action::OpenSubscription{sub.sub_id, "chart", id}});
        out.push_back({icons::activity, "Publishing", action::OpenSubscription{sub.sub_id, "publishing", id}});
        out.push_back({icons::arrow_left_right, "Trace", action::OpenSubscription{sub.sub_id, "trace", id}});
    }
    // The alarm subscription is the session's own: it takes no items, has no form to edit and is
    // none of the user's subscriptions a watch list is made of.
    if (!events && sub.live != 0) {
        std::vector<MenuEntry> changes;
        // A read-only connection loses this one entry; the two below are added regardless, so
        // `changes` has at least two entries.
        if (conn.guard != live::Guard::ReadOnly)
            changes.push_back({icons::plus, "Add items\u2026", action::OpenAddItemsDialog{sub.sub_id, id}});
        changes.push_back({icons::sliders_horizontal, "Modify subscription\u2026", action::OpenEditSubscriptionDialog{sub.sub_id, id}});
        changes.push_back({icons::save, "Save as watch list\u2026", action::SaveSubscriptionAsWatchList{sub.sub_id, id}});
        // The separator belongs to whichever change comes first: "Add items…" normally, "Modify
        // subscription…" on a read-only connection. front() is valid because of the two
        // unconditional entries.
        changes.front().separated = true;
        for (auto& e : changes) out.push_back(std::move(e));
    }
    // Depends on the path alone, so a subscription that is no longer live still offers its file.
    if (watch_path)
        out.push_back({icons::file_json, fmt::format("Open {}", live::path_file_name(*watch_path)),
                       action::OpenView{state::ViewKey{state::ViewKey::Watch{*watch_path}}}});
    out.push_back({icons::copy, "Copy name", action::CopyText{"Subscription name", proto::subscription_title(sub)}, true});
    // The same condition as for the changes above. The two trailing flags ask for a separator and
    // the danger look.
    if (!events && sub.live != 0)
        out.push_back({icons::trash_2, "Delete subscription", action::AskDeleteSubscription{sub.sub_id, id}, true, true});
    return out;
}

// Takes the entries by value so that a chosen action can be moved out instead of copied.
void show_menu_entries(tessel_ui::Ui& ui, std::vector<MenuEntry> entries, std::vector<action::UiAction>& chosen) {
    for (MenuEntry& entry : entries) {
        if (entry.separated) tessel_ui::widgets::separator(ui);
        const auto row = tessel_ui::widgets::menu_item(ui, entry.icon, entry.label, std::nullopt, entry.danger, true, 2);
        if (tessel_ui::popup::chosen(row)) chosen.push_back(std::move(entry.action));
    }
}

void subscription_menu(tessel_ui::Ui& ui, const MenuContext& context) {
    tessel_ui::widgets::caption(ui, menu_caption(context.sub));
    show_menu_entries(ui, menu_entries(context.conn, context.sub, context.view, context.watch_path), context.chosen);
}

}  // namespace opc_ui::subscriptions
