#include <opc_ui/store/store.hpp>

#include <opc_ui/store/profile_reader.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/json_tree.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/move_files.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace opc_ui::store {
namespace {

namespace fs = std::filesystem;
using hvx_core::json::Node;

class FileReader : public ProfileReader {
public:
    bool file(const Node& n, File& f) {
        return record(n, "struct File", {"version", "sites", "profiles"}, [&](std::string_view k, const Node& v) {
            if (k == "version") return u32(v, f.version);
            if (k == "sites") return texts(v, f.sites);
            return list(v, "a sequence", f.profiles, [&](const Node& item, Profile& p) { return profile(item, p); });
        });
    }
};

// Moves an unreadable file aside; the notice for the user either way.
std::string set_aside(Store& s, const fs::path& path, std::string_view failure, Clock::time_point now) {
    const fs::path aside = broken_name(path, now);
    if (const int error = hvx_core::rename_no_replace(path, aside)) {
        s.unread_in_place = path;
        return fmt::format("The saved connections could not be read ({}), and the file could not be moved aside "
                           "({}). The workspace is empty and will not overwrite it until you save.",
                           failure, std::strerror(error));
    }
    HVX_WARN("opc_ui::store", "an unreadable workspace.json was moved aside", {"file", aside.string()});
    return fmt::format("The saved connections could not be read ({}). The file was kept as {} and the workspace is "
                       "empty.",
                       failure, aside.string());
}

std::string id_slug(std::string_view name) {
    std::string out;
    for (char c : name) {
        const char lower = hvx_core::ascii::to_lower(c);
        const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
        if (kept) out += lower;
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    if (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? std::string("connection") : out;
}

// Blank sites become "Unsorted" wherever they are about to be written.
void normalise_sites(Store& s) {
    for (Profile& p : s.profiles) p.site = site_or_unsorted(p.site);
    std::vector<std::string> sites = std::move(s.sites);
    s.sites.clear();
    for (const std::string& site : sites) intern_site(s, site);
    for (const Profile& p : s.profiles) intern_site(s, p.site);
}

}  // namespace

hvx_core::Result<File> read_workspace_text(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text, max_nesting);
    if (!tree) return hvx_core::fail(std::move(tree.error()));
    FileReader r;
    File f;
    if (!r.file(*tree, f)) return hvx_core::fail(r.take_error(ReadMode::File));
    if (f.version > layout_version)
        return hvx_core::fail(fmt::format("it was written by a newer version ({} > {})", f.version, layout_version));
    return f;
}

std::string workspace_text(const std::vector<std::string>& sites, const std::vector<Profile>& profiles) {
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    file["version"] = layout_version;
    file["sites"] = sites;
    file["profiles"] = profiles_json(profiles);
    return json_text(file);
}

hvx_core::Result<std::optional<File>> load_workspace(const fs::path& path) {
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found) return std::optional<File>();
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(std::move(text.error()));
    auto file = read_workspace_text(*text);
    if (!file) return hvx_core::fail(std::move(file.error()));
    return std::optional<File>(std::move(*file));
}

fs::path broken_name(const fs::path& path, Clock::time_point now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return fs::path(fmt::format("{}.broken-{}", path.string(), std::max<std::int64_t>(seconds, 0)));
}

Store open_workspace(const std::optional<fs::path>& path, Clock::time_point now) {
    Store s;
    s.workspace_path = path;
    if (!path) return s;
    auto loaded = load_workspace(*path);
    if (!loaded) {
        s.warning = set_aside(s, *path, loaded.error(), now);
        return s;
    }
    if (*loaded) {
        s.sites = std::move((*loaded)->sites);
        s.profiles = std::move((*loaded)->profiles);
    }
    return s;
}

std::string unique_profile_id(const Store& store, std::string_view name) {
    const std::string base = id_slug(name);
    auto taken = [&](const std::string& id) {
        return id == bench_id ||
               std::any_of(store.profiles.begin(), store.profiles.end(), [&](const Profile& p) { return p.id == id; }) ||
               std::find(store.connection_ids.begin(), store.connection_ids.end(), id) != store.connection_ids.end();
    };
    std::string candidate = base;
    for (std::uint64_t n = 2; taken(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
    return candidate;
}

bool is_plain_id(std::string_view id) { return !id.empty() && id_slug(id) == id; }

std::string site_or_unsorted(std::string_view site) {
    return hvx_core::unicode::trim(site).empty() ? std::string(unsorted_site) : std::string(site);
}

void intern_site(Store& store, std::string_view site) {
    const std::string name = site_or_unsorted(site);
    if (std::none_of(store.sites.begin(), store.sites.end(),
                     [&](const std::string& s) { return hvx_core::ascii::iequal(s, name); }))
        store.sites.push_back(name);
}

hvx_core::Status upsert_profile(Store& store, Profile profile, const std::vector<SecretUpdate>& secrets,
                                Clock::time_point now) {
    if (std::any_of(secrets.begin(), secrets.end(),
                    [](const SecretUpdate& u) { return u.kind == SecretKind::Password && u.text; }))
        profile.password_missing = false;
    profile.site = site_or_unsorted(profile.site);
    intern_site(store, profile.site);
    auto same = std::find_if(store.profiles.begin(), store.profiles.end(),
                             [&](const Profile& p) { return p.id == profile.id; });
    if (same != store.profiles.end()) *same = std::move(profile);
    else store.profiles.push_back(std::move(profile));
    return save_workspace(store, now);
}

hvx_core::Status save_workspace(Store& store, Clock::time_point now) {
    ++store.generation;
    if (!store.workspace_path) return hvx_core::ok();
    const fs::path& path = *store.workspace_path;
    if (store.unread_in_place) {
        const fs::path aside = broken_name(path, now);
        // Gone meanwhile (the user removed it): nothing is left to keep.
        const int error = hvx_core::rename_no_replace(path, aside);
        if (error && error != ENOENT)
            return hvx_core::fail(fmt::format("{} could not be read and could not be moved aside ({}): it is not "
                                              "overwritten until it is moved, repaired or removed",
                                              path.string(), std::strerror(error)));
        store.unread_in_place.reset();
    }
    normalise_sites(store);
    store.unwritten = workspace_text(store.sites, store.profiles);
    return hvx_core::ok();
}

}  // namespace opc_ui::store
