// Node references of a watch list file: read or refused without a crash, and what is read is
// stored as a text that reads back to the same reference.
#include <opc_core/watchlist/node_ref.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace watchlist = opc_core::watchlist;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)watchlist::parse_plain_node_id(input);
    auto node = watchlist::parse_node_ref(input);
    if (!node) return 0;
    auto again = watchlist::parse_node_ref(watchlist::node_ref_text(*node));
    if (!again || !(*again == *node)) std::abort();
    return 0;
}
