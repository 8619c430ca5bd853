// The strict reader of "connections.json". A record is an object whose keys may come in any order;
// a key of the record given twice is refused, any other key is skipped with its value at every
// level (so "comment" keys cost nothing), and a missing key takes its default unless it is required.
// Transports and auth objects are collected first, then their selector ("type", "method") picks
// the variant wherever it stood.
#include <mb_ui/store/connections_file.hpp>

#include <hvx_core/json_record.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::store {
namespace {

using hvx_core::json::at;
using hvx_core::json::Keys;
using hvx_core::json::listed;
using hvx_core::json::Member;
using hvx_core::json::Node;
using Kind = Node::Kind;

// These lists decide which keys reach the field callbacks. Most callbacks end in a branch that
// does not test its key, so a key added to a list needs its own branch before that one, or its
// value is read as the last field.
const Keys connection_keys = {"id",         "name",          "site",          "color",
                                  "transport",  "timeout_ms",    "interval_ms",   "inter_frame_us",
                                  "live_plant", "read_only",     "readback",      "allow_broadcast",
                                  "max_per_read", "retries",     "notation",      "devices"};
// A key that is listed above but not here may be missing; the field then keeps the value the
// profile struct starts with, as for "retries".
const Keys connection_required = {"id", "name", "site", "color", "transport"};
const Keys device_keys = {"unit", "name", "map_file", "interval_ms", "enabled"};
const Keys device_required = {"unit", "name", "map_file"};
const Keys line_keys = {"baud", "data_bits", "parity", "stop_bits"};
const Keys ssh_keys = {"host", "port", "user", "auth"};
const Keys ssh_required = {"host", "user", "auth"};

// `transport` compares the first three names and takes what remains as "simulator"; `auth` treats
// "key" the same way. A new name therefore needs a branch before those.
const Keys transport_names = {"rtu", "tcp", "rtu_over_tcp", "simulator"};
const Keys method_names = {"password", "key"};

// Each method reads one JSON value into the target it is given and returns false on a refusal,
// whose message is then in the inherited `error`. The target may be half filled by then, so the
// caller must drop it, as `read_one` and `read_connections` do.
class Reader : public hvx_core::json::RecordReader {
public:
    bool connection(const Node& n, mb_engine::ConnectionProfile& c) {
        return object(n, "a connection", connection_keys, connection_required, [&](std::string_view k, const Node& v) {
            if (k == "id") return string(v, c.id);
            if (k == "name") return string(v, c.name);
            if (k == "site") return string(v, c.site);
            if (k == "color") return string(v, c.color);
            if (k == "transport") return transport(v, c.transport);
            // The number passed is the largest value accepted. The limits used in this class,
            // 4294967295, 65535 and 255, are the maxima of 32, 16 and 8 unsigned bits.
            if (k == "timeout_ms") return unsigned_int(v, 4294967295u, c.timeout_ms);
            if (k == "interval_ms") return unsigned_int(v, 4294967295u, c.interval_ms);
            if (k == "inter_frame_us") return optional_unsigned(v, 4294967295u, c.inter_frame_us);
            if (k == "live_plant") return flag(v, c.live_plant);
            if (k == "read_only") return flag(v, c.read_only);
            if (k == "readback") return flag(v, c.readback);
            if (k == "allow_broadcast") return flag(v, c.allow_broadcast);
            if (k == "max_per_read") return unsigned_int(v, 65535u, c.max_per_read);
            if (k == "retries") return unsigned_int(v, 255u, c.retries);
            if (k == "notation") return notation(v, c.notation);
            // Only "devices" is left at this point. Every item goes through `device`, so one
            // refused device refuses the whole connection.
            return list(v, "a list of devices", c.devices,
                        [&](const Node& item, mb_engine::DeviceProfile& d) { return device(item, d); });
        });
    }

    bool device(const Node& n, mb_engine::DeviceProfile& d) {
        return object(n, "a device", device_keys, device_required, [&](std::string_view k, const Node& v) {
            if (k == "unit") return unsigned_int(v, 255u, d.unit);
            if (k == "name") return string(v, d.name);
            if (k == "map_file") return string(v, d.map_file);
            // Null is allowed here and leaves the device without an interval of its own.
            if (k == "interval_ms") return optional_unsigned(v, 4294967295u, d.interval_ms);
            return flag(v, d.enabled);
        });
    }

