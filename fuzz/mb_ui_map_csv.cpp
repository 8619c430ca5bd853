// The register-map CSV import, on whatever a spreadsheet or a hand edit leaves in a file: any text
// reads or is refused with a sentence; what reads exports to a text that reads back and exports to
// the same text again.
#include <mb_ui/map_editor/csv.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto registers = mb_ui::map_editor::read_map_csv(text);
    if (!registers) {
        if (registers.error().empty()) std::abort();
        return 0;
    }
    const std::string written = mb_ui::map_editor::map_csv_text(*registers);
    auto back = mb_ui::map_editor::read_map_csv(written);
    if (!back || back->size() != registers->size()) std::abort();
    if (mb_ui::map_editor::map_csv_text(*back) != written) std::abort();
    return 0;
}
