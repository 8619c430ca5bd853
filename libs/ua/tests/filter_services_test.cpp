// Event filters, notifications, subscription transfer, processed history details and
// EnumValueType: their layout, round trips, and the ExtensionObjects that carry them.
#include <ua/wire/services.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/decoder.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua::wire;
using opc_core::ExtensionObject;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

NodeId ns0_node(std::uint32_t id) { return NodeId{0, id}; }

// Gives the name of the alternative the message holds, for use in failure texts. The reference
// must be stripped from decltype(m) before a static member can be named through it.
std::string_view name_of(const Message& message) {
    return std::visit([](const auto& m) { return std::remove_cvref_t<decltype(m)>::type_name; }, message);
}

// The test that decodes filters from their ExtensionObjects checks clauses, elements and operands
// of this sample by position, so a change of order here has to be followed there.
EventFilter sample_event_filter() {
    EventFilter filter;
    filter.select_clauses = {
        SimpleAttributeOperand{ns0_node(2041), {{0, std::string("Message")}}, 13, std::nullopt},
        SimpleAttributeOperand{ns0_node(2782), {}, 1, std::string("0:1")},
    };
    // The where clause is a tree stored as a flat list. Element 0 is the Or, and its operands name
    // elements 1 and 2 by index: the event is of type i=2782, or Level is greater than 500.
    // Wrapping the operands in ExtensionObjects lets element, literal and attribute operands share
    // one list.
    filter.where_clause.elements = {
        ContentFilterElement{FilterOperator::Or, {to_extension(ElementOperand{1}), to_extension(ElementOperand{2})}},
        ContentFilterElement{FilterOperator::OfType, {to_extension(LiteralOperand{Value(Variant(ns0_node(2782)))})}},
        ContentFilterElement{FilterOperator::GreaterThan,
                             {to_extension(AttributeOperand{NodeId{1, std::string("Tank")}, std::string("t"),
                                                            RelativePath{{RelativePathElement{ns0_node(33), false, true,
                                                                                              {1, std::string("Level")}}}},
                                                            13, std::nullopt}),
                              to_extension(LiteralOperand{Value(Variant(std::uint16_t{500}))})}},
    };
    return filter;
}

// The two items fill different parts of a DataValue: handle 7 has a number and a source timestamp,
// handle 8 a string and a status. Callers compare against a fresh call, so the result must stay
// the same from call to call.
DataChangeNotification sample_data_change() {
    opc_core::DataValue value;
    value.value = Value(Variant(21.5));
    value.source_timestamp = 133'486'382'450'000'000;
    opc_core::DataValue uncertain;
    uncertain.value = Value(Variant(opc_core::NullableString("on")));
    uncertain.status = 0x40920000;
    return DataChangeNotification{{MonitoredItemNotification{7, value}, MonitoredItemNotification{8, uncertain}}, {}};
}

// Pins fixed bytes, which round trips can't do: an encoder and a decoder with the same mistake
// would still agree with each other. encode_body gives the fields alone, while encode_message puts
// the encoding id first, here 01 00 2B 03, where 0x032B is 811.
TEST(FilterServices, SimpleAttributeOperandHasTheStandardLayout) {
    // OPC 10000-4 §7.7.4.5: TypeDefinitionId i=2041 (four-byte form), BrowsePath ["Message"],
    // AttributeId 13 (Value), IndexRange null.
    EXPECT_EQ(encode_body(SimpleAttributeOperand{ns0_node(2041), {{0, std::string("Message")}}, 13, std::nullopt}),
              hvx_test::bytes("01 00 F9 07  01 00 00 00  00 00  07 00 00 00 4D 65 73 73 61 67 65  0D 00 00 00"
                              "  FF FF FF FF"));
    // A DataChangeNotification with no items and null diagnostics: two empty arrays.
    EXPECT_EQ(encode_message(DataChangeNotification{{}, {}}), hvx_test::bytes("01 00 2B 03  00 00 00 00  00 00 00 00"));
}

