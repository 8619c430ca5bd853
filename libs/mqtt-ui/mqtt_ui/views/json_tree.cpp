#include <mqtt_ui/views/json_tree.hpp>

#include <mqtt_ui/workspace/payload_rows.hpp>

#include <tessel_ui/widgets/rows.hpp>

namespace mqtt_ui::views {

void json_tree(tessel_ui::Ui& ui, const JsonValue& value, std::uint32_t depth) {
    const auto& c = ui.colours();
    for (const topics::JsonRow& row : topics::json_rows(value)) {
        const tessel_ui::Colour colour = row.value.cls == ValueClass::Other ? c.text_muted : value_colour(c, row.value.cls);
        tessel_ui::widgets::value_row(ui, depth + std::uint32_t(row.depth), row.key, row.value.text, colour, std::nullopt);
    }
}

}  // namespace mqtt_ui::views
