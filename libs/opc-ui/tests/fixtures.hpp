// The hand-written files of tests/fixtures and small helpers around them.
#pragma once

#include <opc_ui/profile.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace opc_ui_test {

inline std::string fixture(std::string_view name) {
    return hvx_test::read_text(std::filesystem::path(OPC_UI_FIXTURES) / name);
}

// The profile read straight from `text` (a test's own literal: a parse error fails the test).
inline hvx_core::Result<opc_ui::Profile> read_text(std::string_view text,
                                                   opc_ui::ReadMode mode = opc_ui::ReadMode::File) {
    auto tree = hvx_core::json::parse_tree(text);
    EXPECT_TRUE(tree) << tree.error();
    if (!tree) return hvx_core::fail(tree.error());
    return opc_ui::read_profile(*tree, mode);
}

}  // namespace opc_ui_test