TEST(FilterServices, EveryStructureRoundTripsAndRefusesEveryTruncation) {
    EventFilterResult filter_result;
    filter_result.select_clause_results = {0, 0x80600000};
    filter_result.where_clause_result.element_results = {ContentFilterElementResult{0x80000000, {0, 0x80010000}, {}}};
    opc_core::DiagnosticInfo diagnostics;
    diagnostics.additional_info = "expired";
    // The handle has its top bit set, so it survives only as an unsigned 32-bit number. The fields
    // added below include a null Value between two filled ones, which must keep its place in the
    // list.
    EventFieldList fields{0x80000001, {}};
    fields.event_fields = {Value(Variant(opc_core::NullableByteString(opc_core::ByteString{1, 2}))), Value(),
                           Value(Variant(opc_core::LocalizedText{{}, std::string("high")}))};
    EventNotificationList events{{fields, EventFieldList{}}};
    TransferSubscriptionsResponse transferred;
    transferred.results = {TransferResult{0, {4, 5}}, TransferResult{0x80280000, {}}};
    // The times lie 36'000'000'000 ticks of 100 ns apart, which is one hour, the same as the
    // interval of 3'600'000 ms. The percentages differ so that swapping them would show.
    ReadProcessedDetails processed{{133'000'000'000'000'000}, {133'000'036'000'000'000}, 3'600'000.0,
                                   {ns0_node(2342), ns0_node(2346)}, AggregateConfiguration{false, true, 80, 90, true}};

    // The checks after the loop pick rows 3 and 8 by index, so new rows belong at the end.
    const std::vector<Message> table{
        sample_event_filter(),
        filter_result,
        sample_data_change(),
        StatusChangeNotification{0x800A0000, diagnostics},
        events,
        TransferSubscriptionsRequest{{}, {3, 4}, true},
        transferred,
        processed,
        EnumValueType{-3, {std::string("en"), std::string("Low")}, {std::nullopt, std::string("below range")}},
        ContentFilterResult{},
        ElementOperand{9},
    };
    for (const Message& message : table) {
        const auto name = name_of(message);
        const auto bytes = encode_message(message);
        auto back = decode_message(bytes);
        ASSERT_TRUE(back) << name << ": " << back.error().text;
        // The decoder chose the type from the encoding id alone; an equal index means that it came
        // back to the same alternative.
        EXPECT_EQ(back->index(), message.index()) << name;
        // Compares bytes instead of structures, so a field lost in decoding shows up when the
        // result is encoded again.
        EXPECT_EQ(encode_message(*back), bytes) << name;

        // The same content by the other route, where the type is found through the
        // ExtensionObject's type id and not through an id at the front of the message.
        auto wrapped = from_extension(to_extension(message));
        ASSERT_TRUE(wrapped) << name << ": " << wrapped.error().text;
        EXPECT_EQ(encode_message(*wrapped), bytes) << name;

        // Tries every proper prefix, from no bytes to all but the last. Even a cut inside the
        // encoding id must be reported as a decoding error, not as an unknown type.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_EQ(decode_message(std::span(bytes).first(n)).error().status, ua::status::Bad_DecodingError)
                << name << " cut at " << n;
    }
    // Equal bytes can't reveal a field that both encoder and decoder leave out, so a few fields
    // are also read by name. Dereferencing without a check is possible because the loop has
    // already decoded these messages and would have ended the test on failure.
    auto got = std::get<ReadProcessedDetails>(*decode_message(encode_message(processed)));
    EXPECT_EQ(got.processing_interval, 3'600'000.0);
    EXPECT_EQ(got.aggregate_type, processed.aggregate_type);
    EXPECT_EQ(got.aggregate_configuration.percent_data_good, 90);
    EXPECT_TRUE(got.aggregate_configuration.use_sloped_extrapolation);
    auto status = std::get<StatusChangeNotification>(*decode_message(encode_message(table[3])));
    EXPECT_EQ(status.status, 0x800A0000u);
    EXPECT_EQ(status.diagnostic_info.additional_info, "expired");
    EXPECT_EQ(std::get<EnumValueType>(*decode_message(encode_message(table[8]))).value, -3);
}