    // Goes over the object twice: `tag` finds and checks "type" first, then `object` reads the
    // fields of that one variant. Each variant has its own key list, so a "host" in an "rtu"
    // transport is just an unknown key and is skipped.
    bool transport(const Node& n, mb_engine::TransportProfile& t) {
        const Member* selector = tag(n, "a transport", "type", transport_names);
        if (!selector) return false;
        const std::string& type = selector->value.text;
        if (type == "rtu") {
            mb_engine::RtuTransport r;
            const bool ok = object(n, "a transport", {"type", "path", "line", "echo"}, {"path", "line"},
                                   [&](std::string_view k, const Node& v) {
                                       // Already checked by `tag`. It still needs a branch, since
                                       // it would otherwise reach the last line and be read as
                                       // "echo".
                                       if (k == "type") return true;
                                       if (k == "path") return string(v, r.path);
                                       if (k == "line") return line(v, r.line);
                                       return flag(v, r.echo);
                                   });
            // Stored whether or not the fields were accepted; the returned `ok` tells the caller
            // whether the record may be used.
            t.value = std::move(r);
            return ok;
        }
        if (type == "tcp") {
            mb_engine::TcpTransport r;
            const bool ok = object(n, "a transport", {"type", "host", "port", "ssh"}, {"host", "port"},
                                   [&](std::string_view k, const Node& v) {
                                       if (k == "type") return true;
                                       if (k == "host") return string(v, r.host);
                                       if (k == "port") return unsigned_int(v, 65535u, r.port);
                                       return optional_ssh(v, r.ssh);
                                   });
            t.value = std::move(r);
            return ok;
        }
        if (type == "rtu_over_tcp") {
            mb_engine::RtuOverTcpTransport r;
            const bool ok = object(n, "a transport", {"type", "host", "port", "line", "ssh"}, {"host", "port", "line"},
                                   [&](std::string_view k, const Node& v) {
                                       if (k == "type") return true;
                                       if (k == "host") return string(v, r.host);
                                       if (k == "port") return unsigned_int(v, 65535u, r.port);
                                       if (k == "line") return line(v, r.line);
                                       return optional_ssh(v, r.ssh);
                                   });
            t.value = std::move(r);
            return ok;
        }
        // Only "simulator" gets here, because `tag` has refused names outside `transport_names`.
        mb_engine::SimulatorTransport r;
        const bool ok = object(n, "a transport", {"type", "map_file", "unit", "tcp_bind", "rtu", "line"},
                               {"map_file", "unit", "tcp_bind"}, [&](std::string_view k, const Node& v) {
                                   if (k == "type") return true;
                                   if (k == "map_file") return string(v, r.map_file);
                                   if (k == "unit") return unsigned_int(v, 255u, r.unit);
                                   if (k == "tcp_bind") return string(v, r.tcp_bind);
                                   if (k == "rtu") return flag(v, r.rtu);
                                   // Null clears the line, and the comma expression then yields
                                   // true. Anything else has to be a complete line object, read
                                   // into fresh settings.
                                   if (v.kind == Kind::Null) return r.line.reset(), true;
                                   return line(v, r.line.emplace());
                               });
        t.value = std::move(r);
        return ok;
    }

private:
    bool line(const Node& n, mb_core::LineSettings& l) {
        // The same list serves as known and as required keys, so a line without "parity", for
        // example, is refused instead of getting a default.
        return object(n, "a line", line_keys, line_keys, [&](std::string_view k, const Node& v) {
            if (k == "baud") return unsigned_int(v, 4294967295u, l.baud);
            if (k == "data_bits") return unsigned_int(v, 255u, l.data_bits);
            if (k == "stop_bits") return unsigned_int(v, 255u, l.stop_bits);
            return parity(v, l.parity);
        });
    }

    bool optional_ssh(const Node& n, std::optional<mb_engine::SshProfile>& out) {
        // Null means no tunnel. Otherwise a fresh profile is filled, in which only "port" may be
        // missing and then keeps its initial value.
        if (n.kind == Kind::Null) return out.reset(), true;
        auto& s = out.emplace();
        return object(n, "an SSH tunnel", ssh_keys, ssh_required, [&](std::string_view k, const Node& v) {
            if (k == "host") return string(v, s.host);
            if (k == "port") return unsigned_int(v, 65535u, s.port);
            if (k == "user") return string(v, s.user);
            return auth(v, s.auth);
        });
    }

