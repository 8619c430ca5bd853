// Schema-driven decoding of service bodies: the field tree, the values and the failures.
#include <opc_core_testing/samples.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace opc_core;
using namespace opc_core::codec;
using namespace samples;
using hvx_test::bytes;
using K = DecodeErrorKind;

// The name must be one the table holds, because the row is returned by reference.
const Schema& schema(std::string_view name) {
    const Schema* s = structure_by_name(name);
    EXPECT_NE(s, nullptr) << name;
    return *s;
}

// One node as "depth name type = text" for compact comparisons.
std::string line(const DecodedField& f) {
    // Two spaces per level turn depth into indentation, so the expected lists below also check how
    // the nodes nest.
    return std::string(f.depth * 2, ' ') + std::string(f.name.view()) + " " + std::string(f.type_name.view()) + " = " +
           f.value_text;
}

// Nodes keep the order in which they were recorded: a container comes before its children, and
// children follow the order on the wire.
std::vector<std::string> lines(const Decoder& d) {
    std::vector<std::string> out;
    for (const auto& f : d.fields) out.push_back(line(f));
    return out;
}

TEST(DecodeStructure, ReadRequestTree) {
    const auto body = encode(read_request());
    Decoder d(body, Limits{}, true, true);
    auto got = decode_structure(d, schema("ReadRequest"));
    ASSERT_TRUE(got) << got.error().path << ": " << got.error().text();
    EXPECT_EQ(d.position, body.size());
    EXPECT_EQ(*got, read_request());
    // The request structure itself has no node, so its fields start at depth 0. Structures have an
    // empty text, an array shows its item count and gets an extra "length" child, and a display
    // hint adds a meaning in parentheses, as in "13 (Value)".
    const std::vector<std::string> expected = {
        "RequestHeader RequestHeader = ",
        "  AuthenticationToken NodeId = i=1001",
        "  Timestamp DateTime = 2024-03-01 12:00:00.000Z",
        "  RequestHandle UInt32 = 1",
        "  ReturnDiagnostics UInt32 = 0",
        "  AuditEntryId String = null (-1)",
        "  TimeoutHint UInt32 = 10000",
        "  AdditionalHeader ExtensionObject = null (TypeId i=0, no body)",
        "MaxAge Double = 0",
        "TimestampsToReturn Int32 = 0 (Source)",
        "NodesToRead ReadValueId[] = 2 items",
        "  length Int32 = 2",
        "  [0] ReadValueId = ",
        "    NodeId NodeId = ns=2;s=Pump.Speed",
        "    AttributeId UInt32 = 13 (Value)",
        "    IndexRange String = null (-1)",
        "    DataEncoding QualifiedName = null",
        "  [1] ReadValueId = ",
        "    NodeId NodeId = ns=2;s=Pump.Speed",
        "    AttributeId UInt32 = 4 (DisplayName)",
        "    IndexRange String = null (-1)",
        "    DataEncoding QualifiedName = null",
    };
    EXPECT_EQ(lines(d), expected);
    // Byte ranges nest: a container spans its children.
    const auto& header = d.fields[0];
    EXPECT_TRUE(header.is_container);
    EXPECT_EQ(header.start, 0u);
    // Node 7 is AdditionalHeader, the last of the header's seven children, so the header must end
    // where that child ends.
    EXPECT_EQ(header.end, d.fields[7].end);
    EXPECT_EQ(d.fields.back().end, body.size());
    // The stack of containers still being filled must be empty after a successful decode, or some
    // node would lack its end.
    EXPECT_TRUE(d.open.empty());
}

