#include "../relocation_pages.hpp"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// The table's pages go back to the system and read again from the program's file: what the
// program sees of the table afterwards is what it saw before, entry for entry.
TEST(RelocationPages, TheTableReadsTheSameAfterItsPagesWentBack) {
    const std::span<const std::uint8_t> table = halvex::relocation_table();
    ASSERT_GT(table.size(), 4096u * 2) << "a position-independent program has a table of several pages";
    ASSERT_EQ(table.size() % sizeof(ElfW(Rela)), 0u);
    const std::vector<std::uint8_t> before(table.begin(), table.end());
    halvex::give_back_relocation_pages();
    EXPECT_TRUE(std::equal(table.begin(), table.end(), before.begin()));
    // Twice is as harmless as once.
    halvex::give_back_relocation_pages();
    EXPECT_TRUE(std::equal(table.begin(), table.end(), before.begin()));
}

}  // namespace
