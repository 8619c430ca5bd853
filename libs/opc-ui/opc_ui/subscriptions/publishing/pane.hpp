// The Publishing tab of the items workspace: how one subscription publishes right now (the key
// figures, callouts on an ended connection, a revised interval and an overflowing queue, the
// publish timeline of the session, the subscription inspector and the grid of its items). It
// copies what it needs from the engine's state under the read lock and draws from that copy; its
// one action, a new queue size, goes through the action queue.
//
// The cells of its grid: per monitored item its handle, name, requested and revised sampling
// interval and queue size, filter, values of the last minute and overflows, each in the colour
// that says whether the server changed what was asked.
//
// The publish timeline: the last ten seconds of the session's publish loop in lanes, one for the
// PublishRequests sent and one per subscription with its messages (data changes sized by their
// values, keep-alives, status changes, republished messages, overflow in the warning colour).
//
// The subscription inspector beside the publishing grid: what CreateSubscription asked for and
// what the server granted, and how the session's publish loop is doing. Drawn from the frame's
// model alone; it queues nothing.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/granted.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/timeline.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace opc_ui::subscriptions::publishing {

// The harness ids of the grid's area and of the timeline.
inline constexpr std::string_view grid_area_id = "publishing-grid-area";

// The model of `sub` on the connection, when the engine runs, has the connection live and knows
// the subscription; taken on the link's clocks.
std::optional<PublishingModel> pane_model(const live::EngineView& link, const live::ConnSnapshot& conn, opc_engine::SubId sub);

// The focus row: the selected handle's row, else the first that overflowed lately, else the first.
std::optional<std::size_t> focus_row(const PublishingModel& model, std::optional<opc_engine::ItemHandle> selection);

// Draws the tab. `link` is null when the plug-in has no engine link. May queue one
// ModifyItemQueueSize and set the selection to a clicked row's handle.
void show(tessel_ui::Ui& ui, std::vector<action::UiAction>& queue, const live::LiveLink* link, const live::ConnSnapshot& conn,
          const items::SubscriptionRow& sub, std::optional<opc_engine::ItemHandle>& selection);

// The grid's cells.

enum class CellColumn : std::uint8_t {
    Handle = 0,
    Item,
    Sampling,
    SamplingRevised,
    Queue,
    QueueRevised,
    Filter,
    Values,
    Overflow,
};
inline constexpr std::size_t cell_columns = 9;

// The nine columns, with their base widths; "item" takes the spare width.
std::span<const tessel_ui::widgets::GridColumn> grid_columns();

enum class CellTone : std::uint8_t { Text, Muted, Warn };

// A cell's text, and a second part after it (the item's parent name).
struct CellText {
    std::string text;
    CellTone tone = CellTone::Text;
    std::string second;
    CellTone second_tone = CellTone::Muted;
    friend bool operator==(const CellText&, const CellText&) = default;
};

using ItemsByHandle = std::unordered_map<std::uint32_t, const items::ItemRow*>;

struct CellInputs {
    double publishing_ms = 0;  // in effect
    std::optional<std::size_t> focus;
    const ItemsByHandle* items = nullptr;  // never null
};

CellText cell_text(CellColumn column, const PublishingRow& row, std::size_t position, const CellInputs& in);

// Paints one cell of the grid with the monospace 12.5 font.
void paint_cell(const tessel_ui::widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts,
                const tessel_ui::theme::Colours& colours, const PublishingRow& row, const CellInputs& in);

// The publish timeline.

namespace timeline = tessel_ui::widgets::timeline;

// The axis: microseconds on a fixed origin, now at 3,600,000,000, the last 10 s shown.
inline constexpr timeline::Time axis_now = 3'600'000'000;
inline constexpr timeline::Time axis_span = 10'000'000;

// Where an instant lies on the axis; an instant after now lies at now, one older than an hour at 0.
timeline::Time axis_time(Instant at, Instant now);

struct LegendEntry {
    std::string_view label;
    timeline::Marker marker;
};

// data change, keep-alive, overflow, [republished], [status change], PublishRequest.
std::vector<LegendEntry> timeline_legend(bool status_change, bool republished);

// A lane's label: the name whole up to 14 characters, else its first 13 and "…".
std::string lane_label(std::string_view name);

struct MarkShape {
    timeline::MarkKind kind = timeline::MarkKind::Bar;
    float size = 0;
    timeline::MarkStyle style = timeline::MarkStyle::Accent;
};

MarkShape mark_of(const LaneEvent& event);
// "seq 42 · 10 values · 2 overflow · 250 ms", "keep-alive · next seq 43", "republished · …".
std::string event_tooltip(const LaneEvent& event);

// The lanes' marks inside the shown 10 s, as the widget takes them; each event's id names its
// source (lane << 32 | position in the lane, lane 0 being the requests). Marks of one shape and
// style that fall into one of the plot's `columns` pixel columns in a lane are drawn once, a bar
// at the tallest height among them: a busy session has tens of thousands of marks, and those
// add nothing to see.
struct TimelineMarks {
    std::vector<timeline::Event> events;
    bool status_change = false;  // among the lanes' 11 s, for the legend
    bool republished = false;
};
TimelineMarks timeline_marks(const PublishingModel& model, float columns);
// The same into `out`, whose lists keep their room from frame to frame.
void fill_timeline_marks(const PublishingModel& model, float columns, TimelineMarks& out);

// The header row, the legend and the timeline, as wide as the ui.
void publish_timeline(tessel_ui::Ui& ui, const PublishingModel& model, const live::ConnSnapshot& conn,
                      opc_engine::SubId own);

// The subscription inspector.

// One piece of a property's value: kind 0 in the text colour, 1 muted.
struct Segment {
    std::string text;
    std::uint8_t kind = 0;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct PropertyRow {
    std::string_view label;
    std::vector<Segment> value;
};

// The three rows of the CreateSubscription table; the texts are owned by the returned value.
struct GrantedRows {
    std::array<std::string, 6> texts;  // requested and granted, per row
    std::array<tessel_ui::widgets::granted::GrantedRow, 3> rows;
};
void granted_rows(const PublishingModel& model, GrantedRows& out);

// MaxNotificationsPerPublish, Priority and PublishingEnabled.
std::vector<PropertyRow> request_rows(const PublishingModel& model);
// Outstanding Publish, Publish latency, Last message and Republished.
std::vector<PropertyRow> session_rows(const PublishingModel& model);

// A duration as "4.3 ms", "13 ms" or "1.5 s".
std::string latency_text(Duration d);

// The interval in effect times the revised LifetimeCount: how long the server waits for a
// PublishRequest before it deletes the subscription; none without a revised count.
std::optional<std::string> lifetime_text(const PublishingModel& model);

tessel_ui::TextJob value_job(std::span<const Segment> segments, const tessel_ui::theme::Colours& colours);
void property_row(tessel_ui::Ui& ui, std::string_view label, tessel_ui::TextJob value, tessel_ui::Colour line,
                  tessel_ui::Colour label_colour);

void subscription_inspector(tessel_ui::Ui& ui, const PublishingModel& model, std::string_view conn_name);
void subscription_inspector_footer(tessel_ui::Ui& ui);

}  // namespace opc_ui::subscriptions::publishing