TEST(DecodeStructure, WithoutValuesTheTreeIsTheSame) {
    const auto body = encode(read_request());
    Decoder with(body, Limits{}, true, true);
    ASSERT_TRUE(decode_structure(with, schema("ReadRequest")));
    // With recording on and values off, the result carries just the type name, while the tree must
    // not lose or change a line.
    Decoder without(body, Limits{}, true, false);
    auto got = decode_structure(without, schema("ReadRequest"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type_name, "ReadRequest");
    EXPECT_TRUE(got->fields.empty());
    EXPECT_EQ(lines(without), lines(with));
}

TEST(DecodeStructure, NestedExtensionObjectsAndDataValues) {
    const auto body = encode(publish_response());
    Decoder d(body, Limits{}, true, true);
    auto got = decode_structure(d, schema("PublishResponse"));
    ASSERT_TRUE(got) << got.error().path << ": " << got.error().text();
    EXPECT_EQ(*got, publish_response());
    // Compares whole lines, leading spaces included, so a node with the right text at the wrong
    // depth does not count as found.
    auto has = [&](const std::string& text) {
        auto all = lines(d);
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    EXPECT_TRUE(has("    [0] ExtensionObject = DataChangeNotification"));
    EXPECT_TRUE(has("      TypeId NodeId = i=811 DataChangeNotification_Encoding_DefaultBinary"));
    EXPECT_TRUE(has("      Encoding Byte = 0x01 binary body"));
    // The mask is the sum of the bits of the parts present: 0x01 + 0x02 + 0x04 + 0x10 = 0x17. The
    // DiagnosticInfo mask further down works the same way, 0x01 + 0x10 = 0x11.
    EXPECT_TRUE(has("            EncodingMask Byte = 0x17 Value + StatusCode + SourceTimestamp + SourcePicoseconds"));
    EXPECT_TRUE(has("            Value Variant = String \"running\""));
    EXPECT_TRUE(has("            Value Variant = Float [2x3] 0, 1, 2, 3, 4, 5"));
    EXPECT_TRUE(has("            Value Variant = LocalizedText \"Pump\" (en)"));
    EXPECT_TRUE(has("            StatusCode StatusCode = 0x00000480 Good, Overflow"));
    EXPECT_TRUE(has("            SourcePicoseconds UInt16 = 10"));
    EXPECT_TRUE(has("    EncodingMask Byte = 0x11 SymbolicId + AdditionalInfo"));
    EXPECT_TRUE(has("    AdditionalInfo String = \"queue full\""));
    EXPECT_TRUE(has("  ServiceDiagnostics DiagnosticInfo = null (mask 0x00)"));
}

TEST(DecodeStructure, ArrayLengths) {
    // FindServersRequest: RequestHeader, EndpointUrl, LocaleIds (-1), ServerUris (empty).
    auto request = make("FindServersRequest", {{"RequestHeader", Variant{request_header()}},
                                               {"EndpointUrl", text("opc.tcp://h:4840")},
                                               {"LocaleIds", Variant{VariantList{}}},
                                               {"ServerUris", list({})}});
    const auto body = encode(request);
    Decoder d(body, Limits{}, true, true);
    auto got = decode_structure(d, schema("FindServersRequest"));
    ASSERT_TRUE(got);
    // A null array (length -1) and an empty one (length 0) are different values and must stay so
    // after decoding.
    EXPECT_EQ(*got, request);
    auto all = lines(d);
    // Each of the two arrays without elements records two nodes, itself and its length, which
    // makes the last four lines.
    const std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"LocaleIds String[] = null", "  length Int32 = -1 (null)",
                                              "ServerUris String[] = 0 items", "  length Int32 = 0"}));
}

