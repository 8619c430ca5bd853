/*
 * Builds encoded OPC UA messages, hands each to message_summary and compares the result with the
 * one expected for the trace list. Small builders make the parts that recur (a read id, a
 * monitored item, a browse result), and the helpers of ua_messages wrap them into a request or
 * response and encode it. One table covers messages that give a normal summary, one row per rule
 * or edge case. A second test covers bytes that end too early and checks the reason reported. The
 * cases share no state, so rows can be added or reordered freely.
 */
#include "ua_messages.hpp"

#include <opc_ui/trace/message_summary.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace opc_ui::trace {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MessageSummary; elsewhere a failed comparison would not use it. An absent optional prints as
// "-", which keeps a missing status apart from status 0.
inline void PrintTo(const MessageSummary& s, std::ostream* os) {
    *os << '"' << s.text << "\" subs[";
    for (auto id : s.subscription_ids) *os << id << ' ';
    *os << "] handle " << (s.request_handle ? std::to_string(*s.request_handle) : "-") << " status "
        << (s.status ? std::to_string(*s.status) : "-") << " seq "
        << (s.sequence_number ? std::to_string(*s.sequence_number) : "-") << (s.problem ? " problem" : "")
        << (s.keep_alive ? " keep-alive" : "") << (s.decode_error ? " error: " + *s.decode_error : "");
}
}  // namespace opc_ui::trace

namespace {

using ua_messages::BuiltinType;
using ua_messages::ByteString;
using ua_messages::Bytes;
using ua_messages::NodeId;
using ua_messages::NullableByteString;
using ua_messages::Structure;
using ua_messages::StructureField;
using ua_messages::Value;
using ua_messages::Variant;
using ua_messages::VariantArray;
using ua_messages::at;
using ua_messages::blank;
using ua_messages::boxed;
using ua_messages::connection;
using ua_messages::data_value;
using ua_messages::list;
using ua_messages::make;
using ua_messages::msg;
using ua_messages::object;
using ua_messages::opn;
using ua_messages::request;
using ua_messages::response;
using ua_messages::status;
using opc_ui::trace::MessageSummary;
using opc_ui::trace::message_summary;

// The top two bits of a status code give its severity: 0x8 in the leading digit is bad, 0x4
// uncertain, 0x0 good. The cases below rely on that order when several results compete.
constexpr std::uint32_t bad_node_id_unknown = 0x8034'0000;
constexpr std::uint32_t summary_bad_timeout = 0x800A'0000;
constexpr std::uint32_t summary_uncertain = 0x4000'0000;
// Good by severity, yet not zero. The publish cases expect it to raise the overflow count and the
// problem flag while the summary's status stays 0.
constexpr std::uint32_t good_overflow = 0x0000'0480;

// The table fills this by position, so the member order matters. In {"Bad_NodeIdUnknown", {}, 12,
// bad_node_id_unknown, {}, true} the first {} is an empty id list and the second an absent
// sequence number. Requests leave status absent, whereas a successful response expects 0, and the
// two do not compare equal.
struct Expected {
    std::string text;
    std::vector<std::uint32_t> subscription_ids = {};
    std::optional<std::uint32_t> request_handle = std::nullopt;
    std::optional<std::uint32_t> status = std::nullopt;
    std::optional<std::uint32_t> sequence_number = std::nullopt;
    bool problem = false;
    bool keep_alive = false;

