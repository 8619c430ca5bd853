// The text of "secrets.enc.json": one JSON object whose members map entry names to entry texts.
//
// Layout as written: "{", then for each member a line feed, two spaces, the JSON-escaped name in
// quotes, ": ", the entry text in quotes; members separated by ","; a line feed after the last
// member; "}" with no line feed after it. An empty map is "{}".
#pragma once

#include <hvx_core/result.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex::secrets {

// The members in file order; a name appears at most once.
using StoreEntries = std::vector<std::pair<std::string, std::string>>;

// Reads the object. Anything but one JSON object with string members (white space around it
// allowed) gives "<what is wrong> at line <l> column <c>"; a name given twice is refused too.
hvx_core::Result<StoreEntries> parse_store_file(std::string_view text);

std::string format_store_file(const StoreEntries& entries);

// A JSON string literal with its quotes.
std::string json_quoted(std::string_view text);

}  // namespace halvex::secrets