// The ExtensionObjects are sent inside complete service messages, so their type id, length and
// body have to survive as nested fields before they are opened.
TEST(FilterServices, FiltersNotificationsAndHistoryDetailsDecodeFromTheirExtensionObjects) {
    CreateMonitoredItemsRequest create;
    MonitoredItemCreateRequest item;
    item.item_to_monitor = ReadValueId{ns0_node(2253), 12, std::nullopt, {}};
    item.requested_parameters = {0x80000001, 0, to_extension(sample_event_filter()), 1000, true};
    create.items_to_create = {item};
    PublishResponse publish;
    // Two notification types in one list: a receiver learns the type of each entry only from its
    // own type id.
    publish.notification_message.notification_data = {to_extension(sample_data_change()),
                                                      to_extension(StatusChangeNotification{0x800A0000, {}})};
    HistoryReadRequest history;
    history.history_read_details = to_extension(ReadProcessedDetails{{1}, {2}, 1000.0, {ns0_node(2342)}, {}});

    auto created = std::get<CreateMonitoredItemsRequest>(*decode_message(encode_message(create)));
    // from_extension_as names the one type the caller accepts; from_extension, used for the
    // notifications below, returns whichever known type it finds.
    auto filter = from_extension_as<EventFilter>(created.items_to_create[0].requested_parameters.filter);
    ASSERT_TRUE(filter) << filter.error().text;
    ASSERT_EQ(filter->select_clauses.size(), 2u);
    EXPECT_EQ(filter->select_clauses[0].browse_path[0].name, "Message");
    EXPECT_EQ(filter->select_clauses[1].index_range, "0:1");
    ASSERT_EQ(filter->where_clause.elements.size(), 3u);
    EXPECT_EQ(filter->where_clause.elements[1].filter_operator, FilterOperator::OfType);
    // The second operand of the Or, which refers to the GreaterThan element at index 2.
    auto element = from_extension_as<ElementOperand>(filter->where_clause.elements[0].filter_operands[1]);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->index, 2u);
    auto literal = from_extension_as<LiteralOperand>(filter->where_clause.elements[1].filter_operands[0]);
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->value, Value(Variant(ns0_node(2782))));
    auto attribute = from_extension_as<AttributeOperand>(filter->where_clause.elements[2].filter_operands[0]);
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->browse_path.elements[0].target_name.name, "Level");

    auto published = std::get<PublishResponse>(*decode_message(encode_message(publish)));
    ASSERT_EQ(published.notification_message.notification_data.size(), 2u);
    auto changes = from_extension(published.notification_message.notification_data[0]);
    ASSERT_TRUE(changes);
    // A reference into changes, which therefore has to stay alive until the last check on items.
    const auto& items = std::get<DataChangeNotification>(*changes).monitored_items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].client_handle, 7u);
    // Compares the whole DataValue, so the source timestamp is covered along with the number.
    EXPECT_EQ(items[0].value, sample_data_change().monitored_items[0].value);
    EXPECT_EQ(items[1].value.status, 0x40920000u);
    EXPECT_EQ(std::get<StatusChangeNotification>(*from_extension(published.notification_message.notification_data[1])).status,
              0x800A0000u);

    auto read = std::get<HistoryReadRequest>(*decode_message(encode_message(history)));
    auto details = from_extension_as<ReadProcessedDetails>(read.history_read_details);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->processing_interval, 1000.0);
    // The request left the configuration at its default, in which this flag is true; the check
    // shows that it is still true after the round trip.
    EXPECT_TRUE(details->aggregate_configuration.use_server_capabilities_defaults);
}

