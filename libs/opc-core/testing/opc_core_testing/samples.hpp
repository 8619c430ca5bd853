// Sample service bodies built from the value model, shared by the codec tests.
#pragma once

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/writer.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace samples {

using namespace opc_core;

// Fields keep the order of the list. OPC UA binary carries no field names, so callers must list
// them in the order the standard defines. The values are copied, because the elements of an
// initializer list are const.
inline Structure make(std::string name, std::initializer_list<std::pair<const char*, Variant>> fields) {
    Structure s{std::move(name), {}};
    for (const auto& [field, value] : fields) s.fields.push_back(StructureField{field, value});
    return s;
}

// For array fields of a structure; `list({})` is an empty array. An array as the value of a node
// is a `VariantArray` with an element type, as in `publish_response`.
inline Variant list(std::vector<Variant> elements) { return Variant{VariantList{std::move(elements)}}; }
inline Variant text(const char* s) { return Variant{NullableString{s}}; }
inline Variant u32(std::uint32_t v) { return Variant{v}; }
inline Variant i32(std::int32_t v) { return Variant{v}; }
// A `DataValue` can itself contain a `Variant`, so it goes into one through `Box`. The overloads
// let callers write `boxed` for all three types.
inline Variant boxed(DataValue dv) { return Variant{Box<DataValue>{std::move(dv)}}; }
inline Variant boxed(ExtensionObject eo) { return Variant{Box<ExtensionObject>{std::move(eo)}}; }
inline Variant boxed(DiagnosticInfo info) { return Variant{Box<DiagnosticInfo>{std::move(info)}}; }

// The timestamp is a constant count of 100-nanosecond ticks, so the same handle gives the same
// structure on every call.
inline Structure request_header(std::uint32_t handle = 1) {
    return make("RequestHeader", {{"AuthenticationToken", Variant{NodeId{0, 1001u}}},
                                  {"Timestamp", Variant{DateTime{133'537'680'000'000'000}}},
                                  {"RequestHandle", u32(handle)},
                                  {"ReturnDiagnostics", u32(0)},
                                  {"AuditEntryId", Variant{NullableString{}}},
                                  {"TimeoutHint", u32(10'000)},
                                  {"AdditionalHeader", boxed(ExtensionObject{})}});
}

// The default handle equals that of `request_header`, so a sample request and response match as a
// pair unless a test passes another handle.
inline Structure response_header(std::uint32_t handle = 1) {
    return make("ResponseHeader", {{"Timestamp", Variant{DateTime{133'537'680'000'000'000}}},
                                   {"RequestHandle", u32(handle)},
                                   {"ServiceResult", Variant{StatusCode{0}}},
                                   {"ServiceDiagnostics", boxed(DiagnosticInfo{})},
                                   {"StringTable", list({})},
                                   {"AdditionalHeader", boxed(ExtensionObject{})}});
}

inline Structure read_request() {
    // Both entries read the same string NodeId in namespace 2 and differ only in the attribute: 13
    // is Value and 4 is DisplayName.
    auto item = [](std::uint32_t id) {
        return Variant{make("ReadValueId", {{"NodeId", Variant{NodeId{2, std::string("Pump.Speed")}}},
                                            {"AttributeId", u32(id)},
                                            {"IndexRange", Variant{NullableString{}}},
                                            {"DataEncoding", Variant{QualifiedName{}}}})};
    };
    return make("ReadRequest", {{"RequestHeader", Variant{request_header()}},
                                {"MaxAge", Variant{0.0}},
                                {"TimestampsToReturn", i32(0)},
                                {"NodesToRead", list({item(13), item(4)})}});
}

// `count` sets the size of the body; 0 gives an empty result list.
inline Structure read_response(std::size_t count) {
    std::vector<Variant> results;
    for (std::size_t i = 0; i < count; ++i) {
        DataValue dv;
        // Value and timestamps depend on the index, which makes each result recognizable. Result 3
        // holds 1.5, with both timestamps 3 ticks (300 ns) after the base.
        dv.value.emplace(Variant{static_cast<double>(i) * 0.5});
        dv.status = 0;
        dv.source_timestamp = 133'537'680'000'000'000 + static_cast<std::int64_t>(i);
        dv.server_timestamp = 133'537'680'000'000'000 + static_cast<std::int64_t>(i);
        results.push_back(boxed(std::move(dv)));
    }
    return make("ReadResponse", {{"ResponseHeader", Variant{response_header()}},
                                 {"Results", list(std::move(results))},
                                 {"DiagnosticInfos", Variant{VariantList{}}}});
}

// A PublishResponse carrying one DataChangeNotification with a few value kinds.
inline Structure publish_response() {
    auto item = [](std::uint32_t handle, Value value) {
        DataValue dv;
        dv.value = std::move(value);
        // The two top bits are zero, so the severity is still good, but the code is not the plain
        // 0 used in `read_response`. The server timestamp stays unset here, so a `DataValue` with
        // only some of its members is covered too.
        dv.status = 0x00000480;
        dv.source_timestamp = 133'537'680'000'000'000;
        dv.source_picoseconds = 10;
        return Variant{make("MonitoredItemNotification", {{"ClientHandle", u32(handle)}, {"Value", boxed(dv)}})};
    };
    std::vector<Variant> matrix;
    // Six elements, to match the dimensions 2 and 3 given below; the last dimension varies
    // fastest, so the rows are 0 1 2 and 3 4 5. Changing one means changing the other.
    for (int i = 0; i < 6; ++i) matrix.emplace_back(static_cast<float>(i));
    Structure notification = make(
        "DataChangeNotification",
        {{"MonitoredItems",
          list({item(1, Value{Variant{NullableString{"running"}}}),
                item(2, Value{VariantArray{BuiltinType::Float, matrix, std::vector<std::int32_t>{2, 3}}}),
                item(3, Value{Variant{LocalizedText{"en", "Pump"}}})})},
         {"DiagnosticInfos", list({})}});
    // The notification travels inside an `ExtensionObject`, whose type id 811 tells a decoder
    // which structure the body holds. Sequence number 7 also appears among the available numbers
    // of the response below.
    Structure message = make("NotificationMessage",
                             {{"SequenceNumber", u32(7)},
                              {"PublishTime", Variant{DateTime{133'537'680'000'000'000}}},
                              {"NotificationData", list({boxed(ExtensionObject{NodeId{0, 811u}, notification})})}});
    // Only two members are set, in contrast to the empty `DiagnosticInfo` in the response header.
    DiagnosticInfo diagnostic;
    diagnostic.symbolic_id = 1;
    diagnostic.additional_info = std::string("queue full");
    return make("PublishResponse", {{"ResponseHeader", Variant{response_header(9)}},
                                    {"SubscriptionId", u32(3)},
                                    {"AvailableSequenceNumbers", list({u32(6), u32(7)})},
                                    {"MoreNotifications", Variant{false}},
                                    {"NotificationMessage", Variant{message}},
                                    {"Results", list({Variant{StatusCode{0}}})},
                                    {"DiagnosticInfos", list({boxed(diagnostic)})}});
}

// Gives the bare structure without a type id; chunk builders put that in front themselves.
// `EXPECT_TRUE` records a failure but does not stop the test, so after a write error the caller
// still receives whatever bytes the writer holds.
inline std::vector<std::uint8_t> encode(const Structure& structure) {
    codec::writer::Writer w;
    auto written = codec::writer::write_structure(w, structure);
    EXPECT_TRUE(written) << (written ? std::string() : written.error().text());
    return w.bytes;
}

}  // namespace samples
