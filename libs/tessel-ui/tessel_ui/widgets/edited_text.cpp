#include <tessel_ui/widgets/edited_text.hpp>

#include <atomic>

namespace tessel_ui::widgets {

std::uint64_t EditedText::next_revision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace tessel_ui::widgets
