// The "connections.json" form of the saved Modbus connections: a strict reader (every refusal names
// its line and column), the exact writer, and the two example connections a first start saves.
// Keys may come in any order and unknown keys are skipped; the writer puts them in record order.
#pragma once

#include <mb_engine/profile.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_core/result.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::store {

// Arrays and objects may nest this deep, the top-level list included (127 levels inside it).
inline constexpr std::size_t connections_max_depth = 128;

// The whole file: the list in file order, or the first refusal. Two connections with one id both read.
hvx_core::Result<std::vector<mb_engine::ConnectionProfile>> read_connections(std::string_view text);
// One connection object (its "id" included), as the reader of the whole file reads each.
hvx_core::Result<mb_engine::ConnectionProfile> read_connection(const hvx_core::json::Node& node);

// The file's text: two-space indentation, keys in record order, "[]" for an empty list, no final
// line break. Reading it back gives the same list.
std::string connections_text(const std::vector<mb_engine::ConnectionProfile>& list);

// The bench simulator ("simulator", serving the cold-room controller as unit 10 on 127.0.0.1:5020
// and on a virtual serial pair) and a Modbus TCP client of it ("simulator-client"), in that order.
std::vector<mb_engine::ConnectionProfile> example_connections();

// "protocol", "one_based", "modicon".
std::string_view notation_name(mb_core::Notation notation);

}  // namespace mb_ui::store
