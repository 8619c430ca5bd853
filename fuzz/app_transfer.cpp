// The connections transfer file a user imports into the application: our own export with its
// sites and each protocol's entries, or a Pellam or Tamsel export. Any text reads or is refused
// with its reason, and so is every entry; an entry that reads holds one compact JSON object, a site
// has an id and a name, and what reads, written again as our own file, reads back the same.
#include "property.hpp"

#include "transfer/file_read.hpp"

#include <hvx_core/json_tree.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;
using halvex::transfer::TransferEntry;
using halvex::transfer::TransferFile;
using Json = nlohmann::json;

// The file's readable entries and its sites as our own file holds them.
std::string own_file_of(const TransferFile& file) {
    Json connections = Json::array();
    for (const TransferEntry& entry : file.entries) {
        if (entry.error) continue;
        Json element = Json::object();
        element["connection"] = Json::parse(entry.text);
        element["protocol"] = halvex::kind_text(*entry.kind);
        connections.push_back(std::move(element));
    }
    Json sites = Json::array();
    for (const auto& site : file.sites) sites.push_back(Json{{"id", site.id}, {"name", site.name}});
    return Json{{"connections", connections}, {"sites", sites}, {"type", "Halvex Connections"}, {"version", 1}}.dump(2);
}

std::vector<TransferEntry> readable(const std::vector<TransferEntry>& entries) {
    std::vector<TransferEntry> out;
    for (const TransferEntry& entry : entries)
        if (!entry.error) out.push_back(entry);
    return out;
}

bool same_entries(const std::vector<TransferEntry>& a, const std::vector<TransferEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].error != b[i].error) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto file = halvex::transfer::read_transfer_file(text);
    if (!file) {
        check(!file.error().empty(), "a refused file says why");
        return 0;
    }
    for (const TransferEntry& entry : file->entries) {
        if (entry.error) {
            check(!entry.error->empty(), "a refused entry says why");
            check(!entry.kind, "a refused entry names no protocol");
            continue;
        }
        check(entry.kind.has_value(), "a read entry names its protocol");
        const auto tree = hvx_core::json::parse_tree(entry.text);
        check(tree.has_value() && tree->kind == hvx_core::json::Node::Kind::Object, "a read entry is one JSON object");
        check(Json::parse(entry.text).dump() == entry.text, "a read entry is compact");
    }
    for (const auto& site : file->sites) check(!site.id.empty() && !site.name.empty(), "a site has an id and a name");

    const auto again = halvex::transfer::read_transfer_file(own_file_of(*file));
    check(again.has_value(), "what reads, written as our own file, reads back");
    check(again->sites == file->sites, "the sites read back the same");
    check(same_entries(again->entries, readable(file->entries)), "the readable entries read back the same");
    return 0;
}
