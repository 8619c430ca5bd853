// Where a text changed between two versions: the one span replaced, found by the bytes the two
// share at their start and at their end. What is derived from a payload of some megabytes is
// then patched around that span instead of worked out again over all of it.
#pragma once

#include <cstddef>
#include <string_view>

namespace mqtt_ui::topics {

// Bytes [start, start + removed) of the old text became [start, start + inserted) of the new one;
// all else is the same. Two equal texts differ by an empty edit at their end.
struct TextEdit {
    std::size_t start = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

TextEdit edit_between(std::string_view before, std::string_view after);

}  // namespace mqtt_ui::topics
