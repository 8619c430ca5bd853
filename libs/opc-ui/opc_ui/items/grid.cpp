#include <opc_ui/items/grid.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/memory.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

namespace opc_ui::items {
namespace {

namespace rich_grid = tessel_ui::widgets::rich_grid;
using tessel_ui::widgets::GridColumn;

const std::array<GridColumn, grid_column_count> columns{{
    {"h", std::nullopt, 44, true, false},
    {"", std::nullopt, 26, false, false},
    {"display name", std::nullopt, 270, false, false},
    {"value", std::nullopt, 66, true, false},
    {"unit", std::nullopt, 58, false, false},
    {"status", std::nullopt, 210, false, false},
    {"source time", std::nullopt, 150, false, false},
    {"sampling", std::nullopt, 80, true, false},
    {"type", std::nullopt, 80, false, false},
    {"node", std::nullopt, 260, false, true},
}};

// Inside or on the edge: a double click on the value cell's border still means the value.
bool contains(const tessel_ui::Rect& rect, ImVec2 point) {
    return point.x >= rect.min.x && point.x <= rect.max.x && point.y >= rect.min.y && point.y <= rect.max.y;
}

}  // namespace

std::span<const GridColumn> items_grid_columns() { return columns; }

GridClicks grid(tessel_ui::Ui& ui, std::span<const std::size_t> rows, std::span<const SnapshotItem> items,
                std::optional<std::size_t> selected, const live::ConnSnapshot& conn, proto::Notation notation,
                std::span<const float> intensities) {
    const tessel_ui::theme::Colours& c = ui.colours();
    tessel_ui::Fonts& fonts = ui.fonts();
    // Where each painted row's value cell lay this frame: a double click counts only inside it.
    std::unordered_map<std::size_t, tessel_ui::Rect> value_cells;
    const tessel_ui::Id id = tessel_ui::Id::global(items_grid_id);
    const auto paint = [&](tessel_ui::Ui&, const rich_grid::CellContext& context) {
        if (context.row >= rows.size() || rows[context.row] >= items.size()) return;
        const std::size_t index = rows[context.row];
        const auto column = GridColumnId(context.column);
        if (column == GridColumnId::Value) value_cells.insert_or_assign(context.row, context.rect);
        const CellFacts facts{conn, notation, selected == context.row};
        const float intensity = index < intensities.size() ? intensities[index] : 0.0f;
        paint_item_cell(context, fonts, item_cell(items[index], column, facts), c, intensity);
    };
    const tessel_ui::widgets::GridOutput out =
        rich_grid::show(ui, id, id.with("scroll"), columns, rows.size(), selected, std::nullopt, nullptr, paint);
    GridClicks clicks;
    clicks.clicked = out.clicked;
    if (out.double_clicked)
        if (const auto cell = value_cells.find(*out.double_clicked); cell != value_cells.end())
            if (const std::optional<ImVec2> at = tessel_ui::pointer_position(); at && contains(cell->second, *at))
                clicks.double_clicked = out.double_clicked;
    return clicks;
}

// The change highlight of the items grid: a changed value's cell is lit for 0.9 s in three steps of
// 0.3 s, fading each step, and the frame of each step is asked for on time, so a quiet grid does
// not repaint continuously.
namespace {

constexpr double step_s = 0.3;
constexpr int steps = 3;

// Drops the records of items that left the subscription, so a re-added item starts unlit and the
// records never outgrow the item list.
void prune(ItemsView& view, std::span<const SnapshotItem> items) {
    if (view.highlights.size() <= items.size()) return;
    std::unordered_set<opc_engine::ItemHandle> present;
    present.reserve(items.size());
    for (const SnapshotItem& item : items) present.insert(item->handle);
    std::erase_if(view.highlights, [&](const auto& entry) { return !present.contains(entry.first); });
}

// Looks at the item's row: a new update stamp with a different value is a change at `now`.
void observe(ChangeHighlight& record, const ItemRow& row, double now) {
    if (record.update_stamp == row.version) return;
    record.update_stamp = row.version;
    if (record.last_value == row.value) return;
    record.last_value = row.value;
    record.changed_at = now;
}

// When step `k` begins. The step a time falls in is found by comparing with these same sums, so a
// frame asked for at a step's start always finds that step begun (0.3 + 0.3 is not 0.6 exactly).
double step_start(double changed_at, int k) { return changed_at + k * step_s; }

// The step `now` falls in, none before the change and once all three are over.
std::optional<int> step_at(double changed_at, double now) {
    if (now < changed_at || now >= step_start(changed_at, steps)) return std::nullopt;
    int step = 0;
    while (step + 1 < steps && now >= step_start(changed_at, step + 1)) ++step;
    return step;
}

}  // namespace

HighlightFrame change_highlights(ItemsView& view, std::span<const SnapshotItem> items, double now) {
    prune(view, items);
    HighlightFrame frame;
    frame.intensities.assign(items.size(), 0.0f);
    std::optional<double> next_step;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemRow& row = *items[i];
        auto [found, fresh] = view.highlights.try_emplace(row.handle);
        ChangeHighlight& record = found->second;
        if (fresh) {
            record.last_value = row.value;
            record.update_stamp = row.version;
            continue;
        }
        observe(record, row, now);
        if (!record.changed_at) continue;
        const std::optional<int> step = step_at(*record.changed_at, now);
        if (!step) continue;
        frame.intensities[i] = float(1.0 - double(*step) / steps);
        const double at = step_start(*record.changed_at, *step + 1);
        next_step = next_step ? std::min(*next_step, at) : at;
    }
    if (next_step) frame.repaint_after = std::max(0.0, *next_step - now);
    return frame;
}

