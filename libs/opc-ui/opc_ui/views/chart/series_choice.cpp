#include <opc_ui/views/chart/series_choice.hpp>

#include <algorithm>
#include <utility>

namespace opc_ui::views::chart {
namespace {

const items::ItemRow* row_of(std::span<const items::ItemRow* const> rows, opc_engine::ItemHandle handle) {
    const auto found = std::ranges::find(rows, handle, &items::ItemRow::handle);
    return found == rows.end() ? nullptr : *found;
}

std::vector<opc_engine::ItemHandle> named_choice(std::span<const std::string> names,
                                                 std::span<const items::ItemRow* const> chartable) {
    std::vector<opc_engine::ItemHandle> chosen;
    for (const std::string& name : names) {
        if (chosen.size() == max_series) break;
        const auto found = std::ranges::find(chartable, name, &items::ItemRow::name);
        if (found != chartable.end()) chosen.push_back((*found)->handle);
    }
    return chosen;
}

// The first row, and the first later one whose unit is the same text, so the two share an axis.
std::vector<opc_engine::ItemHandle> default_choice(std::span<const items::ItemRow* const> chartable) {
    if (chartable.empty()) return {};
    const items::ItemRow& first = *chartable.front();
    std::vector<opc_engine::ItemHandle> chosen{first.handle};
    const auto twin = std::find_if(chartable.begin() + 1, chartable.end(),
                                   [&](const items::ItemRow* row) { return row->units == first.units; });
    if (twin != chartable.end()) chosen.push_back((*twin)->handle);
    return chosen;
}

}  // namespace

std::optional<double> numeric_scalar(const opc_core::Value& value) {
    const opc_core::Variant* scalar = value.scalar();
    return scalar ? opc_core::numeric_value(*scalar) : std::nullopt;
}

bool chartable(const items::ItemRow& row) {
    return (row.history && !row.history->empty()) || numeric_scalar(row.value).has_value();
}

SplitRows split_rows(std::span<const items::SnapshotItem> rows) {
    SplitRows out;
    for (const items::SnapshotItem& item : rows) (chartable(*item) ? out.chartable : out.other).push_back(item.row.get());
    return out;
}

void resolve_series(ChartState& state, std::span<const items::ItemRow* const> chartable) {
    const std::vector<std::string> names = std::exchange(state.pending, {});
    if (state.chosen) return;
    std::vector<opc_engine::ItemHandle> chosen = named_choice(names, chartable);
    state.chosen = chosen.empty() ? default_choice(chartable) : std::move(chosen);
}

RowRefs series_rows(const ChartState& state, std::span<const items::ItemRow* const> chartable) {
    RowRefs rows;
    if (!state.chosen) return rows;
    for (const opc_engine::ItemHandle handle : *state.chosen)
        if (const items::ItemRow* row = row_of(chartable, handle)) rows.push_back(row);
    return rows;
}

void toggle_series(ChartState& state, opc_engine::ItemHandle handle, std::span<const items::ItemRow* const> chartable) {
    if (!state.chosen) {
        state.chosen = std::vector{handle};
        return;
    }
    std::vector<opc_engine::ItemHandle>& chosen = *state.chosen;
    std::erase_if(chosen, [&](opc_engine::ItemHandle h) { return h != handle && !row_of(chartable, h); });
    if (const auto at = std::ranges::find(chosen, handle); at != chosen.end()) {
        chosen.erase(at);
        return;
    }
    if (chosen.size() < max_series) chosen.push_back(handle);
}

std::string series_label(const items::ItemRow& row) { return row.owner ? *row.owner + " " + row.name : row.name; }

}  // namespace opc_ui::views::chart
