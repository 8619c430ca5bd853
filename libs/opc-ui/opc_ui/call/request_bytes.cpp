#include <opc_ui/call/request_bytes.hpp>

#include <opc_core/codec/writer.hpp>

namespace opc_ui::call {

std::vector<std::uint8_t> request_bytes(const opc_core::NodeId& object, const opc_core::NodeId& method,
                                        std::span<const opc_core::Value> inputs) {
    namespace writer = opc_core::codec::writer;
    std::vector<opc_core::Variant> arguments;
    arguments.reserve(inputs.size());
    for (const opc_core::Value& input : inputs) arguments.emplace_back(opc_core::Box<opc_core::Value>(input));
    const opc_core::Structure request{
        "CallMethodRequest",
        {{"ObjectId", opc_core::Variant(object)},
         {"MethodId", opc_core::Variant(method)},
         {"InputArguments", opc_core::Variant(opc_core::VariantList(std::move(arguments)))}}};
    const std::vector<std::uint8_t> one_request{0x01, 0x00, 0x00, 0x00};
    writer::Writer w;
    w.bytes = one_request;
    if (!writer::write_structure(w, request)) return one_request;
    return std::move(w.bytes);
}

}  // namespace opc_ui::call
