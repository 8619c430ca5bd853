// The hand-written files of tests/fixtures and small helpers around them.
#pragma once

#include <opc_ui/store/profile.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_test/source_tree.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace opc_ui_test {

inline std::string fixture(std::string_view name) {
    return hvx_test::read_text(hvx_test::source_path("libs/opc-ui/tests/fixtures") / name);
}

// The profile read straight from `text` (a test's own literal: a parse error fails the test).
inline hvx_core::Result<opc_ui::store::Profile> read_text(std::string_view text,
                                                   opc_ui::store::ReadMode mode = opc_ui::store::ReadMode::File) {
    auto tree = hvx_core::json::parse_tree(text);
    EXPECT_TRUE(tree) << tree.error();
    if (!tree) return hvx_core::fail(tree.error());
    return opc_ui::store::read_profile(*tree, mode);
}

// A saved connection without security that logs in with `login`; it points the advertised address
// elsewhere, which the engine must never be given.
inline opc_ui::store::Profile login_profile(opc_ui::store::Login login = opc_ui::store::Anonymous{}, std::string id = "boiler-house") {
    opc_ui::store::Profile p;
    p.id = std::move(id);
    p.name = "Boiler house";
    p.url = "opc.tcp://plc-7:4840/ua";
    p.advertised_endpoint_url = "opc.tcp://elsewhere:4840";
    p.policy = "None";
    p.mode = opc_ui::store::SecurityMode::None;
    p.login = std::move(login);
    return p;
}

}  // namespace opc_ui_test
