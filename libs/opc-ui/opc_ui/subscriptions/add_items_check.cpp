/*
 * Turns the add-items form into a request, or into the message that says why not. The node lines
 * are read first, then the sampling interval and the queue size are checked, and the first failure
 * is the one returned. Nodes the subscription already has are counted rather than refused, so the
 * caller can tell of them.
 */
#include <opc_ui/subscriptions/add_items_check.hpp>

#include <opc_ui/connection_dialog/form_texts.hpp>
#include <opc_ui/subscriptions/form_check.hpp>
#include <opc_ui/history/node_entry.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace opc_ui::subscriptions {

namespace {

constexpr std::uint32_t largest_queue = 100'000;

struct Batch {
    action::NodeIds nodes;
    std::size_t already = 0;
};

// The next line of `text` from `at`, without its line feed and a carriage return before it.
std::string_view next_line(std::string_view text, std::size_t& at) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    // Lands beyond the text after a last line without a line feed; the caller's `at < size` test
    // then ends the loop.
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::expected<Batch, std::string> read_lines(const subscriptions::AddItemsForm& form) {
    Batch batch;
    std::set<opc_core::NodeId> seen;
    std::size_t number = 0;
    for (std::size_t at = 0; at < form.nodes.size();) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // form.
        ++number;
        const std::string_view line = hvx_core::unicode::trim(next_line(form.nodes, at));
        if (line.empty() || line.starts_with('#')) continue;
        auto node = history::node_entry(line, form.namespaces);
        if (!node) return std::unexpected(fmt::format("Line {}: {}", number, node.error()));
        if (form.existing.contains(*node)) {
            ++batch.already;
            continue;
        }
        // A node typed twice goes in once and is not counted in `already`.
        if (seen.insert(*node).second) batch.nodes.push_back(std::move(*node));
    }
    return batch;
}

}  // namespace

std::optional<std::uint32_t> queue_size(std::string_view text) {
    const auto size = connection_dialog::whole_number(text);
    // 1 and 100000 pass, 0 and 100001 do not.
    if (!size || *size < 1 || *size > largest_queue) return std::nullopt;
    return size;
}

std::expected<AddItemsRequest, std::string> add_items_request(const subscriptions::AddItemsForm& form) {
    auto batch = read_lines(form);
    if (!batch) return std::unexpected(std::move(batch.error()));
    // Every line may have been dropped as already monitored, which gets its own message.
    if (batch->nodes.empty()) {
        if (batch->already > 0) return std::unexpected(fmt::format("{} is monitoring these already.", form.subscription_name));
        return std::unexpected("Type the NodeId of a variable, one per line, for example ns=2;s=Storage.T301.Level.");
    }
    const auto sampling = sampling_interval(form.sampling);
    if (!sampling) return std::unexpected(std::string(sampling_message));
    const auto queue = queue_size(form.queue_size);
    if (!queue) return std::unexpected("Queue size is a whole number, 1 or more.");
    return AddItemsRequest{
        .action = {form.sub, *queue, static_cast<float>(*sampling), form.conn_id, std::move(batch->nodes)},
        .already = batch->already};
}

}  // namespace opc_ui::subscriptions
