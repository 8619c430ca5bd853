#include <hvx_test/source_tree.hpp>

namespace hvx_test {

std::filesystem::path source_path(std::string_view relative) {
    return std::filesystem::path(HVX_SOURCE_DIR) / relative;
}

}  // namespace hvx_test
