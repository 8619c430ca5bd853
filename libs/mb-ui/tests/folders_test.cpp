/*
 * Checks where the plug-in keeps its data, maps and recordings for the folders a host offers.
 */
#include <mb_ui/plugin/folders.hpp>

#include <gtest/gtest.h>

namespace {

using std::filesystem::path;

TEST(ModbusFolders, LieUnderTheApplicationFoldersElseUnderTheWorkingFolder) {
    struct Case {
        const char* name;
        halvex::HostFolders host;
        path data, maps, recordings;
    };
    // The application folders split the result: data lies under the first, maps and recordings
    // under the second. Without them all three share "halvex-data/modbus" under the working
    // folder, and an empty working folder leaves that path relative.
    const Case cases[] = {
        {"app_folders", {halvex::HostFolders::App{"/c/halvex", "/d/halvex"}, "/work", "/tmp"},
         "/c/halvex/modbus", "/d/halvex/modbus/maps", "/d/halvex/modbus/recordings"},
        {"no_app_folders", {std::nullopt, "/work", "/tmp"},
         "/work/halvex-data/modbus", "/work/halvex-data/modbus/maps", "/work/halvex-data/modbus/recordings"},
        {"no_working_folder", {std::nullopt, path(), "/tmp"},
         "halvex-data/modbus", "halvex-data/modbus/maps", "halvex-data/modbus/recordings"},
    };
    for (const auto& c : cases) {
        const mb_ui::plugin::Folders folders = mb_ui::plugin::folders_in(c.host);
        EXPECT_EQ(folders.data, c.data) << c.name;
        EXPECT_EQ(folders.maps, c.maps) << c.name;
        EXPECT_EQ(folders.recordings, c.recordings) << c.name;
    }
}

}  // namespace
