/*
 * Tests the binary encoding of OPC UA service messages against fixed bytes, by round trips and
 * with bad input. encode_message puts the type id in front of the body and decode_message picks
 * the variant alternative from it, while encode_body leaves the id out and decode_body takes it as
 * an argument. Several round trips compare the re-encoded bytes with the first encoding, which
 * needs no equality operator on the structs, and then check chosen fields by value.
 * decode_message_into writes over a message the caller keeps, so it is run over the contents of
 * other messages. The tests share no state and can run in any order.
 */
#include <ua/wire/services.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua::wire;

// The table must hold one entry per alternative of Message in strictly rising binary_id order; the
// strict comparison also rules out two entries with the same id. An id outside the table, such as
// 999, gives no name.
TEST(Services, RegistryIsSortedAndNamesEveryMessage) {
    auto kinds = message_types();
    ASSERT_EQ(kinds.size(), std::variant_size_v<Message>);
    for (std::size_t i = 1; i < kinds.size(); ++i) EXPECT_LT(kinds[i - 1].binary_id, kinds[i].binary_id);
    EXPECT_EQ(message_name(428), "GetEndpointsRequest");
    EXPECT_EQ(message_name(446), "OpenSecureChannelRequest");
    EXPECT_EQ(message_name(631), "ReadRequest");
    EXPECT_FALSE(message_name(999));
}

// Fixes the bytes themselves, since a round trip would also pass if encoder and decoder agreed on
// a wrong layout. Numbers go out low byte first: 446 is 0x01BE and becomes BE 01, 10000 is 0x2710
// and becomes 10 27 00 00, 60000 is 0xEA60 and becomes 60 EA 00 00.
TEST(Services, OpenSecureChannelRequestHasTheStandardLayout) {
    OpenSecureChannelRequest request;
    request.request_header.request_handle = 1;
    request.request_header.timeout_hint = 10000;
    request.request_type = SecurityTokenRequestType::Renew;
    // An empty nonce is not a null one: it goes out as length 0, four zero bytes, where the null
    // audit string in the header goes out as FF FF FF FF.
    request.client_nonce = opc_core::ByteString{};
    request.requested_lifetime = 60000;
    const auto bytes = encode_message(request);
    // NodeId i=446 (four-byte form), NodeId null, DateTime 0, handle 1, diagnostics 0, audit null,
    // hint 10000, additional header null; version 0, Renew, None, empty nonce, 60000.
    EXPECT_EQ(bytes, hvx_test::bytes("01 00 BE 01  00 00  00 00 00 00 00 00 00 00  01 00 00 00  00 00 00 00"
                                     "  FF FF FF FF  10 27 00 00  00 00 00"
                                     "  00 00 00 00  01 00 00 00  01 00 00 00  00 00 00 00  60 EA 00 00"));
    // The result needs a name of its own because got refers into it.
    auto back = decode_message(bytes);
    ASSERT_TRUE(back) << back.error().text;
    const auto& got = std::get<OpenSecureChannelRequest>(*back);
    EXPECT_EQ(got.request_type, SecurityTokenRequestType::Renew);
    EXPECT_EQ(got.requested_lifetime, 60000u);
    EXPECT_EQ(got.client_nonce, opc_core::ByteString{});
    // Reaches the header without naming the message type, and must find the same field that was
    // set on the concrete request.
    EXPECT_EQ(request_header_of(*back)->timeout_hint, 10000u);
}

