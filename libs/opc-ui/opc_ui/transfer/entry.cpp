/*
 * Turns one saved profile into JSON text and back, and brings such a text into a store as a new
 * connection. Reading checks the text in read_entry, which the preview and the import share, so
 * both refuse the same entries with the same words. The import then passes the profile through
 * imported, which gives it a fresh id and strips what belongs to the other computer, before it is
 * saved. The preview changes no store; its note is worked out from the profile as read, before
 * anything is stripped.
 */
#include <opc_ui/transfer/entry.hpp>

#include <opc_ui/store/profile_reader.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <variant>
#include <vector>

namespace opc_ui::transfer {
namespace {

constexpr std::string_view url_scheme = "opc.tcp://";

// get_if gives null for the other kinds of login, so those have no paths; one path of the two is
// enough.
bool has_file_paths(const store::Profile& p) {
    const auto* c = std::get_if<store::Certificate>(&p.login);
    return c && (!c->cert_path.empty() || !c->key_path.empty());
}

}  // namespace

std::string entry_text(const store::Profile& profile) {
    nlohmann::ordered_json value = store::profile_json(profile);
    value.erase("id");
    // nlohmann::json keeps its objects in std::map, so every object's keys come out in byte order.
    const nlohmann::json sorted = value;
    // Compact, on one line. Bytes that are not valid UTF-8 are written as the replacement
    // character, where the default handler would throw.
    return sorted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

hvx_core::Result<store::Profile> read_entry(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text, store::max_nesting);
    if (!tree) return hvx_core::fail(fmt::format("not a server profile: {}", tree.error()));
    auto read = store::read_profile(*tree, store::ReadMode::File);
    if (!read) return hvx_core::fail(fmt::format("not a server profile: {}", read.error()));
    // Trimmed only for the test: a name of blanks is refused, while " Pump " is kept with its
    // blanks.
    if (hvx_core::unicode::trim(read->name).empty()) return hvx_core::fail("no name");
    if (read->url.size() <= 9 || !read->url.starts_with(url_scheme))
        return hvx_core::fail(fmt::format("{} is not an opc.tcp:// URL", read->url));
    return read;
}

// The conditions mirror what imported and clear_local_state do to a profile, so a change there
// needs one here. A login is of one kind, so the password and certificate parts exclude each
// other; either can be followed by the trust part after "; ".
std::optional<std::string> review_note(const store::Profile& p) {
    std::string note;
    auto add = [&](std::string_view part) { note += fmt::format("{}{}", note.empty() ? "" : "; ", part); };
    if (std::holds_alternative<store::UserName>(p.login)) add("its password is not in the file: Connect asks for it");
    if (has_file_paths(p))
        add("its certificate and key files are not taken over: choose them on this computer before connecting");
    if (p.last_trusted_thumbprint || p.last_trusted_on)
        add("its trusted server certificate is not taken over: it is reviewed on the first connect");
    if (note.empty()) return std::nullopt;
    return note;
}

hvx_core::Result<Preview> preview_entry(std::string_view text) {
    auto read = read_entry(text);
    if (!read) return hvx_core::fail(std::move(read.error()));
    return Preview{read->name, read->url, review_note(*read)};
}

void clear_local_state(store::Profile& p) {
    // The login stays a certificate login, but the whole value is reset to its defaults, not just
    // the two paths.
    if (auto* c = std::get_if<store::Certificate>(&p.login)) *c = store::Certificate{};
    p.last_trusted_thumbprint.reset();
    p.last_trusted_on.reset();
}

store::Profile imported(const store::Store& store, store::Profile p) {
    p.id = store::unique_profile_id(store, p.name);
    if (std::holds_alternative<store::UserName>(p.login)) p.password_missing = true;
    clear_local_state(p);
    return p;
}

hvx_core::Result<std::string> import_entry(store::Store& store, std::string_view text, store::Clock::time_point now) {
    auto read = read_entry(text);
    if (!read) return hvx_core::fail(std::move(read.error()));
    // Saving can touch the site list as well as the profiles, so it is copied first for the way
    // back.
    const std::vector<std::string> sites_before = store.sites;
    store::Profile p = imported(store, std::move(*read));
    // Copied before `p` is moved into the save; both the undo and the return value need it.
    std::string id = p.id;
    if (auto saved = store::upsert_profile(store, std::move(p), {}, now); !saved) {
        // The import is reported as not done: the connection must not linger in the list, nor reach
        // the file with the next save.
        std::erase_if(store.profiles, [&](const store::Profile& kept) { return kept.id == id; });
        store.sites = sites_before;
        return hvx_core::fail(std::move(saved.error()));
    }
    return id;
}

}  // namespace opc_ui::transfer