    bool auth(const Node& n, mb_engine::SshAuth& a) {
        const Member* selector = tag(n, "an SSH login", "method", method_names);
        if (!selector) return false;
        // Only the choice of method is stored. The object's other keys are not read into the
        // profile, so a password written in the file does not reach it.
        if (selector->value.text == "password") {
            a.value = mb_engine::SshAuth::Password{};
            return true;
        }
        mb_engine::SshAuth::Key key;
        const bool ok = object(n, "an SSH login", {"method", "path"}, {"path"}, [&](std::string_view k, const Node& v) {
            // The selector counts as read without a second look; only "path" goes on to `string`.
            return k == "method" || string(v, key.path);
        });
        a.value = std::move(key);
        return ok;
    }

    // Keeps "none" apart from zero: null empties the optional, while 0 gives an optional that
    // holds 0.
    bool optional_unsigned(const Node& n, std::uint64_t max, std::optional<std::uint32_t>& out) {
        if (n.kind == Kind::Null) return out.reset(), true;
        return unsigned_int(n, max, out.emplace());
    }

    // No conversion takes place: 0, 1 and the string "true" are refused.
    bool flag(const Node& n, bool& out) {
        if (n.kind != Kind::Bool) return invalid_type(n, "true or false");
        out = n.boolean;
        return true;
    }

    // The position of the text in `names` becomes the enum value, so the names must stand in the
    // order of the enumerators of `E`, counted from 0. "odd" in {"none", "even", "odd"} is found
    // at index 2 and becomes `static_cast<Parity>(2)`. Reordering one side alone would load wrong
    // values without an error. The match is exact, so "Odd" is refused.
    template <class E>
    bool named(const Node& n, Keys names, E& out) {
        const std::string expected = fmt::format("one of {}", listed(names));
        if (n.kind != Kind::String) return invalid_type(n, expected);
        const auto it = std::find(names.begin(), names.end(), n.text);
        if (it == names.end())
            return refuse(fmt::format("unknown variant `{}`, expected {}", n.text, expected), n.position);
        out = static_cast<E>(it - names.begin());
        return true;
    }

    bool parity(const Node& n, mb_core::Parity& out) { return named(n, {"none", "even", "odd"}, out); }
    bool notation(const Node& n, mb_core::Notation& out) { return named(n, {"protocol", "one_based", "modicon"}, out); }
};

// Gives a single record its own reader and a value-initialised start, so missing optional keys
// keep their defaults. The value is returned only when `read` accepted it all; otherwise the
// reader's message is moved out as the error.
template <class T, class Read>
hvx_core::Result<T> read_one(const Node& node, Read read) {
    Reader reader;
    T out;
    if (!read(reader, node, out)) return std::unexpected(std::move(reader.error));
    return out;
}

}  // namespace

hvx_core::Result<std::vector<mb_engine::ConnectionProfile>> read_connections(std::string_view text) {
    // Nesting beyond the limit is refused while parsing, before a connection is read.
    auto tree = hvx_core::json::parse_tree(text, connections_max_depth);
    if (!tree) return std::unexpected(std::move(tree.error()));
    const Node& root = *tree;
    if (root.kind != Kind::Array)
        return std::unexpected(fmt::format("invalid type: {}, expected a list of connections{}", root.describe(),
                                           at(root.position)));
    Reader reader;
    std::vector<mb_engine::ConnectionProfile> out;
    out.reserve(root.items.size());
    // One reader serves the whole list. The first refused item ends the loop, and the connections
    // read before it are dropped too, so the caller gets the complete list or an error. An empty
    // array gives an empty list.
    for (const Node& item : root.items)
        if (!reader.connection(item, out.emplace_back())) return std::unexpected(std::move(reader.error));
    return out;
}

hvx_core::Result<mb_engine::ConnectionProfile> read_connection(const Node& node) {
    return read_one<mb_engine::ConnectionProfile>(
        node, [](Reader& r, const Node& n, mb_engine::ConnectionProfile& c) { return r.connection(n, c); });
}

}  // namespace mb_ui::store
