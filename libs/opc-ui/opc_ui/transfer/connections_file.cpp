// The connections export file's text and its reading. See connections_file.hpp.
#include <opc_ui/transfer/connections_file.hpp>

#include <opc_ui/store/profile_reader.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_tree.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace opc_ui::transfer {
namespace {

using hvx_core::json::Member;
using hvx_core::json::Node;

// Values keep these defaults until the reader stores something over them, so `version` is 1 unless
// the file's own number is read.
struct Export {
    std::uint32_t version = 1;
    std::vector<std::string> sites;
    std::vector<store::Profile> profiles;
};

class ExportReader : public store::ProfileReader {
public:
    bool file(const Node& n, Export& e) {
        // The last return takes whatever key is left, so a name added to this list needs its own
        // branch above it, or its value would be read as the profiles.
        return record(n, "struct Export", {"format", "version", "sites", "profiles"},
                      [&](std::string_view k, const Node& v) {
                          // Read for its type alone and then dropped: has_format has compared the
                          // value before the reader runs.
                          std::string format;
                          if (k == "format") return string(v, format);
                          if (k == "version") return u32(v, e.version);
                          if (k == "sites") return texts(v, e.sites);
                          return list(v, "a sequence", e.profiles,
                                      [&](const Node& item, store::Profile& p) { return profile(item, p); });
                      });
    }
};

// Runs ahead of ExportReader so that some other JSON file is told it is no connections file,
// instead of getting an error about one of its fields. The search stops at the first "format"
// member, which is why keep_last_values comes before it.
bool has_format(const Node& root) {
    if (root.kind != Node::Kind::Object) return false;
    const auto it = std::find_if(root.members.begin(), root.members.end(),
                                 [](const Member& m) { return m.key == "format"; });
    return it != root.members.end() && it->value.kind == Node::Kind::String && it->value.text == export_format;
}

// An id from another computer goes on to name secret entries ("opcua/<id>/password") and files, so
// one that is not a plain slug ("../x", "a/b") is made into one, unique among the file's profiles.
void make_ids_plain(std::vector<store::Profile>& profiles) {
    // A copy holding every id of the file, later ones too, so a made id cannot collide with a
    // profile further down. Each new id is written back at once: two profiles that both came with
    // "a/b" therefore end up with different ids.
    store::Store taken;
    taken.profiles = profiles;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (store::is_plain_id(profiles[i].id)) continue;
        profiles[i].id = unique_profile_id(taken, profiles[i].id);
        taken.profiles[i].id = profiles[i].id;
    }
}

}  // namespace

std::string export_text(const store::Store& store, const std::vector<std::string>& chosen) {
    std::vector<store::Profile> profiles;
    for (const store::Profile& p : store.profiles) {
        if (std::find(chosen.begin(), chosen.end(), p.id) == chosen.end()) continue;
        profiles.push_back(p);
        // Changes the copy just pushed; the store's own profile keeps its flag.
        profiles.back().password_missing = false;
    }
    std::vector<std::string> sites;
    for (const std::string& site : store.sites)
        if (std::any_of(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.site == site; }))
            sites.push_back(site);
    // An ordered object writes its keys in the order they are assigned, so "format" and "version"
    // lead the file.
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    file["format"] = std::string(export_format);
    file["version"] = store::layout_version;
    file["sites"] = sites;
    file["profiles"] = store::profiles_json(profiles);
    return store::json_text(file);
}

hvx_core::Result<std::vector<store::Profile>> read_export_text(std::string_view text) {
    if (!hvx_core::utf8::valid(text)) return hvx_core::fail("stream did not contain valid UTF-8");
    auto tree = hvx_core::json::parse_tree(text, store::max_nesting);
    if (!tree) return hvx_core::fail(fmt::format("not a connections file: {}", tree.error()));
    Node root = std::move(*tree);
    store::keep_last_values(root);
    if (!has_format(root)) return hvx_core::fail("not an Halvex OPC UA connections file");
    ExportReader r;
    Export e;
    if (!r.file(root, e)) return hvx_core::fail(fmt::format("not a connections file: {}", r.take_error(store::ReadMode::Tree)));
    // An equal version passes, so a file written by export_text of the same build is accepted;
    // with a layout of 1, a file saying 2 is refused.
    if (e.version > store::layout_version)
        return hvx_core::fail(fmt::format("the file is version {}, this Halvex reads up to {}", e.version, store::layout_version));
    // Comes before the ids are made plain, so that step has no empty id to work on.
    std::erase_if(e.profiles, [](const store::Profile& p) { return p.id.empty(); });
    make_ids_plain(e.profiles);
    return e.profiles;
}

hvx_core::Result<std::vector<store::Profile>> read_connections_file(const std::filesystem::path& path) {
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(std::move(text.error()));
    return read_export_text(*text);
}

}  // namespace opc_ui::transfer
