// The OPC UA plug-in's saved connections ("workspace.json"), hand-edited or left by another version:
// any text is read or refused with an error, and whatever is read writes a text that reads back to
// the same sites and profiles and writes the same text again.
#include "property.hpp"

#include <opc_ui/store/store.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace opc_ui::store;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = read_workspace_text(text);
    if (!file) return 0;
    const std::string written = workspace_text(file->sites, file->profiles);
    const auto back = read_workspace_text(written);
    check(back.has_value(), "a written workspace reads back");
    check(back->sites == file->sites && back->profiles == file->profiles, "a written workspace reads back unchanged");
    check(workspace_text(back->sites, back->profiles) == written, "writing is stable");
    return 0;
}