void request_highlight_repaint(tessel_ui::Context& ctx, const HighlightFrame& frame) {
    if (!frame.repaint_after) return;
    ctx.request_repaint_after(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(*frame.repaint_after)));
}

namespace {

// Keeps a filter from matching text that spans the end of one field and the start of the next.
constexpr char field_separator = '\x1f';

void forget_departed(const SubscriptionRow& sub, SearchTexts& cache) {
    if (cache.size() <= sub.items.size()) return;
    std::unordered_set<opc_engine::ItemHandle> present;
    for (const SnapshotItem& item : sub.items) present.insert(item->handle);
    std::erase_if(cache, [&](const auto& entry) { return !present.contains(entry.first); });
}

const ItemSearchText& current_text(const ItemRow& row, std::uint64_t generation, SearchTexts& cache) {
    ItemSearchText& kept = cache[row.handle];
    if (kept.text.empty() || kept.stamp != row.version || kept.generation != generation)
        kept = search_text(row, generation);
    return kept;
}

}  // namespace

std::string status_text(std::uint32_t status) { return opc_core::codec::text::status_code_text(status).str(); }

std::uint64_t names_generation(const live::ConnSnapshot& conn) {
    return conn.node_index ? conn.node_index->generation : 0;
}

ItemSearchText search_text(const ItemRow& row, std::uint64_t generation) {
    std::string joined = row.name;
    joined += field_separator;
    joined += row.units;
    joined += field_separator;
    joined += opc_core::nodeid::text::node_id_text(row.node);
    joined += field_separator;
    joined += status_text(row.status);
    return {hvx_core::unicode::lower(joined), row.version, generation};
}

std::string filter_needle(std::string_view filter) {
    return hvx_core::unicode::lower(hvx_core::unicode::trim(filter));
}

std::vector<std::size_t> filtered_rows(const SubscriptionRow& sub, std::uint64_t generation,
                                       std::string_view filter, SearchTexts& cache) {
    forget_departed(sub, cache);
    const std::string needle = filter_needle(filter);
    std::vector<std::size_t> rows;
    rows.reserve(sub.items.size());
    for (std::size_t i = 0; i < sub.items.size(); ++i)
        if (needle.empty() || current_text(*sub.items[i], generation, cache).text.find(needle) != std::string::npos)
            rows.push_back(i);
    return rows;
}

}  // namespace opc_ui::items
