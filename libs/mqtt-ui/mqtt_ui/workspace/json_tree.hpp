// A JSON document drawn as key/value tree rows: array elements under their index ("0", "1" …),
// object members under their names in document order, a bare scalar under "$"; every branch is
// summarised on its own row and followed by its children one level deeper.
#pragma once

#include <mqtt_ui/workspace/value_texts.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace mqtt_ui::views {

struct JsonTreeRow {
    std::size_t depth = 0;
    std::string key;
    ValueText value;  // strings quoted, "[n]" and "{…}" for branches
    friend bool operator==(const JsonTreeRow&, const JsonTreeRow&) = default;
};

// The rows of `value` with its entries at `depth`. The parser bounds the nesting, so the walk is too.
std::vector<JsonTreeRow> json_tree_rows(const JsonValue& value, std::size_t depth);

// The rows drawn as tree rows, each value in its class's colour.
void json_tree(tessel_ui::Ui& ui, const JsonValue& value, std::size_t depth);

}  // namespace mqtt_ui::views
