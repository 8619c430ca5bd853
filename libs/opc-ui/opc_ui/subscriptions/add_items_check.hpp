// What the add-items dialog sends: its NodeId lines read against the connection's namespaces, the
// nodes the subscription monitors already and repeats left out, and the interval and queue size.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/subscriptions/add_items_form.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::subscriptions {

// A whole number from 1 to 100,000; an optional "+", digits only, blanks around.
std::optional<std::uint32_t> queue_size(std::string_view text);

struct AddItemsRequest {
    action::AddItems action;
    std::size_t already = 0;  // lines naming a node the subscription monitors already
};

// The items the form adds, or the sentence of the first problem: a line that is no NodeId ("Line
// {}: " and why, lines counted from 1 with blank and "#" comment lines), nothing new to add, the
// sampling interval, the queue size. A line ends at a line feed, a carriage return before it dropped.
std::expected<AddItemsRequest, std::string> add_items_request(const subscriptions::AddItemsForm& form);

}  // namespace opc_ui::subscriptions