    // Also positional, so it follows the member order of MessageSummary. The third member is
    // nullopt for every row, which is why Expected has no field for it.
    MessageSummary summary() const {
        return {text, subscription_ids, std::nullopt, request_handle, status, sequence_number, problem, keep_alive};
    }
};

// The direction is passed next to the bytes because message_summary takes it as an argument.
// `what` serves only to name the row when it fails.
struct SummaryCase {
    const char* what;
    Bytes bytes;
    bool is_request;
    Expected expected;
};

// The attribute id decides the second half of the text: 13 is shown as "Value", while 99 names no
// attribute and is shown as "?".
Variant read_value_id(NodeId node, std::uint32_t attribute) {
    return Variant{make("ReadValueId", {{"NodeId", Variant{std::move(node)}}, {"AttributeId", Variant{attribute}}})};
}

// Takes the schema name so that WriteValue and BrowseDescription entries can share it; the node is
// the one field set here.
Variant node_entry(std::string_view schema, NodeId node) { return Variant{make(schema, {{"NodeId", Variant{std::move(node)}}})}; }

// The fixed handle 11 is what every read request row expects back. An empty list is valid and
// gives "0 nodes · ?", as there is no attribute to name.
Bytes read_request(std::vector<Variant> items) {
    return msg(request("ReadRequest", 11, {{"NodesToRead", list(std::move(items))}}));
}

// The service result is always 0 here, so a nonzero status in a read response row can only come
// from one of the values inside.
Bytes read_response(std::vector<Variant> results) {
    return msg(response("ReadResponse", 12, 0, {{"Results", list(std::move(results))}}));
}

// Without a code the data value is built with no status of its own, and the summary is still
// expected to report 0.
Variant double_value(double v, std::optional<std::uint32_t> code = std::nullopt) {
    return boxed(data_value(Value{Variant{v}}, code));
}

// Unlike double_value, the default here is an explicit status 0. The value 1.5 does not matter,
// since the publish summaries count values and do not show them.
Variant monitored_item(std::uint32_t code = 0) {
    return Variant{make("MonitoredItemNotification", {{"Value", double_value(1.5, code)}})};
}

// `items` monitored items, the first `coded` of them with the status `code`.
Variant data_change(std::size_t items, std::uint32_t code = 0, std::size_t coded = 0) {
    // Not called `list`, because that would hide the helper of that name used in the return
    // statement. With items 4 and coded 1, only item 0 gets the code and items 1 to 3 get 0.
    std::vector<Variant> list_items;
    for (std::size_t i = 0; i < items; ++i) list_items.push_back(monitored_item(i < coded ? code : 0));
    return object(make("DataChangeNotification", {{"MonitoredItems", list(std::move(list_items))}}));
}

// An empty notification list makes this a keep-alive, and its number is then shown as "next seq
// 18" instead of "seq 18". Several notifications add up in one text: data changes of 3 and 4 items
// give "7 values".
Bytes publish_response(std::uint32_t sub, std::uint32_t seq, std::vector<Variant> notifications) {
    Structure message = make("NotificationMessage", {{"SequenceNumber", Variant{seq}},
                                                     {"NotificationData", list(std::move(notifications))}});
    return msg(response("PublishResponse", 21, 0, {{"SubscriptionId", Variant{sub}}, {"NotificationMessage", Variant{message}}}));
}

// A single acknowledgement is spelled out with both numbers, "ack sub 5 seq 17". Two are only
// counted, but both subscription ids must still reach the summary so the message can be found
// under either.
Variant ack(std::uint32_t sub, std::uint32_t seq) {
    return Variant{make("SubscriptionAcknowledgement", {{"SubscriptionId", Variant{sub}}, {"SequenceNumber", Variant{seq}}})};
}

// Keeps a null continuation point (nullopt) apart from an empty one (ByteString{}). Neither may
// produce "more"; only a point with bytes in it, such as {1, 2}, does.
Variant browse_result(std::size_t references, std::optional<ByteString> point) {
    std::vector<Variant> refs(references, Variant{blank("ReferenceDescription")});
    return Variant{make("BrowseResult", {{"ContinuationPoint", Variant{NullableByteString{std::move(point)}}},
                                         {"References", list(std::move(refs))}})};
}

// With a queue the field is overwritten; without one it is removed from the structure, not left at
// some value.
Variant item_result(std::string_view schema, std::uint32_t code, std::optional<std::uint32_t> queue = std::nullopt) {
    Structure s = make(schema, {{"StatusCode", status(code)}});
    if (queue) at(s, "RevisedQueueSize") = Variant{*queue};
    else std::erase_if(s.fields, [](const StructureField& f) { return f.name == "RevisedQueueSize"; });
    return Variant{std::move(s)};
}

// Every entry has the same attribute, so the summary can still name it after the count. With n =
// 1234 the text also shows the thousands separator, "1,234 nodes · Value".
std::vector<Variant> read_ids(std::size_t n) { return std::vector<Variant>(n, read_value_id(NodeId{0, 2258u}, 13)); }

// When results differ, the status is the most severe one: uncertain then bad reports the bad code.
// Among equals the first wins, so summary_uncertain + 1 beats summary_uncertain + 2. Uncertain
// already counts as a problem and as a failed item. The text drops the low 16 bits of an unlisted
// code, 0x87FF1234 becoming Bad_0x87FF0000, but the status field keeps all of it.
TEST(MessageSummary, ServicesTable) {
    // A string identifier is shown as "s=" and a numeric one as "i="; namespace 0 drops the "ns="
    // part.
    const std::string pump = "Pump.Speed";
    // Intervals are rounded before the unit is chosen: 999.5 becomes 1000 ms and so "1 s".
    // Negative and NaN values give 0 ms, and 1e300 stops at the largest 32-bit count, 4294967295
    // ms / 60000 = 71582.8 min. An open request under a policy other than None has an encrypted
    // body, so that row expects no handle either.
    const SummaryCase cases[] = {
        {"read one node", read_request({read_value_id(NodeId{2, pump}, 13)}), true, {"ns=2;s=Pump.Speed · Value", {}, 11}},
        {"read a node of ns 0", read_request({read_value_id(NodeId{0, 2258u}, 13)}), true, {"i=2258 · Value", {}, 11}},
        {"read many", read_request(read_ids(1234)), true, {"1,234 nodes · Value", {}, 11}},
        {"read unknown attribute", read_request({read_value_id(NodeId{0, 2258u}, 99)}), true, {"i=2258 · ?", {}, 11}},
        {"read nothing", read_request({}), true, {"0 nodes · ?", {}, 11}},
        {"read double", read_response({double_value(12.5)}), false, {"12.5", {}, 12, 0}},
        {"read bad", read_response({double_value(0, bad_node_id_unknown)}), false,
         {"Bad_NodeIdUnknown", {}, 12, bad_node_id_unknown, {}, true}},
        // 0x80AB0000 is BadInvalidArgument: an unlisted code needs a gap in the table.
        {"read unlisted bad", read_response({double_value(0, 0x87FF1234)}), false,
         {"Bad_0x87FF0000", {}, 12, 0x87FF1234, {}, true}},
        {"read unlisted uncertain", read_response({double_value(0, 0x47FF0001)}), false,
         {"Uncertain_0x47FF0000", {}, 12, 0x47FF0001, {}, true}},
        {"read null array", read_response({boxed(data_value(Value{VariantArray{BuiltinType::Double, std::nullopt, {}}}))}),
         false, {"Double[0]", {}, 12, 0}},
        {"read null value", read_response({boxed(data_value(std::nullopt))}), false, {"null", {}, 12, 0}},
        {"read two", read_response({double_value(1), double_value(2)}), false, {"2 values", {}, 12, 0}},
        {"write one", msg(request("WriteRequest", 3, {{"NodesToWrite", list({node_entry("WriteValue", NodeId{2, pump})})}})),
         true, {"ns=2;s=Pump.Speed", {}, 3}},
        {"write two", msg(request("WriteRequest", 3, {{"NodesToWrite", list({node_entry("WriteValue", NodeId{2, pump}),
                                                                               node_entry("WriteValue", NodeId{2, pump})})}})),
         true, {"2 nodes", {}, 3}},
        {"write second result bad", msg(response("WriteResponse", 3, 0, {{"Results", list({status(0), status(summary_bad_timeout)})}})),
         false, {"2 results", {}, 3, summary_bad_timeout, {}, true}},
        {"write all good", msg(response("WriteResponse", 3, 0, {{"Results", list({status(0), status(0)})}})), false,
         {"2 results", {}, 3, 0}},
        {"uncertain then bad", msg(response("WriteResponse", 3, 0, {{"Results", list({status(summary_uncertain), status(summary_bad_timeout)})}})),
         false, {"2 results", {}, 3, summary_bad_timeout, {}, true}},
        {"two uncertain", msg(response("WriteResponse", 3, 0, {{"Results", list({status(summary_uncertain + 1), status(summary_uncertain + 2)})}})),
         false, {"2 results", {}, 3, summary_uncertain + 1, {}, true}},
        {"browse one", msg(request("BrowseRequest", 4, {{"NodesToBrowse", list({node_entry("BrowseDescription", NodeId{0, 85u})})}})),
         true, {"i=85", {}, 4}},
        {"browse more", msg(response("BrowseResponse", 4, 0, {{"Results", list({browse_result(3, ByteString{1, 2}), browse_result(0, std::nullopt)})}})),
         false, {"3 references · more", {}, 4, 0}},
        {"browse empty point", msg(response("BrowseResponse", 4, 0, {{"Results", list({browse_result(1, ByteString{})})}})),
         false, {"1 reference", {}, 4, 0}},
        {"browse next", msg(response("BrowseNextResponse", 4, 0, {{"Results", list({browse_result(2, std::nullopt)})}})),
         false, {"2 references", {}, 4, 0}},
        {"browse next request", msg(request("BrowseNextRequest", 5, {{"ContinuationPoints", list({Variant{NullableByteString{ByteString{1}}}})}})),
         true, {"1 continuation point", {}, 5}},
        {"call", msg(request("CallRequest", 6, {{"MethodsToCall", list({Variant{blank("CallMethodRequest")}, Variant{blank("CallMethodRequest")}})}})),
         true, {"2 methods", {}, 6}},
        {"call result", msg(response("CallResponse", 6, 0, {{"Results", list({Variant{blank("CallMethodResult")}})}})), false,
         {"1 result", {}, 6, 0}},
        {"create sub 250.4", msg(request("CreateSubscriptionRequest", 7, {{"RequestedPublishingInterval", Variant{250.4}}})),
         true, {"publishing 250 ms", {}, 7}},
        {"create sub 999.5", msg(request("CreateSubscriptionRequest", 7, {{"RequestedPublishingInterval", Variant{999.5}}})),
         true, {"publishing 1 s", {}, 7}},
        {"create sub negative", msg(request("CreateSubscriptionRequest", 7, {{"RequestedPublishingInterval", Variant{-5.0}}})),
         true, {"publishing 0 ms", {}, 7}},
        {"create sub not a number", msg(request("CreateSubscriptionRequest", 7, {{"RequestedPublishingInterval", Variant{std::nan("")}}})),
         true, {"publishing 0 ms", {}, 7}},
        {"create sub huge", msg(request("CreateSubscriptionRequest", 7, {{"RequestedPublishingInterval", Variant{1e300}}})),
         true, {"publishing 71582.8 min", {}, 7}},
        {"create sub response", msg(response("CreateSubscriptionResponse", 7, 0, {{"SubscriptionId", Variant{7u}}, {"RevisedPublishingInterval", Variant{1000.0}}})),
         false, {"sub 7 · revised 1 s", {}, 7, 0}},
        {"create items", msg(request("CreateMonitoredItemsRequest", 8, {{"SubscriptionId", Variant{7u}}, {"ItemsToCreate", list({Variant{blank("MonitoredItemCreateRequest")}})}})),
         true, {"sub 7 · 1 item", {}, 8}},
        {"modify items", msg(request("ModifyMonitoredItemsRequest", 8, {{"SubscriptionId", Variant{7u}}, {"ItemsToModify", list({})}})),
         true, {"sub 7 · 0 items", {}, 8}},
        {"created one failed", msg(response("CreateMonitoredItemsResponse", 8, 0, {{"Results", list({
            item_result("MonitoredItemCreateResult", 0, 1), item_result("MonitoredItemCreateResult", summary_uncertain, 1),
            item_result("MonitoredItemCreateResult", 0, 1)})}})),
         false, {"3 items · 1 failed", {}, 8, summary_uncertain, {}, true}},
        {"modified queue", msg(response("ModifyMonitoredItemsResponse", 8, 0, {{"Results", list({item_result("MonitoredItemModifyResult", 0, 10)})}})),
         false, {"1 item · queue 10", {}, 8, 0}},
        {"modified two queues", msg(response("ModifyMonitoredItemsResponse", 8, 0, {{"Results", list({
            item_result("MonitoredItemModifyResult", 0, 10), item_result("MonitoredItemModifyResult", 0, 20)})}})),
         false, {"2 items", {}, 8, 0}},
        {"publish two acks", msg(request("PublishRequest", 9, {{"SubscriptionAcknowledgements", list({ack(5, 17), ack(6, 3)})}})),
         true, {"2 acknowledged", {5, 6}, 9}},
        {"publish one ack", msg(request("PublishRequest", 9, {{"SubscriptionAcknowledgements", list({ack(5, 17)})}})), true,
         {"ack sub 5 seq 17", {5}, 9}},
        {"publish no ack", msg(request("PublishRequest", 9, {})), true, {"no acknowledgements", {}, 9}},
        {"keep-alive", publish_response(5, 18, {}), false, {"sub 5 · keep-alive · next seq 18", {5}, 21, 0, 18, false, true}},
        {"publish data", publish_response(5, 18, {data_change(3), data_change(4, good_overflow, 1),
                                                   object(make("StatusChangeNotification", {}))}),
         false, {"sub 5 · seq 18 · 7 values · status change · 1 overflow", {5}, 21, 0, 18, true}},
        {"publish overflows", publish_response(5, 18, {data_change(3, good_overflow, 3)}), false,
         {"sub 5 · seq 18 · 3 values · 3 overflow", {5}, 21, 0, 18, true}},
        {"publish events", publish_response(5, 19, {object(make("EventNotificationList", {{"Events", list({
            Variant{blank("EventFieldList")}, Variant{blank("EventFieldList")}})}}))}),
         false, {"sub 5 · seq 19 · 2 events", {5}, 21, 0, 19}},
        {"service fault", msg(response("ServiceFault", 30, summary_bad_timeout, {})), false,
         {"the request failed", {}, 30, summary_bad_timeout, {}, true}},
        {"open issue", opn(request("OpenSecureChannelRequest", 1, {{"RequestType", Variant{std::int32_t{0}}}}),
                           "http://opcfoundation.org/UA/SecurityPolicy#None"),
         true, {"issue", {}, 1}},
        {"open renew", opn(request("OpenSecureChannelRequest", 1, {{"RequestType", Variant{std::int32_t{1}}}}),
                           "http://opcfoundation.org/UA/SecurityPolicy#None"),
         true, {"renew", {}, 1}},
        {"open other", opn(request("OpenSecureChannelRequest", 1, {{"RequestType", Variant{std::int32_t{2}}}}),
                           "http://opcfoundation.org/UA/SecurityPolicy#None"),
         true, {"", {}, 1}},
        {"open response", opn(response("OpenSecureChannelResponse", 1, 0, {{"SecurityToken", Variant{make("ChannelSecurityToken", {
            {"ChannelId", Variant{5u}}, {"TokenId", Variant{7u}}})}}}), "http://opcfoundation.org/UA/SecurityPolicy#None"),
         false, {"channel 5 · token 7", {}, 1, 0}},
        {"open secured", opn(request("OpenSecureChannelRequest", 1, {}), "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256"),
         true, {"asymmetric, body not decoded"}},
        {"hello", connection("HEL", blank("Hello")), true, {"no body"}},
        {"acknowledge", connection("ACK", blank("Acknowledge")), false, {"no body"}},
        {"not in the table", msg(request("DeleteSubscriptionsRequest", 44, {})), true, {"", {}, 44}},
    };
    // EXPECT, not ASSERT, so one failing row does not hide the rows after it.
    for (const SummaryCase& c : cases) EXPECT_EQ(message_summary(c.bytes, c.is_request), c.expected.summary()) << c.what;
}

TEST(MessageSummary, UndecodableBytesSayWhy) {
    struct ErrorCase {
        // `error` is the bare reason. The summary must carry it unchanged in decode_error and
        // again in the text behind the "does not decode: " prefix.
        Bytes bytes;
        const char* error;
    };
    Bytes truncated = read_request({read_value_id(NodeId{2, std::string("Pump.Speed")}, 13)});
    // Cuts into the body while the header stays whole, unlike the cases below, which end inside
    // the header.
    truncated.resize(truncated.size() - 3);
    // The header takes 8 bytes, so 0 bytes lack 8 and 7 bytes lack 1, which also checks the
    // singular "byte".
    const ErrorCase cases[] = {
        {{}, "message ends at byte 0, Message header needs 8 more bytes"},
        {Bytes(7, 'M'), "message ends at byte 7, Message header needs 1 more byte"},
    };
    for (const ErrorCase& c : cases) {
        const MessageSummary s = message_summary(c.bytes, true);
        EXPECT_EQ(s.text, std::string("does not decode: ") + c.error);
        EXPECT_EQ(s.decode_error, c.error);
        EXPECT_TRUE(s.problem);
    }
    // Only the prefix is compared, because the exact reason depends on the field in which the cut
    // falls.
    const MessageSummary cut = message_summary(truncated, true);
    EXPECT_TRUE(cut.text.starts_with("does not decode: ")) << cut.text;
    EXPECT_TRUE(cut.problem);
    // The request header comes before the nodes and survives the cut, yet a message that fails to
    // decode must not report a handle from it.
    EXPECT_FALSE(cut.request_handle.has_value());
}

}  // namespace
