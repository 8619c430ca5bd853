#include <mb_ui/file_paths.hpp>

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
    EXPECT_EQ(mb_ui::views::tilde_path("/home/anna/x", ann), "/home/anna/x");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", home("/home/ann/")), "~/maps");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", home(std::nullopt)), "/home/ann/maps");
    EXPECT_EQ(mb_ui::views::tilde_path("/home/ann/maps", home("")), "/home/ann/maps");
}

TEST(UnusedPath, NumbersTheNameWhileOneIsTaken) {
    hvx_test::TempDir dir;
    EXPECT_EQ(mb_ui::files::unused_path(dir / "log.txt"), dir / "log.txt");
    hvx_test::write_text(dir / "log.txt", "1");
    hvx_test::write_text(dir / "log-2.txt", "2");
    EXPECT_EQ(mb_ui::files::unused_path(dir / "log.txt"), dir / "log-3.txt");
}

}  // namespace
