// Modbus connections from someone else: an export file of Halvex or Pellam, and one entry as the
// application's transfer file hands it over. Any text is read or refused with its reason, and so is
// every entry of a file; an entry that reads exports (without its id) to an entry that reads back to
// the same connection. Sealed secrets stay closed: opening them stretches a passphrase on purpose.
#include "property.hpp"

#include <mb_ui/transfer/entry.hpp>
#include <mb_ui/transfer/file_read.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

void check_exports_back(const mb_engine::ConnectionProfile& profile) {
    nlohmann::json entry = mb_ui::transfer::export_connection(profile);
    entry.erase("id");
    const auto back = mb_ui::transfer::parse_entry(entry.dump());
    check(back.has_value(), "an exported entry reads back");
    check(back->profile == profile, "an exported entry reads back to the same connection");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto file = mb_ui::transfer::read_text(text, std::nullopt); !file) {
        check(!file.error().empty(), "a refused file says why");
    } else {
        for (const auto& entry : file->entries) {
            if (!entry) {
                check(!entry.error().empty(), "a refused entry says why");
                continue;
            }
            check(entry->profile.id.empty(), "an entry read from a file has no id");
            check_exports_back(entry->profile);
        }
    }

    if (const auto entry = mb_ui::transfer::parse_entry(text); !entry) {
        check(!entry.error().empty(), "a refused entry says why");
    } else {
        check_exports_back(entry->profile);
    }
    return 0;
}