TEST(DecodeStructure, ArrayThatCannotFit) {
    auto body = encode(make("BrowseRequest", {{"RequestHeader", Variant{request_header()}},
                                              {"View", Variant{make("ViewDescription", {{"ViewId", Variant{NodeId{}}},
                                                                                        {"Timestamp", Variant{DateTime{}}},
                                                                                        {"ViewVersion", u32(0)}})}},
                                              {"RequestedMaxReferencesPerNode", u32(1000)},
                                              {"NodesToBrowse", list({})}}));
    // The empty NodesToBrowse at the end is nothing but its 4-byte length. Cutting it off lets the
    // next lines put a different length in the same place.
    body.resize(body.size() - 4);
    const std::size_t length_at = body.size();
    for (auto b : bytes("E8030000")) body.push_back(b);  // 1,000 elements
    // A BrowseDescription takes at least 17 bytes, so 1,000 of them need 17,000 and only 100
    // follow. The decoder can refuse the array from its length alone, before it reserves room or
    // reads an element.
    body.resize(body.size() + 100);
    Decoder d(body, Limits{}, true, true);
    auto got = decode_structure(d, schema("BrowseRequest"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, (K{K::ArrayDoesNotFit{1000, 100}}));
    EXPECT_EQ(got.error().path, "NodesToBrowse");
    // The error points just behind the length, where the first element would start.
    EXPECT_EQ(got.error().offset, length_at + 4);
}

TEST(DecodeStructure, FailingScalarFieldPointsAtItsFirstByte) {
    // Hello with a truncated EndpointUrl: the String needs 10 bytes, 2 follow.
    auto body = bytes("00000000 00000100 00000100 00000000 00000000 0A000000 6162");
    Decoder d(body, Limits{}, true, true);
    auto got = decode_structure(d, schema("Hello"));
    ASSERT_FALSE(got);
    // The five UInt32 fields fill bytes 0 to 19 and the String's length bytes 20 to 23. Of the 10
    // bytes it announces 2 are there, so 8 are missing at the input's end, 26.
    EXPECT_EQ(got.error().kind, (K{K::NeedMore{8, 26}}));
    EXPECT_EQ(got.error().path, "EndpointUrl");
    EXPECT_EQ(got.error().offset, 20u);
    // The decoder goes back to the start of the failed field, its length included, and not to the
    // place where the bytes ran out.
    EXPECT_EQ(d.position, 20u);
    const std::vector<std::string> expected = {
        "ProtocolVersion UInt32 = 0",        "ReceiveBufferSize UInt32 = 65536 bytes",
        "SendBufferSize UInt32 = 65536 bytes", "MaxMessageSize UInt32 = 0 (no limit)",
        "MaxChunkCount UInt32 = 0 (no limit)",
    };
    // The failed field leaves no node; the five fields before it stay.
    EXPECT_EQ(lines(d), expected);
}

TEST(DecodeStructure, ErrorPathNamesTheElement) {
    auto response = read_response(3);
    auto body = encode(response);
    // The third DataValue's Value starts after the header, the array length and two DataValues.
    Decoder probe(body, Limits{}, false, true);
    // Decodes the header alone, merely to learn where it ends, so the test does not depend on the
    // header's size.
    ASSERT_TRUE(decode_builtin(probe, std::string_view("ResponseHeader"), FieldType{"ResponseHeader"}, DisplayHint::Plain));
    // Mask byte, Variant (type byte plus 8 bytes of value), StatusCode and two timestamps: 30
    // bytes per DataValue. The sum must follow any change to what read_response puts into its
    // results.
    const std::size_t element_size = 1 + 9 + 4 + 8 + 8;
    // Skips the 4-byte array length, two whole elements and the third element's mask, 65 bytes
    // after the header in all, and lands on the type byte of the third Variant.
    const std::size_t third_value = probe.position + 4 + 2 * element_size + 1;
    body[third_value] = 0x3F;  // type 63 is not a built-in type
    Decoder d(body, Limits{}, true, true);
    auto got = decode_structure(d, schema("ReadResponse"));
    ASSERT_FALSE(got);
    // The path is put together from the containers around the failure, with indexes counted from
    // 0, so the third element is [2].
    EXPECT_EQ(got.error().path, "Results[2].Value");
    EXPECT_EQ(got.error().kind, (K{K::BadVariantMask{0x3F}}));
    EXPECT_EQ(got.error().offset, third_value);
    // The nodes recorded before the failure stay; the open containers keep end == start.
    EXPECT_EQ(d.open.size(), 2u);
    EXPECT_EQ(d.fields[d.open.back()].start, d.fields[d.open.back()].end);
}

// ---- ExtensionObject ----

Structure user_name_token() {
    // Encodes to 30 bytes: 4 + 8 for "username", 4 + 3 for "bob", 4 + 3 for the password and 4 for
    // the null String. The length tests below count on this size and on the null String being
    // last.
    return make("UserNameIdentityToken", {{"PolicyId", text("username")},
                                          {"UserName", text("bob")},
                                          {"Password", Variant{NullableByteString{ByteString{1, 2, 3}}}},
                                          {"EncryptionAlgorithm", Variant{NullableString{}}}});
}

// Lays out TypeId, Encoding, Length and body. For the numeric id 324 the TypeId takes 4 bytes, so
// Encoding is at index 4, Length at 5 and the body starts at 9.
std::vector<std::uint8_t> extension_object_bytes(const ExtensionObject& eo) {
    codec::writer::Writer w;
    EXPECT_TRUE(codec::writer::write_extension_object(w, eo));
    return w.bytes;
}

TEST(DecodeExtensionObject, NullTypeIdWithoutBodyIsOneLeaf) {
    // A two-byte NodeId for i=0 and the encoding 0 for "no body". This pair is shown as a single
    // leaf without child nodes.
    auto body = bytes("00 00 00");
    Decoder d(body, Limits{}, true, true);
    auto got = decode_extension_object(d, std::string_view("AdditionalHeader"));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, ExtensionObject{});
    EXPECT_EQ(lines(d), std::vector<std::string>{"AdditionalHeader ExtensionObject = null (TypeId i=0, no body)"});
    EXPECT_FALSE(d.fields[0].is_container);

    // Form 0x01 with namespace 2 and the little-endian id 0x1389, which is 5001. There is no body
    // either, but the TypeId is not null, so the text names it.
    auto other = bytes("01 02 8913 00");
    Decoder d2(other, Limits{}, true, true);
    ASSERT_TRUE(decode_extension_object(d2, std::string_view("X")));
    EXPECT_EQ(d2.fields[0].value_text, "ns=2;i=5001, no body");
}

