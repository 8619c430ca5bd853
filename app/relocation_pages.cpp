#include "relocation_pages.hpp"

#include <tessel_ui/file_pages.hpp>

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>

namespace halvex {
namespace {

struct Table {
    std::uintptr_t begin = 0;
    std::uintptr_t size = 0;
};

// Whether [begin, begin + size) lies inside a segment of the program mapped read-only from its
// file: only there is dropping pages safe, since they read back from the file unchanged.
bool in_read_only_segment(const dl_phdr_info& program, std::uintptr_t begin, std::uintptr_t size) {
    for (ElfW(Half) i = 0; i < program.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = program.dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
        const std::uintptr_t start = program.dlpi_addr + segment.p_vaddr;
        if (begin >= start && begin + size <= start + segment.p_filesz) return true;
    }
    return false;
}

// The program is the first object the loader lists.
int find_relocation_table(dl_phdr_info* program, std::size_t, void* out) {
    Table& table = *static_cast<Table*>(out);
    for (ElfW(Half) i = 0; i < program->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = program->dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC) continue;
        std::uintptr_t address = 0, size = 0;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(program->dlpi_addr + segment.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_RELA) address = entry->d_un.d_ptr;
            if (entry->d_tag == DT_RELASZ) size = entry->d_un.d_val;
        }
        if (address == 0 || size == 0) break;
        // glibc rewrites the address in place to where the table was loaded; a loader that leaves
        // the file's address leaves it relative to the program's base.
        if (in_read_only_segment(*program, address, size)) table = {address, size};
        else if (in_read_only_segment(*program, program->dlpi_addr + address, size))
            table = {program->dlpi_addr + address, size};
        break;
    }
    return 1;
}

}  // namespace

std::span<const std::uint8_t> relocation_table() {
    Table table;
    dl_iterate_phdr(find_relocation_table, &table);
    return {reinterpret_cast<const std::uint8_t*>(table.begin), std::size_t(table.size)};
}

void give_back_relocation_pages() { tessel_ui::give_back_file_pages(relocation_table()); }

}  // namespace halvex
