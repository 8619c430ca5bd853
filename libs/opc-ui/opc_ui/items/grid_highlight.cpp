// The change highlight of the items grid: a changed value's cell is lit for 0.9 s in three steps of
// 0.3 s, fading each step, and the frame of each step is asked for on time, so a quiet grid does
// not repaint continuously.
#include <opc_ui/items/grid.hpp>

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace opc_ui::items {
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

}  // namespace opc_ui::items