TEST(Services, EndpointsRoundTripWithNullsAndNesting) {
    GetEndpointsResponse response;
    response.response_header.service_result = 0x80340000;
    // One present string and one null one: the comparison at the end fails if the null entry comes
    // back as an empty string.
    response.response_header.string_table = {std::string("a"), std::nullopt};
    EndpointDescription endpoint;
    endpoint.endpoint_url = "opc.tcp://h:1/p";
    endpoint.server.application_name = {std::string("en"), std::string("Server")};
    endpoint.server.discovery_urls = {std::string("opc.tcp://h:1/p")};
    endpoint.security_policy_uri = "http://opcfoundation.org/UA/SecurityPolicy#None";
    endpoint.user_identity_tokens = {UserTokenPolicy{std::string("anon"), UserTokenType::Anonymous, {}, {}, {}}};
    endpoint.security_level = 3;
    // Two equal endpoints, with the checks made on the second. If the first were read a byte too
    // short or too long, the second would start in the wrong place.
    response.endpoints = {endpoint, endpoint};
    auto back = decode_message(encode_message(response));
    ASSERT_TRUE(back) << back.error().text;
    const auto& got = std::get<GetEndpointsResponse>(*back);
    ASSERT_EQ(got.endpoints.size(), 2u);
    EXPECT_EQ(got.endpoints[1].endpoint_url, endpoint.endpoint_url);
    EXPECT_EQ(got.endpoints[1].server.application_name, endpoint.server.application_name);
    EXPECT_EQ(got.endpoints[1].user_identity_tokens[0].policy_id, "anon");
    EXPECT_EQ(got.endpoints[1].security_level, 3);
    EXPECT_EQ(got.response_header.string_table, response.response_header.string_table);
    EXPECT_EQ(response_header_of(*back)->service_result, 0x80340000u);
}

TEST(Services, DecodeRefusesUnknownTruncatedAndTrailingBytes) {
    auto bytes = encode_message(FindServersRequest{});
    // 01 is the four-byte NodeId form, 00 the namespace and E7 03 the id 0x03E7, which is 999. The
    // id itself is well formed but belongs to no message, hence a status other than
    // Bad_DecodingError.
    EXPECT_EQ(decode_message(hvx_test::bytes("01 00 E7 03")).error().status, ua::status::Bad_ServiceUnsupported);
    // Cuts the message at every length from 0 to one byte short of whole, so the end of input
    // falls inside the type id, between fields and inside them.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(decode_message(std::span(bytes).first(n)).error().status, ua::status::Bad_DecodingError) << n;
    // The message is complete before this byte, so the failure shows that decoding must use up the
    // whole input.
    bytes.push_back(0);
    EXPECT_EQ(decode_message(bytes).error().status, ua::status::Bad_DecodingError);
    // A huge array count fails before anything is reserved.
    auto huge = encode_message(FindServersResponse{});
    // A default response ends in the four-byte count of its array, which is cut off here so that
    // another can take its place.
    huge.resize(huge.size() - 4);
    // Appends FF FF FF 7F, low byte first: 0x7FFFFFFF or 2147483647, the largest signed 32-bit
    // count, with no element behind it.
    for (int i = 0; i < 4; ++i) huge.push_back(i == 3 ? 0x7F : 0xFF);
    EXPECT_EQ(decode_message(huge).error().status, ua::status::Bad_DecodingError);
}

}  // namespace

