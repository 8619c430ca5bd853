/*
 * Turns a connection into a JSON entry that can move to another machine, and reads such an entry
 * back. On the way in, the text becomes a tree, the secrets are taken out of it, the id is
 * blanked, store::read_connection builds the profile and a last check applies the limits for
 * foreign connections; the first failure ends the reading with a message that names the entry. On
 * the way out, the writer of the saved file does the work. The remaining functions word the
 * details of an import preview. No state is kept between calls.
 */
#include <mb_ui/transfer/entry.hpp>

#include <mb_ui/store/connections_file.hpp>

#include <hvx_core/host_port.hpp>
#include <hvx_core/overloaded.hpp>
#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <set>

namespace mb_ui::transfer {
namespace {

using hvx_core::json::Member;
using hvx_core::json::Node;

// The reader's fault without the " at line L column C" of the file it came from: an entry is one
// object of a larger document, so its own positions would mislead.
std::string without_position(std::string text) {
    if (const std::size_t at = text.rfind(" at line "); at != std::string::npos) text.resize(at);
    return text;
}

// Gives messages a name even for an entry that cannot be read: a missing, non-string or blank name
// falls back to the place in the list, counted from 1.
std::string label_of(std::size_t position, const Node& entry) {
    if (entry.kind == Node::Kind::Object)
        if (const Node* name = member(entry, "name"); name && name->kind == Node::Kind::String) {
            const std::string_view trimmed = hvx_core::unicode::trim(name->text);
            if (!trimmed.empty()) return std::string(trimmed);
        }
    return fmt::format("Connection {}", position + 1);
}

// The first fault of a read record, by the rules that connections from elsewhere must pass.
std::optional<std::string> check(const mb_engine::ConnectionProfile& c) {
    if (hvx_core::unicode::trim(c.name).empty()) return "no name";
    if (c.max_per_read == 0 || c.max_per_read > 125)
        return fmt::format("{} registers per read (the protocol allows 1 to 125)", c.max_per_read);
    // Unit IDs must be unique within one connection; the set finds the second use of an ID.
    std::set<unsigned> seen;
    // The connection dialog saves unit 255 on Modbus TCP (a device on its own IP address expects it):
    // such a connection's own export comes back in.
    const bool tcp = std::holds_alternative<mb_engine::TcpTransport>(c.transport.value);
    for (const auto& d : c.devices) {
        // 255 passes on plain Modbus TCP only. On a serial line, and also on RTU over TCP, it is
        // refused like 248 or 0.
        if (d.unit == 0 || (d.unit > 247 && !(tcp && d.unit == 255)))
            return fmt::format("unit ID {} (devices use 1 to 247)", d.unit);
        if (!seen.insert(d.unit).second) return fmt::format("unit ID {} appears twice", d.unit);
    }
    return std::nullopt;
}

std::string line_text(const mb_core::LineSettings& line) { return fmt::format("{} {}", line.baud, line.fmt()); }

std::string via(const std::optional<mb_engine::SshProfile>& ssh) { return ssh ? " via " + ssh->host : std::string(); }

}  // namespace

// The first match wins. The pointer leads into the object itself, so it is good only until that
// object's members change or go away.
const Node* member(const Node& object, std::string_view key) {
    for (const Member& m : object.members)
        if (m.key == key) return &m.value;
    return nullptr;
}

nlohmann::json export_connection(const mb_engine::ConnectionProfile& profile) {
    // One writer for the connection's keys and omissions: the saved file's own, read back into a
    // value whose objects keep their keys sorted.
    nlohmann::json list = nlohmann::json::parse(store::connections_text({profile}));
    // The list was written from one profile, so its first element is the whole result. Both parse
    // and at throw on text that does not fit; this function has no error result.
    return std::move(list.at(0));
}

hvx_core::Result<ReadEntry> read_entry(std::size_t position, Node entry) {
    // Taken as a copy before the members are edited below, because the later messages still need
    // it.
    const std::string label = label_of(position, entry);
    if (entry.kind != Node::Kind::Object) return hvx_core::fail(fmt::format("Entry {} is not a connection", position + 1));
    ReadEntry out;
    // Going key by key, not member by member, puts the password before the key passphrase whatever
    // their order in the entry. Every occurrence is removed, and a value that is not a string is
    // dropped without an error, so store::read_connection does not meet these keys.
    for (std::string_view key : {ssh_password_key, ssh_key_passphrase_key}) {
        auto& members = entry.members;
        for (auto it = members.begin(); it != members.end();) {
            if (it->key != key) {
                ++it;
                continue;
            }
            if (it->value.kind == Node::Kind::String) out.secrets.emplace_back(std::string(key), it->value.text);
            it = members.erase(it);
        }
    }
    // An id from another machine means nothing here. Whatever its kind, it gives way to an empty
    // string, and save_imported_profiles assigns a new one.
    std::erase_if(entry.members, [](const Member& m) { return m.key == "id"; });
    Node empty_id;
    empty_id.kind = Node::Kind::String;
    entry.members.push_back(Member{"id", entry.position, std::move(empty_id)});
    auto profile = store::read_connection(entry);
    if (!profile) return hvx_core::fail(fmt::format("\"{}\" can't be read: {}", label, without_position(profile.error())));
    if (auto problem = check(*profile)) return hvx_core::fail(fmt::format("\"{}\": {}", label, *problem));
    out.profile = std::move(*profile);
    return out;
}

hvx_core::Result<ReadEntry> parse_entry(std::string_view text) {
    auto tree = hvx_core::json::parse_tree(text);
    if (!tree) return hvx_core::fail("not a connection: " + tree.error());
    return read_entry(0, std::move(*tree));
}

std::string transport_summary(const mb_engine::TransportProfile& transport) {
    // The visitor has one lambda for each transport and no catch-all, so a new transport type does
    // not compile until it has a summary here.
    return std::visit(hvx_core::overloaded{
                          [](const mb_engine::RtuTransport& t) {
                              return fmt::format("RTU \u00B7 {} \u00B7 {}", t.path, line_text(t.line));
                          },
                          [](const mb_engine::TcpTransport& t) {
                              return fmt::format("TCP \u00B7 {}{}", hvx_core::host_port(t.host, t.port), via(t.ssh));
                          },
                          [](const mb_engine::RtuOverTcpTransport& t) {
                              return fmt::format("RTU over TCP \u00B7 {}{}", hvx_core::host_port(t.host, t.port), via(t.ssh));
                          },
                          [](const mb_engine::SimulatorTransport& t) {
                              return fmt::format("Simulator \u00B7 serves {}", t.tcp_bind);
                          },
                      },
                      transport.value);
}

std::optional<std::string> missing_maps_note(const mb_engine::ConnectionProfile& profile,
                                             const std::map<std::string, store::MapEntry>& maps) {
    // Views into the profile's own strings, which outlive this call; the returned text is built
    // before they end.
    std::vector<std::string_view> named;
    for (const auto& d : profile.devices) named.push_back(d.map_file);
    if (const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&profile.transport.value))
        named.push_back(sim->map_file);
    std::set<std::string_view> missing;  // sorted by bytes, each once
    for (std::string_view name : named)
        if (!name.empty() && !maps.contains(std::string(name))) missing.insert(name);
    if (missing.empty()) return std::nullopt;
    if (missing.size() == 1) return fmt::format("Map {} is not in the maps folder", *missing.begin());
    return fmt::format("Maps {} are not in the maps folder", fmt::join(missing, ", "));
}

}  // namespace mb_ui::transfer