TEST(DecodeExtensionObject, KnownBodyDecodesByItsSchema) {
    const auto body = extension_object_bytes(ExtensionObject{NodeId{0, 324u}, user_name_token()});
    Decoder d(body, Limits{}, true, true);
    auto got = decode_extension_object(d, std::string_view("UserIdentityToken"));
    ASSERT_TRUE(got);
    // Because the TypeId leads to a schema, the body comes back as a Structure and not as raw
    // bytes.
    EXPECT_EQ(std::get<Structure>(got->body), user_name_token());
    // The fields of the body sit directly below the ExtensionObject, on the same level as TypeId,
    // Encoding and Length, with no node for the structure in between.
    const std::vector<std::string> expected = {
        "UserIdentityToken ExtensionObject = UserNameIdentityToken",
        "  TypeId NodeId = i=324 UserNameIdentityToken_Encoding_DefaultBinary",
        "  Encoding Byte = 0x01 binary body",
        "  Length Int32 = 30 bytes",
        "  PolicyId String = \"username\"",
        "  UserName String = \"bob\"",
        "  Password ByteString = 3 bytes",
        "  EncryptionAlgorithm String = null (-1)",
    };
    EXPECT_EQ(lines(d), expected);
}

TEST(DecodeExtensionObject, BodyLongerThanTheStructure) {
    auto body = extension_object_bytes(ExtensionObject{NodeId{0, 324u}, user_name_token()});
    body[5] += 4;  // the Length after TypeId (4 bytes) and Encoding
    // Four more zero bytes make the declared 34 available. The length check therefore passes, and
    // the surplus shows only after the structure has used its 30.
    body.resize(body.size() + 4);
    Decoder d(body, Limits{}, true, true);
    auto got = decode_extension_object(d, std::string_view("T"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, (K{K::BodyLengthMismatch{34, 30}}));
    EXPECT_EQ(got.error().text(), "the body declares 34 bytes but the structure uses 30");
    EXPECT_EQ(d.end, body.size());  // the window is restored
}

TEST(DecodeExtensionObject, BodyShorterThanTheStructureFailsAgainstTheBodyEnd) {
    auto body = extension_object_bytes(ExtensionObject{NodeId{0, 324u}, user_name_token()});
    // Only the declared length shrinks, to 26; all 30 body bytes are still in the input.
    body[5] -= 4;  // the last String's length no longer fits in the body
    Decoder d(body, Limits{}, false, true);
    auto got = decode_extension_object(d, std::string_view("T"));
    ASSERT_FALSE(got);
    // The body now ends at 9 + 26 = 35, exactly where the last String begins, so its 4-byte length
    // is missing. That the bytes do exist beyond 35 must not help: a body may not read past its
    // own end.
    EXPECT_EQ(got.error().kind, (K{K::NeedMore{4, 35}}));
    EXPECT_EQ(got.error().path, "T.EncryptionAlgorithm");
}

TEST(DecodeExtensionObject, UnknownAndXmlBodiesStayRaw) {
    // No schema belongs to this TypeId, so the bytes are kept as they are and the tree shows a
    // "not decoded" node in their place.
    const auto body = extension_object_bytes(ExtensionObject{NodeId{2, 5001u}, ExtensionObject::Binary{ByteString{1, 2}}});
    Decoder d(body, Limits{}, true, true);
    auto got = decode_extension_object(d, std::string_view("X"));
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<ExtensionObject::Binary>(got->body).bytes, (ByteString{1, 2}));
    EXPECT_EQ(lines(d), (std::vector<std::string>{"X ExtensionObject = ns=2;i=5001", "  TypeId NodeId = ns=2;i=5001",
                                                  "  Encoding Byte = 0x01 binary body", "  Length Int32 = 2 bytes",
                                                  "  Body Byte[] = not decoded"}));

    // The TypeId is one with a schema, yet an XML body is not decoded by it. The node then shows
    // the plain id "i=324" and not the structure's name.
    const auto xml = extension_object_bytes(ExtensionObject{NodeId{0, 324u}, ExtensionObject::Xml{std::string("<a/>")}});
    Decoder d2(xml, Limits{}, true, true);
    auto got2 = decode_extension_object(d2, std::string_view("X"));
    ASSERT_TRUE(got2);
    EXPECT_EQ(std::get<ExtensionObject::Xml>(got2->body).text, "<a/>");
    EXPECT_EQ(d2.fields[0].value_text, "i=324");
    EXPECT_EQ(d2.fields.back().value_text, "XML, not decoded");
}