namespace {

using namespace ua::wire;

TEST(Services, SessionAttributeAndSubscriptionMessagesRoundTrip) {
    ReadRequest read;
    read.max_age = 0;
    read.timestamps_to_return = TimestampsToReturn::Neither;
    read.nodes_to_read = {ReadValueId{opc_core::NodeId{2, std::string("Temp")}, 13, std::string("1:2"), {0, std::nullopt}}};
    ReadResponse read_back;
    opc_core::DataValue value;
    value.value = opc_core::Value(opc_core::Variant(std::int32_t{42}));
    value.status = 0x00000000;
    value.source_timestamp = 132'000'000'000'000'000;
    // A filled value beside a default one: the second must not pick up fields from the first.
    read_back.results = {value, opc_core::DataValue{}};
    CallRequest call;
    call.methods_to_call = {CallMethodRequest{opc_core::NodeId{1, std::uint32_t{5}}, opc_core::NodeId{1, std::uint32_t{6}},
                                              std::vector{opc_core::Value(opc_core::Variant(1.5)), opc_core::Value()}}};
    PublishResponse publish;
    publish.subscription_id = 3;
    publish.available_sequence_numbers = {1, 2};
    publish.more_notifications = true;
    // The notification stays an extension object, a type id with a raw body, so the two bytes must
    // pass through unread.
    publish.notification_message.notification_data = {opc_core::ExtensionObject{opc_core::NodeId{1, std::uint32_t{811}},
                                                                                opc_core::ExtensionObject::Binary{opc_core::ByteString{1, 2}}}};
    CreateSessionResponse session;
    session.session_id = opc_core::NodeId{1, opc_core::Guid{1, 2, 3, {}}};
    session.revised_session_timeout = 60000;
    // Two default endpoints take the nested structs through with nothing set in them.
    session.server_endpoints.resize(2);
    BrowseResponse browse;
    ReferenceDescription reference;
    reference.node_id.node_id = opc_core::NodeId{0, std::uint32_t{85}};
    reference.browse_name = {0, std::string("Objects")};
    reference.node_class = NodeClass::Object;
    browse.results = {BrowseResult{0, opc_core::ByteString{9}, {reference}}};
    ActivateSessionRequest activate;
    // The type id tells the reader which struct the body holds, because encode_body does not write
    // it. Adding 0u makes the constant an unsigned int, to fit the numeric form of NodeId.
    activate.user_identity_token = opc_core::ExtensionObject{
        opc_core::NodeId{0, AnonymousIdentityToken::binary_id + 0u},
        opc_core::ExtensionObject::Binary{encode_body(AnonymousIdentityToken{std::string("anonymous")})}};

    // The two default messages at the end cover requests in which nothing was set.
    for (const Message& message : std::vector<Message>{read, read_back, call, publish, session, browse, activate,
                                                       CloseSessionRequest{}, CreateSubscriptionRequest{}}) {
        const auto bytes = encode_message(message);
        ASSERT_FALSE(bytes.empty()) << message.index();
        auto back = decode_message(bytes);
        ASSERT_TRUE(back) << message.index() << ": " << back.error().text;
        EXPECT_EQ(back->index(), message.index());
        // Equal bytes show that nothing the encoder writes was lost or changed. A field left out
        // in both directions would not show here, which is why some fields are also checked by
        // value after the loop.
        EXPECT_EQ(encode_message(*back), bytes) << message.index();
    }
    // The decoded message is a temporary, so the response is taken out by value; a reference into
    // it would dangle after this statement.
    auto got = std::get<ReadResponse>(*decode_message(encode_message(read_back)));
    EXPECT_EQ(got.results[0], value);
    auto browsed = std::get<BrowseResponse>(*decode_message(encode_message(browse)));
    EXPECT_EQ(browsed.results[0].references[0].browse_name.name, "Objects");
    EXPECT_EQ(browsed.results[0].references[0].node_class, NodeClass::Object);
    auto called = std::get<CallRequest>(*decode_message(encode_message(call)));
    EXPECT_EQ(called.methods_to_call[0].inputs()[0], opc_core::Value(opc_core::Variant(1.5)));
    // The second input was a default Value, and must come back as a null in its place and not be
    // dropped from the list.
    EXPECT_TRUE(called.methods_to_call[0].inputs()[1].is_null());
    // The body carries no type id, so the caller has to hand over the one that belongs to it.
    auto token = decode_body(AnonymousIdentityToken::binary_id, encode_body(AnonymousIdentityToken{std::string("anonymous")}));
    ASSERT_TRUE(token);
    EXPECT_EQ(std::get<AnonymousIdentityToken>(*token).policy_id, "anonymous");
}

// Decoded over a kept message, a body gives what it gives decoded fresh: nothing of what the kept
// message held stays behind, whether it had more elements, longer strings or other forms.
TEST(Services, DecodingOverAKeptMessageLeavesNothingOfIt) {
    // The smallest of the three read requests: one node with a numeric id and no index range.
    // Decoded over the large one, it must shrink the array and clear the strings.
    ReadRequest small;
    small.nodes_to_read = {ReadValueId{opc_core::NodeId{0, std::uint32_t{2258}}, 13, std::nullopt, {}}};
    ReadRequest large;
    large.request_header.authentication_token = opc_core::NodeId{1, std::string("a session token of some length")};
    large.request_header.audit_entry_id = std::string("audit entry");
    large.request_header.additional_header = opc_core::ExtensionObject{
        opc_core::NodeId{1, std::uint32_t{9}}, opc_core::ExtensionObject::Binary{opc_core::ByteString{1, 2, 3}}};
    large.max_age = 500;
    large.timestamps_to_return = TimestampsToReturn::Server;
    for (int i = 0; i < 3; ++i)
        large.nodes_to_read.push_back(ReadValueId{opc_core::NodeId{2, "Storage.T301.Level.Long.Name." + std::to_string(i)}, 13,
                                                  std::string("0:9"), {0, std::string("Default Binary")}});
    // Same message type and element count as large, but with a default header and other NodeId
    // forms, so that a kept string id has to give way to a GUID, a shorter string and a number.
    ReadRequest other_forms = large;
    other_forms.request_header = {};
    other_forms.nodes_to_read[0].node_id = opc_core::NodeId{2, opc_core::Guid{1, 2, 3, {}}};
    other_forms.nodes_to_read[1] = ReadValueId{opc_core::NodeId{2, std::string("short")}, 1, std::nullopt, {}};
    // 70000 is above 65535, the largest id the four-byte form can hold, so this one takes the
    // longer numeric form.
    other_forms.nodes_to_read[2].node_id = opc_core::NodeId{3, std::uint32_t{70'000}};
    CallRequest call;
    call.methods_to_call = {CallMethodRequest{opc_core::NodeId{1, std::uint32_t{5}}, opc_core::NodeId{1, std::uint32_t{6}},
                                              std::vector{opc_core::Value(opc_core::Variant(1.5)), opc_core::Value()}}};
    // Null inputs, to be decoded over a call that kept two of them, and the other way round.
    CallRequest call_without_inputs;
    call_without_inputs.methods_to_call = {CallMethodRequest{opc_core::NodeId{1, std::uint32_t{5}}, opc_core::NodeId{1, std::uint32_t{7}}, std::nullopt}};
    PublishRequest publish;
    publish.subscription_acknowledgements = {{1, 7}, {2, 9}};
    const std::vector<Message> messages{small, large, other_forms, call, call_without_inputs, publish, PublishRequest{},
                                        CloseSessionRequest{}};
    // Tries all 64 ordered pairs of the 8 messages, including each over itself and over messages
    // of another type.
    for (const Message& kept : messages)
        for (const Message& message : messages) {
            // A new copy for each pair, because decoding overwrites it and the next pair needs the
            // kept message whole.
            Message into = kept;
            const auto bytes = encode_message(message);
            ASSERT_TRUE(decode_message_into(bytes, into)) << kept.index() << " over " << message.index();
            EXPECT_EQ(into.index(), message.index());
            EXPECT_EQ(encode_message(into), bytes) << message.index() << " decoded over " << kept.index();
        }
    // An unknown id must be reported here too, even though the target already holds a valid
    // message.
    Message into = large;
    EXPECT_EQ(decode_message_into(hvx_test::bytes("01 00 E7 03"), into).error().status, ua::status::Bad_ServiceUnsupported);
}

TEST(Services, ACallWithoutInputsSendsANullArrayAndReadsBothForms) {
    CallRequest call;
    const opc_core::NodeId object{1, std::uint32_t{5}}, method{1, std::uint32_t{6}};
    call.methods_to_call = {CallMethodRequest{object, method, {}}};
    // The body starts with the request header, so only its tail is compared below.
    auto bytes = encode_body(call);
    // One method: object ns=1;i=5 and method ns=1;i=6 in the four-byte form, then the inputs' length.
    const auto end = hvx_test::bytes("01 00 00 00  01 01 05 00  01 01 06 00  FF FF FF FF");
    // The expected tail is 16 bytes; with a shorter body the iterator subtraction below would step
    // in front of the beginning.
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(end.size()), bytes.end()), end);
    // A server reads a null list and an empty one alike, and each encodes again as it came.
    for (const std::uint8_t length : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
        // Both lengths consist of four equal bytes, so one fill value is enough: FF four times is
        // -1, a null array, and 00 four times is 0, an empty one.
        std::fill(bytes.end() - 4, bytes.end(), length);
        auto back = decode_body(CallRequest::binary_id, bytes);
        ASSERT_TRUE(back) << back.error().text;
        // The cast prints 255 or 0 on failure; a uint8_t would be streamed as a character.
        EXPECT_EQ(encode_body(*back), bytes) << int{length};
    }
}

}  // namespace

