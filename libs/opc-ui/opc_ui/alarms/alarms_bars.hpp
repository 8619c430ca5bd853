// The strips of the alarms view above its tables: the toolbar (the two tabs, the Event filter
// toggle and the ConditionRefresh button), the notice about a refused subscription or a failed
// refresh, the event filter strip, and the count lines over each tab.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/alarm_rows.hpp>
#include <opc_ui/alarms/page.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <vector>

namespace opc_ui::alarms {

struct ToolbarInput {
    std::string_view conn;
    const live::AlarmsSnapshot* alarms = nullptr;
    bool connected = false;
};

void toolbar(tessel_ui::Ui& ui, const ToolbarInput& in, AlarmsViewState& state, std::vector<action::UiAction>& actions);

// The one notice the view shows, if any: the refused subscription before the failed refresh.
struct AlarmsNotice {
    std::uint8_t icon = 0;  // as the icon and label rows count them
    std::string title;
    std::string body;
};
std::optional<AlarmsNotice> alarms_notice(const live::AlarmSubscription& subscription);
void notice(tessel_ui::Ui& ui, const AlarmsNotice& notice);

void filter_strip(tessel_ui::Ui& ui, const live::AlarmSubscription& subscription);

// "ConditionRefresh running" and the like; empty while no refresh was asked.
std::string refresh_status(const live::AlarmSubscription& subscription);
// "2 unacknowledged · 1 active": conditions that do not report a state count in neither.
std::string condition_counts(const live::AlarmsSnapshot& alarms);
// "subscription 7 · EventNotifier on i=2253 (Server) · newest received first", ending in
// " · the last {kept} of {received}" once older events were dropped.
std::string events_caption(const live::AlarmsSnapshot& alarms);

void conditions_header(tessel_ui::Ui& ui, const live::AlarmsSnapshot& alarms);
void events_header(tessel_ui::Ui& ui, const live::AlarmsSnapshot& alarms);

}  // namespace opc_ui::alarms