TEST(FilterServices, ABodyOpcCoreDecodedFieldByFieldDecodesTyped) {
    // opc-core's own decoder knows DataChangeNotification by its encoding id and turns the body
    // into a Structure; the registry still reads it as the typed notification.
    // TypeId i=811 (four-byte form), a binary body, its length, then the body.
    auto wire = hvx_test::bytes("01 00 2B 03  01");
    const auto body = encode_body(sample_data_change());
    // Writes the body length as four bytes, lowest first: a body of 300 bytes, 0x12C, would give
    // 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) wire.push_back(static_cast<std::uint8_t>(body.size() >> shift));
    wire.insert(wire.end(), body.begin(), body.end());
    opc_core::codec::Decoder d(wire, {}, false, true);
    auto object = opc_core::codec::decode_extension_object(d, std::string_view("NotificationData"));
    ASSERT_TRUE(object);
    // Makes sure that the body really arrived as a Structure. If it were still binary, the
    // conversion below would only repeat the ordinary path and prove nothing new.
    ASSERT_TRUE(std::holds_alternative<opc_core::Structure>(object->body));
    auto typed = from_extension_as<DataChangeNotification>(*object);
    ASSERT_TRUE(typed) << typed.error().text;
    EXPECT_EQ(typed->monitored_items[1].client_handle, 8u);
}

TEST(FilterServices, ExtensionObjectsThatHoldNoKnownStructureFail) {
    // A valid body of four bytes, 03 00 00 00, so the rows that use it with a wrong id can fail
    // only because of the id.
    const auto body = encode_body(ElementOperand{3});
    struct Case {
        const char* what;
        ExtensionObject object;
        std::uint32_t status;
    };
    // The status tells two kinds of failure apart. If the id doesn't lead to a known type, because
    // of its namespace, its string form or its number, the result is Bad_DataTypeIdUnknown. If
    // i=594 is recognised as ElementOperand but the body is absent, null, XML or of the wrong
    // length, it is Bad_DecodingError. Three bytes are one too few and five one too many, so
    // leftover bytes are refused as well.
    const Case cases[] = {
        {"another namespace", {NodeId{1, std::uint32_t{594}}, ExtensionObject::Binary{body}}, ua::status::Bad_DataTypeIdUnknown},
        {"a string id", {NodeId{0, std::string("594")}, ExtensionObject::Binary{body}}, ua::status::Bad_DataTypeIdUnknown},
        {"an unknown id", {ns0_node(999), ExtensionObject::Binary{body}}, ua::status::Bad_DataTypeIdUnknown},
        {"no body", {ns0_node(594), ExtensionObject::NoBody{}}, ua::status::Bad_DecodingError},
        {"a null body", {ns0_node(594), ExtensionObject::Binary{std::nullopt}}, ua::status::Bad_DecodingError},
        {"an XML body", {ns0_node(594), ExtensionObject::Xml{std::string("<x/>")}}, ua::status::Bad_DecodingError},
        {"a short body", {ns0_node(594), ExtensionObject::Binary{opc_core::ByteString{3, 0}}}, ua::status::Bad_DecodingError},
        {"trailing bytes", {ns0_node(594), ExtensionObject::Binary{opc_core::ByteString{3, 0, 0, 0, 0}}}, ua::status::Bad_DecodingError},
    };
    for (const auto& c : cases) {
        auto got = from_extension(c.object);
        ASSERT_FALSE(got) << c.what;
        EXPECT_EQ(got.error().status, c.status) << c.what;
    }
    // The object itself is well formed, but asking for a type it doesn't hold gives the same
    // status as an unknown id.
    auto wrong = from_extension_as<LiteralOperand>(to_extension(ElementOperand{3}));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().status, ua::status::Bad_DataTypeIdUnknown);
    // An encoding byte above 2 inside a message is a decoding error, not a crash or a skip.
    auto bytes = encode_message(Message(HistoryReadRequest{}));
    // The encoding id (4 bytes), the request header with null token, audit id and additional
    // header (29 bytes), then the details' null type id (2 bytes) and their encoding byte.
    ASSERT_EQ(bytes[4 + 29 + 2], 0);
    // Offset 35 has just been confirmed to hold 0, the mark for no body. Should the header change
    // its length, that check stops the test before a different byte is overwritten. The value 3 is
    // the first above the valid 0, 1 (binary) and 2 (XML).
    bytes[4 + 29 + 2] = 3;
    EXPECT_EQ(decode_message(bytes).error().status, ua::status::Bad_DecodingError);
}

}  // namespace
