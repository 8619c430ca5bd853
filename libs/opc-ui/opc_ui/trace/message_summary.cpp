#include <opc_ui/trace/message_summary.hpp>

namespace opc_ui::trace::view {

MessageSummary message_summary(std::span<const std::uint8_t>, bool) { return {}; }

}  // namespace opc_ui::trace::view
