/*
 * Builds the short text for a decoded service body by looking its service name up in a table of
 * rules. Each rule is a small function that reads a few named fields and words them, with a
 * question mark or a plain count where a field is missing. Adapters bring these functions to one
 * signature, so that the table can mix those that need only the body with the Publish ones, which
 * also fill in the MessageSummary. service_text is the way in and expects a body that is already
 * decoded and scanned.
 */
#include <opc_ui/trace/message_summary.hpp>

#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/decoded.hpp>

#include <fmt/format.h>

#include <array>
#include <functional>
#include <utility>

namespace opc_ui::trace {
namespace {

using opc_core::Structure;
using opc_core::Variant;

const Structure* as_structure(const Variant& value) { return std::get_if<Structure>(&value); }

std::string interval_or_unknown(const Structure& body, std::string_view name) {
    const auto* ms = field_as<double>(body, name);
    return ms ? views::interval_text(*ms) : std::string("?");
}

std::string count_of(const Structure& body, std::string_view array, std::string_view one, std::string_view many) {
    return views::count_noun(array_count(body, array), one, many);
}

// One node alone by its NodeId, else how many.
std::string nodes_text(const Structure& body, std::string_view array) {
    // Falls through to the count when the single element has no readable NodeId, so the text is
    // never blank.
    const auto items = array_items(body, array);
    if (items && items->size() == 1)
        if (auto node = first_node_id_text(*items)) return std::move(*node);
    return count_of(body, array, "node", "nodes");
}

std::string read_request(const Structure& body) {
    const auto items = array_items(body, "NodesToRead");
    std::optional<std::uint32_t> attribute;
    // The first node's attribute stands for the whole request: three nodes whose first asks for
    // AttributeId 13 read "3 nodes · Value", whatever the other two ask for.
    if (items && !items->empty())
        if (const auto* first = as_structure(items->front())) attribute = uint32_field(*first, "AttributeId");
    const std::string_view name = attribute_name(attribute);
    if (items && items->size() == 1)
        if (auto node = first_node_id_text(*items)) return fmt::format("{} · {}", *node, name);
    return fmt::format("{} · {}", count_of(body, "NodesToRead", "node", "nodes"), name);
}

std::string read_response(const Structure& body) {
    const auto items = array_items(body, "Results");
    // A single result is shown by its value or its status name; more than one only by their
    // number.
    if (items && items->size() == 1) return data_value_text(items->front());
    return count_of(body, "Results", "value", "values");
}

std::string browse_response(const Structure& body) {
    std::uint64_t references = 0;
    bool more = false;
    if (const auto items = array_items(body, "Results")) {
        for (const Variant& item : *items) {
            const auto* result = as_structure(item);
            if (result == nullptr) continue;
            // Sums over all browsed nodes: results with 4 and 3 references give 7.
            references += array_count(*result, "References");
            const auto* point = field_as<opc_core::NullableByteString>(*result, "ContinuationPoint");
            // A null or an empty continuation point means that this node's references are
            // complete. One non-empty point is enough for the "more" mark.
            if (point && point->has_value() && !(*point)->empty()) more = true;
        }
    }
    std::string text = views::count_noun(references, "reference", "references");
    if (more) text += " · more";
    return text;
}

// The array name is a parameter because create and modify requests differ only in the field that
// lists their items.
std::string monitored_items_request(const Structure& body, std::string_view array) {
    return fmt::format("sub {} · {}", optional_number_text(uint32_field(body, "SubscriptionId")),
                       count_of(body, array, "item", "items"));
}

std::string create_items_response(const Structure& body) {
    std::string text = count_of(body, "Results", "item", "items");
    // Counts every code that is not Good, so an Uncertain result is included. Items without a
    // readable StatusCode are not counted as failed.
    std::uint64_t failed = 0;
    if (const auto items = array_items(body, "Results"))
        for (const Variant& item : *items)
            if (const auto* result = as_structure(item))
                if (const auto* code = field_as<opc_core::StatusCode>(*result, "StatusCode"); code && !is_good(code->code))
                    ++failed;
    if (failed > 0) text += fmt::format(" · {} failed", failed);
    return text;
}

std::string modify_items_response(const Structure& body) {
    std::string text = count_of(body, "Results", "item", "items");
    if (const auto items = array_items(body, "Results")) {
        const auto sizes = revised_queue_sizes(*items);
        // The size is added only when exactly one was found; several sizes could not be told apart
        // in one line, so the text then stays with the item count.
        if (sizes.size() == 1) text += " · " + sizes.front();
    }
    return text;
}

// Expects out.subscription_ids to be empty on entry, as message_summary passes it, because the
// wording below depends on its size.
std::string publish_request(const Structure& body, MessageSummary& out) {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> only;
    if (const auto items = array_items(body, "SubscriptionAcknowledgements")) {
        for (const Variant& item : *items) {
            const auto* ack = as_structure(item);
            if (ack == nullptr) continue;
            const auto sub = uint32_field(*ack, "SubscriptionId");
            const auto seq = uint32_field(*ack, "SequenceNumber");
            // An acknowledgement lacking either number is left out of both the ids and the count.
            if (!sub || !seq) continue;
            // One id is kept per acknowledgement, duplicates included: sub 5 acknowledged for seq
            // 17 and 18 gives the ids 5, 5 and the text "2 acknowledged".
            out.subscription_ids.push_back(*sub);
            // Set together with each pushed id, so it holds a value whenever the size below is 1.
            only = std::pair{*sub, *seq};
        }
    }
    if (out.subscription_ids.empty()) return "no acknowledgements";
    if (out.subscription_ids.size() == 1) return fmt::format("ack sub {} seq {}", only->first, only->second);
    return fmt::format("{} acknowledged", out.subscription_ids.size());
}

std::string publish_response(const Structure& body, const StatusScan& scan, MessageSummary& out) {
    const auto sub = uint32_field(body, "SubscriptionId");
    if (sub) out.subscription_ids.push_back(*sub);
    const std::string subscription = fmt::format("sub {}", optional_number_text(sub));
    // Stays empty when the message is missing or its data is null or an empty array; all of these
    // take the keep-alive branch.
    std::span<const Variant> notifications;
    if (const auto* message = field_as<Structure>(body, "NotificationMessage")) {
        out.sequence_number = uint32_field(*message, "SequenceNumber");
        if (const auto data = array_items(*message, "NotificationData")) notifications = *data;
    }
    const std::string seq = optional_number_text(out.sequence_number);
    if (notifications.empty()) {
        out.keep_alive = true;
        // A keep-alive carries the sequence number that the next real notification will use, hence
        // "next seq" and not "seq".
        return fmt::format("{} · keep-alive · next seq {}", subscription, seq);
    }
    std::uint64_t values = 0;
    std::uint64_t events = 0;
    bool status_change = false;
    for (const Variant& item : notifications) {
        const auto* object = std::get_if<opc_core::Box<opc_core::ExtensionObject>>(&item);
        if (object == nullptr) continue;
        const auto* notification = std::get_if<Structure>(&(*object)->body);
        // A notification whose body is not a decoded structure adds nothing to the counts, but its
        // presence already means that this is no keep-alive.
        if (notification == nullptr) continue;
        // Counts the entries inside each notification, not the notifications: two data changes
        // with 3 and 4 items give "7 values".
        if (notification->type_name == "DataChangeNotification") values += array_count(*notification, "MonitoredItems");
        else if (notification->type_name == "EventNotificationList") events += array_count(*notification, "Events");
        else if (notification->type_name == "StatusChangeNotification") status_change = true;
    }
    std::string text = fmt::format("{} · seq {}", subscription, seq);
    if (values > 0) text += " · " + views::count_noun(values, "value", "values");
    if (events > 0) text += " · " + views::count_noun(events, "event", "events");
    if (status_change) text += " · status change";
    // The count comes from the walk over the whole body and is independent of the totals above.
    if (scan.overflows != 0) text += fmt::format(" · {} overflow", scan.overflows);
    return text;
}

// RequestType is an enumeration and is read as an Int32. Any value other than 0 or 1 leaves the
// text empty.
std::string open_request(const Structure& body) {
    const auto* type = field_as<std::int32_t>(body, "RequestType");
    if (type == nullptr) return {};
    if (*type == 0) return "issue";
    if (*type == 1) return "renew";
    return {};
}

std::string open_response(const Structure& body) {
    const auto* token = field_as<Structure>(body, "SecurityToken");
    if (token == nullptr) return {};
    // A missing id is shown as 0 here, not as a question mark.
    return fmt::format("channel {} · token {}", uint32_field(*token, "ChannelId").value_or(0),
                       uint32_field(*token, "TokenId").value_or(0));
}

using Rule = std::function<std::string(const Structure&, const StatusScan&, MessageSummary&)>;

// Wraps a function of the body alone as a Rule by dropping the other two arguments. The callable
// is copied into the lambda, so a temporary may be passed.
template <class F>
Rule plain(F f) {
    return [f](const Structure& body, const StatusScan&, MessageSummary&) { return f(body); };
}

// The lambda keeps string_views, not strings, and the table lives as long as the program: pass
// literals or other text with static lifetime.
Rule counted(std::string_view array, std::string_view one, std::string_view many) {
    return [=](const Structure& body, const StatusScan&, MessageSummary&) { return count_of(body, array, one, many); };
}

// Built once, on the first call. The array size has to follow the entries: a size too large would
// leave entries with an empty name and an empty function, and calling an empty std::function
// throws.
const std::array<std::pair<std::string_view, Rule>, 21>& rules() {
    static const std::array<std::pair<std::string_view, Rule>, 21> table = {{
        {"ReadRequest", plain(read_request)},
        {"ReadResponse", plain(read_response)},
        {"WriteRequest", plain([](const Structure& b) { return nodes_text(b, "NodesToWrite"); })},
        {"WriteResponse", counted("Results", "result", "results")},
        {"BrowseRequest", plain([](const Structure& b) { return nodes_text(b, "NodesToBrowse"); })},
        {"BrowseResponse", plain(browse_response)},
        {"BrowseNextResponse", plain(browse_response)},
        {"BrowseNextRequest", counted("ContinuationPoints", "continuation point", "continuation points")},
        {"CallRequest", counted("MethodsToCall", "method", "methods")},
        {"CallResponse", counted("Results", "result", "results")},
        {"CreateSubscriptionRequest",
         plain([](const Structure& b) { return "publishing " + interval_or_unknown(b, "RequestedPublishingInterval"); })},
        {"CreateSubscriptionResponse", plain([](const Structure& b) {
             return fmt::format("sub {} · revised {}", optional_number_text(uint32_field(b, "SubscriptionId")),
                                interval_or_unknown(b, "RevisedPublishingInterval"));
         })},
        {"CreateMonitoredItemsRequest", plain([](const Structure& b) { return monitored_items_request(b, "ItemsToCreate"); })},
        {"ModifyMonitoredItemsRequest", plain([](const Structure& b) { return monitored_items_request(b, "ItemsToModify"); })},
        {"CreateMonitoredItemsResponse", plain(create_items_response)},
        {"ModifyMonitoredItemsResponse", plain(modify_items_response)},
        {"PublishRequest", [](const Structure& b, const StatusScan&, MessageSummary& out) { return publish_request(b, out); }},
        {"PublishResponse", publish_response},
        {"OpenSecureChannelRequest", plain(open_request)},
        {"OpenSecureChannelResponse", plain(open_response)},
        {"ServiceFault", plain([](const Structure&) { return std::string("the request failed"); })},
    }};
    return table;
}

}  // namespace

std::string_view attribute_name(std::optional<std::uint32_t> id) {
    if (!id) return "?";
    // The library's lookup is wrapped so that an unknown id gives the same question mark as a
    // missing one.
    return opc_core::codec::text::attribute_name(*id).value_or("?");
}

std::string service_text(std::string_view service, const Structure& body, const StatusScan& scan, MessageSummary& out) {
    // The whole name must match, unlike the prefixes of service_group. An empty result can also
    // come from a rule itself, such as an unknown RequestType.
    for (const auto& [name, rule] : rules())
        if (name == service) return rule(body, scan, out);
    return {};
}

}  // namespace opc_ui::trace
