/*
 * Copies the options into a temporary vector of segments for the segmented control and reports a
 * pick by comparing the bound value before and after, so a click that leaves it unchanged returns
 * false.
 */
#include <mqtt_ui/views/option_picker.hpp>

#include <tessel_ui/widgets/seg.hpp>

#include <vector>

namespace mqtt_ui::views {

bool option_picker(tessel_ui::Ui& ui, std::uint8_t& value, std::span<const OptionItem> items) {
    namespace seg = tessel_ui::widgets::seg;
    std::vector<seg::Segment<std::uint8_t>> segments;
    segments.reserve(items.size());
    for (const OptionItem& item : items)
        segments.push_back({item.label, item.icon, item.caption, item.tooltip, item.value, item.enabled});
    const std::uint8_t before = value;
    seg::show(ui, std::span<const seg::Segment<std::uint8_t>>(segments), value);
    return value != before;
}

}  // namespace mqtt_ui::views
