// OPC UA connections from someone else: the connections export file ("opc-ui-connections.json") and
// one entry as the application's transfer file hands it over. Any text reads or is refused with its
// reason; what reads exports to a text that reads back to the same connections (an export asks for
// no password it lacks), and an entry's profile has a name and an opc.tcp:// URL.
#include "property.hpp"

#include <opc_ui/transfer/connections_file.hpp>
#include <opc_ui/transfer/entry.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;

void check_file(std::string_view text) {
    const auto profiles = opc_ui::transfer::read_export_text(text);
    if (!profiles) {
        check(!profiles.error().empty(), "a refused file says why");
        return;
    }
    opc_ui::store::Store store;
    std::vector<std::string> ids;
    for (const auto& p : *profiles) {
        check(opc_ui::store::is_plain_id(p.id), "a read profile's id is a plain slug");
        ids.push_back(p.id);
        store.profiles.push_back(p);
        store.profiles.back().password_missing = false;
        if (std::find(store.sites.begin(), store.sites.end(), p.site) == store.sites.end()) store.sites.push_back(p.site);
    }
    const auto back = opc_ui::transfer::read_export_text(opc_ui::transfer::export_text(store, ids));
    check(back.has_value(), "an export of what was read reads back");
    check(*back == store.profiles, "an export of what was read reads back unchanged");
}

void check_entry(std::string_view text) {
    auto entry = opc_ui::transfer::read_entry(text);
    if (!entry) {
        check(!entry.error().empty(), "a refused entry says why");
        return;
    }
    check(entry->url.starts_with("opc.tcp://"), "an entry's profile has an opc.tcp:// URL");
    const auto preview = opc_ui::transfer::preview_entry(text);
    check(preview.has_value() && preview->name == entry->name, "an entry that reads has a preview");
    opc_ui::store::Profile profile = *entry;
    profile.id.clear();
    const auto back = opc_ui::transfer::read_entry(opc_ui::transfer::entry_text(profile));
    check(back.has_value(), "an exported entry reads back");
    check(*back == profile, "an exported entry reads back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_file(text);
    check_entry(text);
    return 0;
}
