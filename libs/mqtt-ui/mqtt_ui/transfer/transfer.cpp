// Reading and writing MQTT transfer objects. See transfer.hpp.
#include <mqtt_ui/transfer/transfer.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace mqtt_ui::transfer {
namespace {

using hvx_core::json::Member;
using hvx_core::json::Node;

// Swaps the value of the first member named `key` in place, so the member order stays, or appends
// a new member when there is none.
void set_member(Node& object, std::string_view key, Node value) {
    auto it = std::find_if(object.members.begin(), object.members.end(), [&](const Member& m) { return m.key == key; });
    if (it != object.members.end()) {
        // The nodes built here carry no position of their own: a replacement takes over that of
        // the old value, an added key gets its object's.
        value.position = it->value.position;
        it->value = std::move(value);
    } else {
        object.members.push_back(Member{std::string(key), object.position, std::move(value)});
    }
}

// Erases every member of that name, so a key given twice is gone completely; an absent key changes
// nothing.
void remove_member(Node& object, std::string_view key) {
    std::erase_if(object.members, [&](const Member& m) { return m.key == key; });
}

Node text_node(std::string text) {
    Node n;
    n.kind = Node::Kind::String;
    n.text = std::move(text);
    return n;
}

Node true_node() {
    Node n;
    n.kind = Node::Kind::Bool;
    n.boolean = true;
    return n;
}

// True for a certificate identity with at least one path set; for every other identity `get_if`
// gives null and the answer is false.
bool has_file_paths(const store::Profile& p) {
    const auto* c = std::get_if<store::Certificate>(&p.identity);
    return c && (!c->cert.empty() || !c->key.empty());
}

}  // namespace

std::string transfer_object(const store::Profile& profile) {
    nlohmann::ordered_json value = store::profile_json(profile);
    value.erase("id");
    // Written whatever the profile holds, which matches the reader below: it refuses an object
    // whose `sim` is true.
    value["sim"] = false;
    // nlohmann::json keeps its objects in std::map, so every object's keys come out in byte order.
    const nlohmann::json sorted = value;
    // An indent of -1 gives the compact form. The `replace` handler writes U+FFFD for invalid
    // UTF-8, where the default handler would throw out of this function.
    return sorted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

hvx_core::Result<store::Profile> read_transfer_object(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text, hvx_core::json::default_max_depth);
    if (!tree) return hvx_core::fail(fmt::format("not a broker profile: {}", tree.error()));
    Node root = std::move(*tree);
    // A root that is no object skips the edits and goes to `read_profile` as it is, whose error
    // then becomes the refusal.
    if (root.kind == Node::Kind::Object) {
        // Overwrites an id that came with the object, so an import cannot carry the identity of a
        // profile on another machine.
        set_member(root, "id", text_node(""));
        remove_member(root, "password");
        // `{"tls":{}}` becomes `{"tls":{"verify":true}}`, while an explicit false stays and is
        // reported by `import_note`. The insertion grows the members of `m.value`, not
        // `root.members`, so the loop's iterators stay valid.
        for (Member& m : root.members)
            if (m.key == "tls" && m.value.kind == Node::Kind::Object &&
                std::none_of(m.value.members.begin(), m.value.members.end(), [](const Member& t) { return t.key == "verify"; }))
                set_member(m.value, "verify", true_node());
    }
    auto read = store::read_profile(root);
    if (!read) return hvx_core::fail(fmt::format("not a broker profile: {}", read.error()));
    store::Profile p = std::move(*read);
    // Only the check trims: a name of blanks is refused, but an accepted name keeps its outer
    // blanks.
    if (hvx_core::unicode::trim(p.name).empty()) return hvx_core::fail("no name");
    if (p.sim) return hvx_core::fail("the bench simulator is this machine's own");
    if (!p.url.starts_with("mqtt://") && !p.url.starts_with("mqtts://"))
        return hvx_core::fail(fmt::format("{} is not an mqtt:// or mqtts:// URL", p.url));
    return p;
}

void clear_local_files(store::Profile& profile) {
    // Assigning a fresh value resets the whole alternative. `import_note` finds no paths to
    // mention after this, so the note about files needs the profile as it was read.
    if (auto* c = std::get_if<store::Certificate>(&profile.identity)) *c = store::Certificate{};
}

// The identity holds one alternative, so at most two notes come together, such as the one on files
// and the one on TLS, joined by "; ".
std::optional<std::string> import_note(const store::Profile& profile) {
    std::vector<std::string> notes;
    if (std::holds_alternative<store::Username>(profile.identity)) notes.emplace_back("its password is not in the file: Connect asks for it");
    if (has_file_paths(profile))
        notes.emplace_back("its certificate and key files are not taken over: choose them on this computer before connecting");
    if (profile.tls && !profile.tls->verify) notes.emplace_back("TLS verification is off");
    if (notes.empty()) return std::nullopt;
    return fmt::format("{}", fmt::join(notes, "; "));
}

}  // namespace mqtt_ui::transfer
