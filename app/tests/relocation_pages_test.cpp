#include "../relocation_pages.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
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

// Whether the page at `address` is in this process's resident memory (/proc/self/pagemap); nothing
// when the system does not tell.
std::optional<bool> resident(const void* address) {
    std::FILE* pagemap = std::fopen("/proc/self/pagemap", "rb");
    if (!pagemap) return std::nullopt;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::uint64_t entry = 0;
    const bool read = std::fseek(pagemap, long(reinterpret_cast<std::uintptr_t>(address) / page * sizeof entry), SEEK_SET) == 0 &&
                      std::fread(&entry, sizeof entry, 1, pagemap) == 1;
    std::fclose(pagemap);
    if (!read) return std::nullopt;
    return (entry >> 63) != 0;
}

// The libraries' tables go back with the program's: the loader applied them before main, and a
// table reads the same afterwards, from its file.
TEST(RelocationPages, EveryLoadedObjectsTablesGoBackAndReadTheSame) {
    const std::vector<std::span<const std::uint8_t>> tables = halvex::applied_relocation_tables();
    std::set<const void*> objects;
    for (const auto& table : tables) {
        Dl_info info{};
        ASSERT_NE(dladdr(table.data(), &info), 0);
        objects.insert(info.dli_fbase);
    }
    EXPECT_GT(objects.size(), 1u) << "the libraries linked with the program have tables of their own";
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables.front().data(), halvex::relocation_table().data()) << "the program's table comes first";

    std::vector<std::vector<std::uint8_t>> before;
    for (const auto& table : tables) before.emplace_back(table.begin(), table.end());
    // A page wholly inside each table of a few pages, away from its ends (those pages hold other data).
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<const void*> inside;
    for (const auto& table : tables)
        if (table.size() > 3 * page)
            inside.push_back(reinterpret_cast<const void*>((reinterpret_cast<std::uintptr_t>(table.data()) / page + 2) * page));
    ASSERT_GT(inside.size(), 1u) << "the program's table and a library's span several pages";

    halvex::give_back_relocation_pages();
    for (const void* at : inside) {
        const std::optional<bool> in_memory = resident(at);
        if (!in_memory) GTEST_SKIP() << "the system does not tell which pages are resident";
        EXPECT_FALSE(*in_memory) << at;
    }
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_TRUE(std::equal(tables[i].begin(), tables[i].end(), before[i].begin())) << "table " << i;
    for (const void* at : inside) EXPECT_EQ(resident(at), true) << "read again from the file: " << at;
}

}  // namespace