namespace {

using namespace ua::wire;

TEST(Services, MonitoredItemsHistoryAndDataTypesRoundTrip) {
    CreateMonitoredItemsRequest create;
    create.subscription_id = 4;
    MonitoredItemCreateRequest item;
    item.item_to_monitor.node_id = opc_core::NodeId{2, std::string("x")};
    item.requested_parameters = {7, 250.0, {}, 10, true};
    // The same item twice, so that the checks on the second also show that the first was read to
    // its exact end.
    create.items_to_create = {item, item};
    HistoryReadRequest history;
    // The details are wrapped like an identity token: the id of the struct, then its body without
    // the id.
    history.history_read_details = opc_core::ExtensionObject{
        opc_core::NodeId{0, std::uint32_t{ReadRawModifiedDetails::binary_id}},
        opc_core::ExtensionObject::Binary{encode_body(ReadRawModifiedDetails{false, {1}, {2}, 100, true})}};
    history.nodes_to_read = {HistoryReadValueId{opc_core::NodeId{}, std::nullopt, {}, std::nullopt}};
    TranslateBrowsePathsToNodeIdsRequest translate;
    translate.browse_paths = {BrowsePath{opc_core::NodeId{0, std::uint32_t{84}},
                                         {{RelativePathElement{{}, false, true, {0, std::string("Objects")}}}}}};
    // ServerStatusDataType and Argument are plain data types, yet they are alternatives of Message
    // too and go through the same calls as the services.
    ServerStatusDataType status;
    status.build_info.product_name = "Halvex";
    status.state = ServerState::Running;
    // The rank of -1 goes out as FF FF FF FF and must come back negative, not as a large unsigned
    // number.
    Argument argument{std::string("in"), opc_core::NodeId{0, std::uint32_t{11}}, -1, {}, {}};

    for (const Message& message : std::vector<Message>{create, history, translate, status, argument, RepublishRequest{},
                                                       SetPublishingModeRequest{}, DeleteMonitoredItemsResponse{}}) {
        const auto bytes = encode_message(message);
        auto back = decode_message(bytes);
        ASSERT_TRUE(back) << message.index() << ": " << back.error().text;
        EXPECT_EQ(encode_message(*back), bytes) << message.index();
    }
    auto created = std::get<CreateMonitoredItemsRequest>(*decode_message(encode_message(create)));
    EXPECT_EQ(created.items_to_create[1].requested_parameters.sampling_interval, 250.0);
    EXPECT_TRUE(created.items_to_create[1].requested_parameters.discard_oldest);
    auto arg = std::get<Argument>(*decode_body(Argument::binary_id, encode_body(argument)));
    EXPECT_EQ(arg.value_rank, -1);
    EXPECT_EQ(arg.name, "in");
}

}  // namespace
