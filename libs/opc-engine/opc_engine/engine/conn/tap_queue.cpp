/*
 * Measures an event before moving it into the bounded queue, and counts one refused as full.
 */
#include <opc_engine/engine/conn/tap_queue.hpp>

namespace opc_engine::engine::conn {

void TapQueue::push(TapEvent event) {
    const std::size_t size = event.bytes.size();
    const bool kept = event.important();
    if (queue_.offer(std::move(event), size, kept) == hvx_core::Offered::Full) dropped_.fetch_add(1);
}

}  // namespace opc_engine::engine::conn
