/*
 * Checks how resolve_app_dirs picks the config and data folders from an environment and an account
 * home. Each table row carries its inputs and the expected pair of paths, and runs as a test of
 * its own. The two callables handed to the resolver answer from the row alone, so a case needs no
 * change to the process environment.
 */
#include "../app_dirs.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

struct DirsCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::optional<std::string> account_home;
    // nullopt means that the resolver must give no folders at all.
    std::optional<std::pair<std::string, std::string>> expected;  // config, data
};

// A non-empty HALVEX_CONFIG_DIR names both folders as it stands, with no "halvex" appended. The
// XDG values do get that suffix, and count only when absolute: "cfg" is passed over for
// /home/op/.config.
const DirsCase dirs_cases[] = {
    {"config_dir_names_both", {{"HALVEX_CONFIG_DIR", "/tmp/x"}, {"HOME", "/home/op"}}, "/home/op",
     std::pair{"/tmp/x", "/tmp/x"}},
    {"config_dir_relative_kept", {{"HALVEX_CONFIG_DIR", "rel/dir"}}, std::nullopt, std::pair{"rel/dir", "rel/dir"}},
    {"config_dir_empty_is_unset", {{"HALVEX_CONFIG_DIR", ""}, {"HOME", "/home/op"}}, std::nullopt,
     std::pair{"/home/op/.config/halvex", "/home/op/.local/share/halvex"}},
    {"config_dir_empty_without_home", {{"HALVEX_CONFIG_DIR", ""}}, std::nullopt, std::nullopt},
    {"xdg_defaults_under_home", {{"HOME", "/home/op"}}, std::nullopt,
     std::pair{"/home/op/.config/halvex", "/home/op/.local/share/halvex"}},
    {"absolute_xdg_used",
     {{"HOME", "/home/op"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
     std::nullopt,
     std::pair{"/cfg/halvex", "/dat/halvex"}},
    {"relative_xdg_ignored",
     {{"HOME", "/home/op"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}},
     std::nullopt,
     std::pair{"/home/op/.config/halvex", "/home/op/.local/share/halvex"}},
    {"empty_home_falls_back_to_account", {{"HOME", ""}}, "/var/lib/op",
     std::pair{"/var/lib/op/.config/halvex", "/var/lib/op/.local/share/halvex"}},
    {"no_home_at_all", {}, std::nullopt, std::nullopt},
};

class AppDirsRules : public testing::TestWithParam<DirsCase> {};

TEST_P(AppDirsRules, ResolveLikeXdg) {
    const auto& c = GetParam();
    auto env = [&](const char* name) -> std::optional<std::string> {
        auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        // An empty value is returned as an empty string, so the rows can tell "set but empty" from
        // "not set".
        return it->second;
    };
    auto dirs = halvex::resolve_app_dirs(env, [&] { return c.account_home; });
    if (!c.expected) {
        EXPECT_FALSE(dirs);
        return;
    }
    // Must stop the test here, since the next lines dereference the optional.
    ASSERT_TRUE(dirs);
    EXPECT_EQ(dirs->config.string(), c.expected->first);
    EXPECT_EQ(dirs->data.string(), c.expected->second);
}

// Googletest needs these names unique and free of punctuation, so a new row's name must be too.
INSTANTIATE_TEST_SUITE_P(Table, AppDirsRules, testing::ValuesIn(dirs_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
