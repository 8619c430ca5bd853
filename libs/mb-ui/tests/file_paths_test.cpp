/*
 * Checks how a path is shortened to "~" for a HOME value handed in by each test, so the real
 * environment plays no part.
 */
#include <mb_ui/views/file_paths.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

namespace {

hvx_core::EnvLookup home(std::optional<std::string> value) {
    return [value](const char* name) { return std::string_view(name) == "HOME" ? value : std::nullopt; };
}

TEST(TildePath, HomeByWholeComponents) {
    const auto ann = home("/home/ann");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", ann), "~/maps");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann", ann), "~/");
    // "/home/anna" begins with the characters of "/home/ann" but is another folder, so it stays
    // whole.
    EXPECT_EQ(mb_ui::views::tilde_path("/home/anna/x", ann), "/home/anna/x");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", home("/home/ann/")), "~/maps");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", home(std::nullopt)), "/home/ann/maps");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", home("")), "/home/ann/maps");
}

}  // namespace
