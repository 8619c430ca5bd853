// NodeId and ExpandedNodeId texts as users type them and files hold them: read or refused without
// a crash, and what is read is written as a text that reads back to the same id.
#include <opc_core/nodeid/text.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace text = opc_core::nodeid::text;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto id = text::parse_node_id(input)) {
        auto again = text::parse_node_id(text::node_id_text(*id));
        if (!again || !(*again == *id)) std::abort();
    }
    if (auto expanded = text::parse_expanded_node_id(input)) {
        auto again = text::parse_expanded_node_id(text::expanded_node_id_text(*expanded));
        if (!again || !(*again == *expanded)) std::abort();
    }
    return 0;
}
