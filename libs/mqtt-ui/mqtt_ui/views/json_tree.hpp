// A JSON document as tree rows: each member or element one key/value row indented by its depth,
// children right under their parent, in document order (a key given twice shows twice).
#pragma once

#include <mqtt_ui/workspace/value_texts.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>

namespace mqtt_ui::views {

// Strings in the text-value colour, numbers and booleans in theirs, null and the summaries of
// arrays and objects muted. `depth` indents the whole tree.
void json_tree(tessel_ui::Ui& ui, const JsonValue& value, std::uint32_t depth);

}  // namespace mqtt_ui::views
