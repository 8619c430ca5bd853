#include "relocation_pages.hpp"

#include <tessel_ui/file_pages.hpp>

#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>

namespace halvex {
namespace {

using Table = std::span<const std::uint8_t>;

// Whether [begin, begin + size) lies inside a segment of the object mapped read-only from its file:
// only there is dropping pages safe, since they read back from the file unchanged.
bool in_read_only_segment(const dl_phdr_info& object, std::uintptr_t begin, std::uintptr_t size) {
    for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
        const std::uintptr_t start = object.dlpi_addr + segment.p_vaddr;
        if (begin >= start && begin + size <= start + segment.p_filesz) return true;
    }
    return false;
}

// The table at `address` as the object has it mapped, or an empty one. glibc rewrites the address
// in place to where the table was loaded; a loader that leaves the file's address leaves it
// relative to the object's base.
Table mapped_table(const dl_phdr_info& object, std::uintptr_t address, std::uintptr_t size) {
    if (address == 0 || size == 0) return {};
    if (!in_read_only_segment(object, address, size)) {
        address += object.dlpi_addr;
        if (!in_read_only_segment(object, address, size)) return {};
    }
    return {reinterpret_cast<const std::uint8_t*>(address), std::size_t(size)};
}

struct ObjectTables {
    Table relocations;      // DT_RELA
    Table plt_relocations;  // DT_JMPREL, when the object was bound as it loaded
};

ObjectTables tables_of(const dl_phdr_info& object) {
    ObjectTables tables;
    for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC) continue;
        std::uintptr_t rela = 0, rela_size = 0, plt = 0, plt_size = 0;
        bool bound_at_load = false;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + segment.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            switch (entry->d_tag) {
            case DT_RELA: rela = entry->d_un.d_ptr; break;
            case DT_RELASZ: rela_size = entry->d_un.d_val; break;
            case DT_JMPREL: plt = entry->d_un.d_ptr; break;
            case DT_PLTRELSZ: plt_size = entry->d_un.d_val; break;
            case DT_BIND_NOW: bound_at_load = true; break;
            case DT_FLAGS: bound_at_load |= (entry->d_un.d_val & DF_BIND_NOW) != 0; break;
            case DT_FLAGS_1: bound_at_load |= (entry->d_un.d_val & DF_1_NOW) != 0; break;
            default: break;
            }
        }
        tables.relocations = mapped_table(object, rela, rela_size);
        if (bound_at_load) tables.plt_relocations = mapped_table(object, plt, plt_size);
        break;
    }
    return tables;
}

// The program is the first object the loader lists.
int find_program_table(dl_phdr_info* program, std::size_t, void* out) {
    *static_cast<Table*>(out) = tables_of(*program).relocations;
    return 1;
}

int collect_tables(dl_phdr_info* object, std::size_t, void* out) {
    auto& all = *static_cast<std::vector<Table>*>(out);
    const ObjectTables tables = tables_of(*object);
    for (const Table& table : {tables.relocations, tables.plt_relocations})
        if (!table.empty()) all.push_back(table);
    return 0;
}

}  // namespace

std::span<const std::uint8_t> relocation_table() {
    Table table;
    dl_iterate_phdr(find_program_table, &table);
    return table;
}

std::vector<std::span<const std::uint8_t>> applied_relocation_tables() {
    std::vector<Table> tables;
    dl_iterate_phdr(collect_tables, &tables);
    return tables;
}

void give_back_relocation_pages() {
    for (const Table& table : applied_relocation_tables()) tessel_ui::give_back_file_pages(table);
}

}  // namespace halvex
