/*
 * Loads the plug-in's saved data from disk into one `ConnectionStore` and writes changes back.
 * Loading runs in a fixed order, folders, then sample files when the list is missing, then the
 * reads, so that the reads find what was just seeded. An unreadable list is renamed or, failing
 * that, blocks later saves through `save_blocked`. Connection changes alter the list in memory
 * first and then write it whole, while a map change writes its file first and updates the table
 * after.
 */
#include <mb_ui/store/connection_store.hpp>

#include <mb_ui/store/connections_file.hpp>

#include <mb_core/examples.hpp>

#include <hvx_core/utf8.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utc_stamp.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <system_error>
#include <utility>

namespace mb_ui::store {
namespace {

namespace fs = std::filesystem;

// A folder that already exists is no error. The first one that cannot be made ends the loop, and
// the later ones are not tried.
hvx_core::Status create_folders(const ConnectionStore& s) {
    for (const auto* dir : {&s.data_dir, &s.maps_dir, &s.recordings_dir}) {
        std::error_code error;
        fs::create_directories(*dir, error);
        if (error) return hvx_core::fail(error.message());
    }
    return hvx_core::ok();
}

// The six example maps (an existing file is kept as the user left it), then the example
// connections; the first failure stops the seeding.
hvx_core::Status seed(const ConnectionStore& s) {
    for (const auto& [name, map] : mb_core::examples::example_maps()) {
        const fs::path file = s.maps_dir / name;
        std::error_code error;
        // `exists` returns false both for a missing file and for a failed query, so the error is
        // tested as well; otherwise a file that could not be examined would be written over.
        if (fs::exists(file, error) || error) {
            if (error) return hvx_core::fail(error.message());
            continue;
        }
        auto text = map.to_json();
        if (!text) return hvx_core::fail(text.error());
        if (auto written = hvx_core::write_atomic(file, *text); !written) return written;
    }
    // Written last, because a missing connections file is what triggers seeding: after a failure
    // above, the next start tries again and skips the maps already there.
    return save_connections(s.connections_file(), store::example_connections());
}

// An unreadable "connections.json" is never written over: it moves aside under a name that tells
// when, so that the next save starts a fresh file and the user can repair the old one. When it
// cannot even be moved, saving stays refused.
void set_aside(ConnectionStore& s, const std::string& reason, std::chrono::system_clock::time_point now) {
    const fs::path original = s.connections_file();
    std::string name = bad_file_name(now);
    std::error_code error;
    // Counts up from 2 while the name is in use, since `rename` can replace an existing file: a
    // second bad file with the same stamp gets the suffix "-2".
    for (int n = 2; fs::exists(s.data_dir / name, error); ++n) name = fmt::format("{}-{}", bad_file_name(now), n);
    fs::rename(original, s.data_dir / name, error);
    if (error) {
        s.save_blocked = fmt::format(
            "connections.json could not be read ({}) and could not be moved aside ({}): no connection is saved "
            "until the file is repaired or removed",
            reason, error.message());
        s.user_notice = s.save_blocked;
        return;
    }
    HVX_WARN("store", "an unreadable connections.json was moved aside", {"file", (s.data_dir / name).string()},
             {"error", reason});
    s.user_notice = fmt::format(
        "connections.json could not be read ({}). It was kept as {} in {}; new connections go into a fresh file.",
        reason, name, s.data_dir.string());
}

// On failure `s.connections` stays empty. A file that cannot be read and a text that is refused
// are handled alike: both leave their reason in `problem`.
void read_connections_file(ConnectionStore& s, std::chrono::system_clock::time_point now) {
    const fs::path file = s.connections_file();
    std::optional<std::string> problem;
    auto text = hvx_core::read_file(file);
    if (text) {
        auto list = store::read_connections(*text);
        if (list) {
            s.connections = std::move(*list);
            return;
        }
        problem = std::move(list.error());
    } else {
        problem = std::move(text.error());
    }
    // A notice from creating the folders or seeding came earlier and is kept, as this failure may
    // merely follow from it.
    if (!s.load_notice) s.load_notice = "connections.json: " + *problem;
    std::error_code error;
    // There is nothing to move aside when the file does not exist, as after a failed seeding.
    // `symlink_status` looks at the link itself, so a link to a missing target counts as present
    // and is moved.
    if (fs::symlink_status(file, error).type() == fs::file_type::not_found) return;
    set_aside(s, *problem, now);
}

// Works on bytes in two passes, mapping and then collapsing. "Büro 3" first becomes "b--ro-3",
// because the ü is two bytes in UTF-8, and then "b-ro-3". Leading dashes are dropped as they come;
// at most one can be left at the end.
std::string lower_ascii_slug(std::string_view name) {
    std::string mapped;
    mapped.reserve(name.size());
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') mapped += char(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) mapped += char(c);
        else mapped += '-';  // every byte of a non-ASCII character too: the runs collapse below
    }
    std::string out;
    for (char c : mapped) {
        if (c == '-' && (out.empty() || out.back() == '-')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? std::string("connection") : out;
}

}  // namespace

ConnectionStore ConnectionStore::load(fs::path data_dir, fs::path maps_dir, fs::path recordings_dir,
                                      std::chrono::system_clock::time_point now) {
    ConnectionStore s;
    s.data_dir = std::move(data_dir);
    s.maps_dir = std::move(maps_dir);
    s.recordings_dir = std::move(recordings_dir);

    if (auto made = create_folders(s); !made) s.load_notice = "Could not create the data folders: " + made.error();
    std::error_code error;
    // A link to a missing target is not taken for a first start, so seeding does not write in its
    // place.
    if (fs::symlink_status(s.connections_file(), error).type() == fs::file_type::not_found) {
        if (auto seeded = seed(s); !seeded) s.load_notice = "Could not write the sample files: " + seeded.error();
    }
    read_connections_file(s, now);
    s.settings = plugin::read_settings(s.settings_file());

    s.secrets = std::make_shared<plugin::SecretCell>();
    // Static because the cell is given only its address, which must stay valid after `load`
    // returns.
    static hvx_core::MemorySecrets no_secrets;  // until the application's store is handed over
    s.secrets->set(&no_secrets);
    rescan_maps(s);
    return s;
}

// The pointer leads into `connections`, so appending, removing or reloading can invalidate it;
// look the connection up again after a change.
const mb_engine::ConnectionProfile* ConnectionStore::saved(std::string_view id) const {
    auto it = std::find_if(connections.begin(), connections.end(), [&](const auto& c) { return c.id == id; });
    return it == connections.end() ? nullptr : &*it;
}

hvx_core::Status ConnectionStore::upsert(mb_engine::ConnectionProfile profile) {
    auto same = std::find_if(connections.begin(), connections.end(), [&](const auto& c) { return c.id == profile.id; });
    if (same == connections.end()) {
        connections.push_back(std::move(profile));
        return save();
    }
    // A refused change must not stay in memory: the views would show it and the next save would
    // write it without a word.
    auto before = std::exchange(*same, std::move(profile));
    auto saved = save();
    // Replacing an element in place does not move the others, so `same` still points at the right
    // entry for the rollback.
    if (!saved) *same = std::move(before);
    return saved;
}

hvx_core::Status ConnectionStore::save() const {
    // Tested before the writer is chosen, so that the block holds for `write_list` as well.
    if (save_blocked) return hvx_core::fail(*save_blocked);
    if (write_list) return write_list(connections_file(), store::connections_text(connections));
    return save_connections(connections_file(), connections);
}

hvx_core::Status save_connections(const fs::path& file, const std::vector<mb_engine::ConnectionProfile>& list) {
    return hvx_core::write_atomic(file, store::connections_text(list));
}

// The name is checked before the map is turned into text. The refused characters are given with
// their length, 2, so that the NUL is one of them instead of ending the literal. "pump.json"
// passes; "../pump.json" is refused for its slash.
hvx_core::Result<std::string> map_file_text(const std::string& file_name, const mb_core::Map& map) {
    // Map file names reach here from saved connections, which can come from another machine: only
    // a plain ".json" name inside the maps folder is ever written.
    if (file_name.empty() || file_name == "." || file_name == ".." || file_name.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
        !file_name.ends_with(".json"))
        return hvx_core::fail(fmt::format("\"{}\" is not a map file name in the maps folder", file_name));
    auto text = map.to_json();
    if (!text) return hvx_core::fail(text.error());
    return std::move(*text);
}

hvx_core::Status save_map_file(ConnectionStore& store, const std::string& file_name, const mb_core::Map& map) {
    auto text = map_file_text(file_name, map);
    if (!text) return hvx_core::fail(std::move(text.error()));
    if (auto written = hvx_core::write_atomic(store.maps_dir / file_name, *text); !written) return written;
    // Reached only after the write succeeded, so a failed save leaves the table as it was. The
    // entry replaces an earlier map or load error of that name; whoever still holds the old shared
    // pointer keeps the old map.
    store.maps[file_name] = std::make_shared<const mb_core::Map>(map);
    return hvx_core::ok();
}

hvx_core::Result<mb_core::Map> read_map_file(const fs::path& path) {
    auto text = hvx_core::read_file(path);
    if (!text) return hvx_core::fail(std::move(text.error()));
    auto map = mb_core::Map::from_json(*text);
    if (!map) return hvx_core::fail(map.error().message());
    return std::move(*map);
}

void rescan_maps(ConnectionStore& store) {
    store.maps.clear();
    std::error_code error;
    // The error-code forms keep an unreadable folder from throwing: the loop ends, and the table
    // holds what was read so far, possibly nothing.
    for (fs::directory_iterator it(store.maps_dir, error), end; !error && it != end; it.increment(error)) {
        // Every entry whose name ends in ".json" is listed, folders too: one that cannot be read as a
        // file shows its error rather than vanishing. Names that are not UTF-8 cannot be shown.
        const std::string name = it->path().filename().string();
        if (!name.ends_with(".json") || !hvx_core::utf8::valid(name)) continue;
        auto map = read_map_file(it->path());
        if (map) store.maps.emplace(name, std::make_shared<const mb_core::Map>(std::move(*map)));
        else store.maps.emplace(name, std::move(map.error()));
    }
}

// The id is not reserved: two calls in a row give the same one unless the first is added to
// `connections` or `taken_ids` in between. With "pump" and "pump-2" in use, "Pump" gives "pump-3".
std::string slug(const ConnectionStore& store, std::string_view name) {
    const std::string base = lower_ascii_slug(name);
    auto taken = [&](const std::string& id) {
        return std::any_of(store.connections.begin(), store.connections.end(), [&](const auto& c) { return c.id == id; }) ||
               std::find(store.taken_ids.begin(), store.taken_ids.end(), id) != store.taken_ids.end();
    };
    std::string candidate = base;
    for (std::uint64_t n = 2; taken(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
    return candidate;
}

std::string bad_file_name(std::chrono::system_clock::time_point now) {
    return fmt::format("connections.json.bad-{}", hvx_core::utc_file_stamp(now));
}

// Only these two fields are taken over. The rest of `settings` is written as held here, whatever
// `in_use` has in its other fields.
void ConnectionStore::save_settings(const plugin::Settings& in_use) {
    settings.notation = in_use.notation;
    settings.polling = in_use.polling;
    (void)mb_ui::plugin::save_settings(settings_file(), settings);
}

}  // namespace mb_ui::store
