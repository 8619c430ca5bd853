#include <opc_ui/subscriptions/item_history.hpp>

#include <memory>
#include <vector>

namespace opc_ui::subscriptions {

items::SharedHistory history_of(const opc_engine::engine::shared::ItemState& item) {
    auto samples = std::make_shared<std::vector<items::HistorySample>>();
    samples->reserve(item.history.size());
    for (const auto& point : item.history) samples->push_back({point.time_ms, point.value});
    return samples;
}

}  // namespace opc_ui::subscriptions
