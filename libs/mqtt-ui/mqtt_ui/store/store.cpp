#include <mqtt_ui/store/store.hpp>

#include <mqtt_ui/plugin/ids.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/utc_stamp.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <system_error>

namespace mqtt_ui::store {
namespace {

namespace fs = std::filesystem;

// An unreadable file is never written over: it moves aside under a name that tells when, so that
// the next save starts a fresh file and the user can repair the old one. When it cannot even be
// moved, saving stays refused for this run.
void set_aside(Store& s, const fs::path& file, std::chrono::system_clock::time_point now) {
    const std::string base = unreadable_file_name(now);
    std::string name = base;
    std::error_code error;
    for (int n = 2; fs::exists(file.parent_path() / name, error); ++n) name = fmt::format("{}-{}", base, n);
    fs::rename(file, file.parent_path() / name, error);
    if (error) {
        s.save_blocked = fmt::format(
            "{} could not be moved aside ({}): no MQTT connection is saved until the file is repaired or removed",
            file.string(), error.message());
        *s.load_error += ". " + *s.save_blocked;
        return;
    }
    HVX_WARN("mqtt", "an unreadable connections.json was moved aside", {"file", (file.parent_path() / name).string()});
    *s.load_error += fmt::format(". The file was kept as {}; new connections go into a fresh file.", name);
}

// Ids end up in secret names, commands and file names: a profile with any other id is held back.
void check_ids(Store& s) {
    std::vector<std::string> refused;
    auto bad = std::stable_partition(s.profiles.begin(), s.profiles.end(),
                                     [](const Profile& p) { return plugin::valid_profile_id(p.id); });
    for (auto it = bad; it != s.profiles.end(); ++it) refused.push_back(fmt::format("\"{}\"", it->id));
    s.held_back.assign(std::make_move_iterator(bad), std::make_move_iterator(s.profiles.end()));
    s.profiles.erase(bad, s.profiles.end());
    if (refused.empty()) return;
    std::string list;
    for (const auto& id : refused) list += (list.empty() ? "" : ", ") + id;
    s.id_notice = fmt::format(
        "Not loaded: {} (an id may hold only small letters, digits and \"-\"). The file keeps them until they are "
        "repaired.",
        list);
}

}  // namespace

Store load_connections(const std::optional<fs::path>& config_dir, std::chrono::system_clock::time_point now) {
    if (!config_dir) return load_connections_file(std::nullopt, now);
    return load_connections_file(plugin::mqtt_dir(*config_dir) / "connections.json", now);
}

Store load_connections_file(const std::optional<fs::path>& store_file, std::chrono::system_clock::time_point now) {
    Store s;
    if (!store_file) return s;
    const fs::path& file = *store_file;
    s.store_path = file;
    std::error_code error;
    // A first start shows no connections: nothing is written until the user saves one.
    if (fs::symlink_status(file, error).type() == fs::file_type::not_found) return s;
    auto text = hvx_core::read_file(file);
    auto list = text ? read_store_text(*text) : hvx_core::Result<std::vector<Profile>>(hvx_core::fail(text.error()));
    if (!list) {
        s.load_error = fmt::format("{}: {}", file.string(), list.error());
        set_aside(s, file, now);
        return s;
    }
    s.profiles = std::move(*list);
    check_ids(s);
    return s;
}

hvx_core::Status Store::upsert(Profile profile) {
    auto same = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id == profile.id; });
    if (same != profiles.end()) *same = std::move(profile);
    else profiles.push_back(std::move(profile));
    return save();
}

hvx_core::Status Store::save() const { return save_connections(*this); }

hvx_core::Status save_connections(const Store& store) {
    if (!store.store_path) return hvx_core::ok();
    if (store.save_blocked) return hvx_core::fail(*store.save_blocked);
    std::vector<Profile> all = store.profiles;
    all.insert(all.end(), store.held_back.begin(), store.held_back.end());
    auto written = hvx_core::write_atomic(*store.store_path, store_text(all));
    if (!written) return hvx_core::fail(fmt::format("{}: {}", store.store_path->string(), written.error()));
    return written;
}

std::string unreadable_file_name(std::chrono::system_clock::time_point now) {
    return fmt::format("connections.json.unreadable-{}", hvx_core::utc_file_stamp(now));
}

}  // namespace mqtt_ui::store
