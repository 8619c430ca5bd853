// The call view's request preview: the MethodsToCall length, then the CallMethodRequest's ObjectId,
// MethodId and InputArguments in OPC UA binary, and the length alone when the inputs cannot be encoded.
#include <opc_ui/call/view.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

const NodeId request_objects{0, std::uint32_t{85}};  // two-byte NodeId: 00 55
const NodeId request_start{2, std::uint32_t{7}};     // four-byte NodeId: 01 02 07 00

TEST(CallRequestPreview, EncodesTheRequestAfterItsArrayLength) {
    struct Case {
        const char* name;
        std::vector<Value> inputs;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no inputs", {}, {0x01, 0, 0, 0, 0x00, 0x55, 0x01, 0x02, 0x07, 0x00, 0, 0, 0, 0}},
        {"an Int32 and a Boolean",
         {Value(Variant(std::int32_t{5})), Value(Variant(true))},
         {0x01, 0, 0, 0, 0x00, 0x55, 0x01, 0x02, 0x07, 0x00, 0x02, 0, 0, 0, 0x06, 0x05, 0, 0, 0, 0x01, 0x01}},
        {"an Int32 array",
         {Value(opc_core::VariantArray{opc_core::BuiltinType::Int32,
                                       std::vector<Variant>{Variant(std::int32_t{1}), Variant(std::int32_t{2})},
                                       std::nullopt})},
         {0x01, 0, 0, 0, 0x00, 0x55, 0x01, 0x02, 0x07, 0x00, 0x01, 0, 0, 0, 0x86, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0,
          0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::call::request_bytes(request_objects, request_start, c.inputs), c.bytes) << c.name;
}

TEST(CallRequestPreview, AnInputThatCannotBeEncodedLeavesTheLengthAlone) {
    // Two elements that claim to be a 3 x 1 matrix.
    const std::vector<Value> inputs{Value(opc_core::VariantArray{
        opc_core::BuiltinType::Int32, std::vector<Variant>{Variant(std::int32_t{1}), Variant(std::int32_t{2})},
        std::vector<std::int32_t>{3, 1}})};
    EXPECT_EQ(opc_ui::call::request_bytes(request_objects, request_start, inputs), (Bytes{0x01, 0, 0, 0}));
}

}  // namespace
