/*
 * Flattens a JsonValue into a list of rows by a depth-first walk and draws that list. add_entry
 * writes a value's own row and hands arrays and objects to add_entries, which calls add_entry for
 * their children one level deeper. The top-level value gets no summary row: {"a":1,"b":[true]} at
 * depth 0 gives a = 1, b = [1], and 0 = true at depth 1.
 */
#include <mqtt_ui/workspace/json_tree.hpp>

#include <tessel_ui/widgets/rows.hpp>

namespace mqtt_ui::views {
namespace {

void add_entries(std::vector<JsonTreeRow>& rows, const JsonValue& value, std::size_t depth);

void add_entry(std::vector<JsonTreeRow>& rows, std::string key, const JsonValue& value, std::size_t depth) {
    rows.push_back({depth, std::move(key), json_value_text(value, false)});
    const bool branch = std::holds_alternative<JsonValue::Array>(value.value) || std::holds_alternative<JsonValue::Object>(value.value);
    // Scalars must not recurse, or add_entries would list them again under "$". An empty nested
    // array keeps its "[0]" row and adds none below.
    if (branch) add_entries(rows, value, depth + 1);
}

void add_entries(std::vector<JsonTreeRow>& rows, const JsonValue& value, std::size_t depth) {
    if (const auto* array = std::get_if<JsonValue::Array>(&value.value)) {
        for (std::size_t i = 0; i < array->items.size(); ++i) add_entry(rows, std::to_string(i), array->items[i], depth);
    } else if (const auto* object = std::get_if<JsonValue::Object>(&value.value)) {
        for (const JsonMember& member : object->members) add_entry(rows, member.first, member.second, depth);
    } else {
        // Reached just for a scalar passed straight to json_tree_rows.
        rows.push_back({depth, "$", json_value_text(value, false)});
    }
}

}  // namespace

std::vector<JsonTreeRow> json_tree_rows(const JsonValue& value, std::size_t depth) {
    std::vector<JsonTreeRow> rows;
    add_entries(rows, value, depth);
    return rows;
}

void json_tree(tessel_ui::Ui& ui, const JsonValue& value, std::size_t depth) {
    const auto& c = ui.colours();
    for (const JsonTreeRow& row : json_tree_rows(value, depth)) {
        // A branch's summary is muted like null: the values are in the rows under it.
        const tessel_ui::Colour colour = row.value.cls == ValueClass::Other ? c.text_muted : value_colour(c, row.value.cls);
        tessel_ui::widgets::value_row(ui, std::uint32_t(row.depth), row.key, row.value.text, colour, std::nullopt);
    }
}

}  // namespace mqtt_ui::views