TEST(DecodeExtensionObject, BadEncodingAndLengths) {
    struct Case {
        const char* name;
        std::string hex;
        K::Data kind;
        std::uint64_t offset;
    };
    // The TypeId "00 00" puts Encoding at offset 2 and Length at offset 3. The bytes 01 00 00 01
    // are 16,777,217, one above the limit. In the fourth row 2 of 5 announced bytes follow, so 3
    // are missing at the end, 9, yet the offset still points at the Length.
    const Case cases[] = {
        {"encoding_3", "00 00 03", K::BadExtensionObjectEncoding{3}, 2},
        {"length_minus_2", "00 00 01 FEFFFFFF", K::InvalidLength{-2}, 3},
        {"length_past_limit", "00 00 01 01000001", K::TooLong{16'777'217, 16'777'216}, 3},
        {"length_past_input", "00 00 01 05000000 0102", K::NeedMore{3, 9}, 3},
        {"type_id_encoding", "07", K::BadNodeIdEncoding{7}, 0},
    };
    for (const auto& c : cases) {
        auto body = bytes(c.hex);
        Decoder d(body, Limits{}, true, true);
        auto got = decode_extension_object(d, std::string_view("X"));
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().kind.data, c.kind) << c.name;
        EXPECT_EQ(got.error().offset, c.offset) << c.name;
        // After a failure the position equals the reported offset, and the nesting depth is back
        // at 0, even though the decoder left in the middle of an object.
        EXPECT_EQ(d.position, c.offset) << c.name;
        EXPECT_EQ(d.depth, 0u) << c.name;
    }
    EXPECT_EQ((K{K::BadExtensionObjectEncoding{3}}.text()), "ExtensionObject encoding 0x03 is not defined");
}

// ---- DataValue and DiagnosticInfo ----

TEST(DecodeDataValue, MaskTexts) {
    auto value_only = bytes("01 06 2A000000");
    Decoder d(value_only, Limits{}, true, true);
    auto got = decode_data_value(d, std::string_view("Value"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value, Value{Variant{std::int32_t{42}}});
    // Without a StatusCode bit in the mask the status counts as Good, and the text of the mask
    // says so.
    EXPECT_EQ(lines(d), (std::vector<std::string>{"Value DataValue = ", "  EncodingMask Byte = 0x01 Value · Good is implied",
                                                  "  Value Variant = Int32 42"}));

    auto empty = bytes("00");
    Decoder d2(empty, Limits{}, true, true);
    ASSERT_TRUE(decode_data_value(d2, std::string_view("V")));
    EXPECT_EQ(lines(d2), (std::vector<std::string>{"V DataValue = ", "  EncodingMask Byte = 0x00 empty"}));

    // The bits 0x80 and 0x40 stand for no part. They are tolerated: nothing is read for them, the
    // result equals a default DataValue, and the text keeps the raw mask.
    auto unnamed_bits = bytes("C0");
    Decoder d3(unnamed_bits, Limits{}, true, true);
    auto got3 = decode_data_value(d3, std::string_view("V"));
    ASSERT_TRUE(got3);
    EXPECT_EQ(*got3, DataValue{});
    EXPECT_EQ(d3.fields[1].value_text, "0xC0 empty");
}

TEST(DecodeDataValue, ValueFailureRewindsToTheValue) {
    // The mask 0x03 announces a Value and a StatusCode. The Variant begins at byte 1 and cannot be
    // read, so error and position both point there and not at the mask.
    auto body = bytes("03 1A");
    Decoder d(body, Limits{}, true, true);
    auto got = decode_data_value(d, std::string_view("V"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().path, "V.Value");
    EXPECT_EQ(got.error().offset, 1u);
    EXPECT_EQ(d.position, 1u);
    // The suppress counter, like the depth, must return to 0 on the way out of a failure.
    EXPECT_EQ(d.suppress, 0u);
}

TEST(DecodeDiagnosticInfo, TheLocaleComesBeforeTheLocalizedText) {
    // By bit value LocalizedText would come first, but on the wire the Locale does. The first
    // number, 7, must therefore end up in locale and the second, 9, in localized_text; reading in
    // bit order would swap them without any error.
    auto both = bytes("0C 07000000 09000000");  // mask: LocalizedText 0x04 | Locale 0x08
    Decoder d(both, Limits{}, true, true);
    auto got = decode_diagnostic_info(d, std::string_view("D"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->locale, 7);
    EXPECT_EQ(got->localized_text, 9);
    EXPECT_EQ(lines(d), (std::vector<std::string>{"D DiagnosticInfo = ", "  EncodingMask Byte = 0x0C LocalizedText + Locale",
                                                  "  Locale Int32 = 7", "  LocalizedText Int32 = 9"}));
}

TEST(DecodeDiagnosticInfo, EmptyCollapsesAndDeepChainsFail) {
    auto empty = bytes("00");
    Decoder d(empty, Limits{}, true, true);
    ASSERT_TRUE(decode_diagnostic_info(d, std::string_view("D")));
    // An empty mask at the top level gives one leaf, with no EncodingMask child.
    EXPECT_EQ(lines(d), std::vector<std::string>{"D DiagnosticInfo = null (mask 0x00)"});

    // Bit 0x40 announces an inner DiagnosticInfo, so each byte opens one more level.
    std::vector<std::uint8_t> chain(33, 0x40);
    chain.push_back(0x00);  // 33 levels that each announce an inner one, then an empty 34th
    Decoder d2(chain, Limits{}, true, true);
    auto got = decode_diagnostic_info(d2, std::string_view("D"));
    ASSERT_FALSE(got);
    // The 33rd level is one too many, and the error carries the limit itself, not the depth
    // reached.
    EXPECT_EQ(got.error().kind, (K{K::TooDeep{32}}));
    EXPECT_EQ(d2.depth, 0u);

    // 31 announcing bytes and the empty last one make exactly 32 levels, the deepest chain that is
    // still accepted.
    std::vector<std::uint8_t> fits(31, 0x40);
    fits.push_back(0x00);  // 32 levels
    Decoder d3(fits, Limits{}, false, true);
    ASSERT_TRUE(decode_diagnostic_info(d3, std::string_view("D")));
}

// ---- Truncation ----

TEST(Truncation, EveryPrefixOfASampleBodyFailsCleanly) {
    const auto body = encode(publish_response());
    const Schema& publish = schema("PublishResponse");
    // Recording takes its own steps while decoding, so both modes have to withstand a cut at every
    // position.
    for (bool record : {true, false}) {
        // Runs from the empty input up to one byte short of the whole body.
        for (std::size_t n = 0; n < body.size(); ++n) {
            // A copy of exactly n bytes, so the end of the vector is also the end of the decoder's
            // input.
            std::vector<std::uint8_t> prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
            Decoder d(prefix, Limits{}, record, true);
            auto got = decode_structure(d, publish);
            // Fatal, because the lines after it read the error, which exists only if decoding
            // failed.
            ASSERT_FALSE(got) << "a prefix of " << n << " bytes decoded";
            // Wherever the cut falls, neither the error, the position nor a recorded node may
            // point beyond the n bytes that exist, and both counters must be unwound.
            EXPECT_LE(got.error().offset, n);
            EXPECT_EQ(d.depth, 0u);
            EXPECT_EQ(d.suppress, 0u);
            EXPECT_LE(d.position, n);
            for (const auto& f : d.fields) EXPECT_LE(f.end, n);
        }
        // The full body must decode, which shows that the failures above come from the cut and not
        // from the sample.
        Decoder whole(body, Limits{}, record, true);
        ASSERT_TRUE(decode_structure(whole, publish));
    }
}

}  // namespace
