#include <mqtt_engine/recording/manifest.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_quote.hpp>
#include <hvx_core/json_tree.hpp>

#include <fmt/format.h>

#include <limits>
#include <set>

namespace mqtt_engine {
namespace {

namespace json = hvx_core::json;

std::string optional_number(const std::optional<std::int64_t>& v) { return v ? fmt::format("{}", *v) : "null"; }
std::string optional_text(const std::optional<std::string>& v) { return v ? json::quoted(*v) : "null"; }
std::string boolean(bool v) { return v ? "true" : "false"; }

std::unexpected<std::string> refuse(std::string message, json::Position at) { return std::unexpected(message + json::at(at)); }

std::unexpected<std::string> wrong_type(const json::Node& n, std::string_view expected) {
    return refuse(fmt::format("invalid type: {}, expected {}", n.describe(), expected), n.position);
}

template <class T>
hvx_core::Result<T> unsigned_field(const json::Node& n, std::string_view expected) {
    const auto v = n.as_u64();
    if (n.kind != json::Node::Kind::Integer || !v || *v > std::numeric_limits<T>::max()) return wrong_type(n, expected);
    return static_cast<T>(*v);
}

hvx_core::Result<std::int64_t> signed_field(const json::Node& n) {
    const auto v = n.as_i64();
    if (n.kind != json::Node::Kind::Integer || !v) return wrong_type(n, "i64");
    return *v;
}

hvx_core::Result<std::string> text_field(const json::Node& n) {
    if (n.kind != json::Node::Kind::String) return wrong_type(n, "a string");
    return n.text;
}

hvx_core::Result<bool> bool_field(const json::Node& n) {
    if (n.kind != json::Node::Kind::Bool) return wrong_type(n, "a boolean");
    return n.boolean;
}

hvx_core::Status read_member(Manifest& m, const json::Member& member) {
    const json::Node& v = member.value;
    const std::string& k = member.key;
    auto store = [](auto& field, auto got) -> hvx_core::Status {
        if (!got) return std::unexpected(got.error());
        field = *got;
        return hvx_core::ok();
    };
    if (k == "version") return store(m.version, unsigned_field<std::uint32_t>(v, "u32"));
    if (k == "name") return store(m.name, text_field(v));
    if (k == "conn") return store(m.conn, text_field(v));
    if (k == "conn_name") return store(m.conn_name, text_field(v));
    if (k == "url") return store(m.url, text_field(v));
    if (k == "mqtt_version") return store(m.mqtt_version, text_field(v));
    if (k == "tls") return store(m.tls, bool_field(v));
    if (k == "keep_alive_s") return store(m.keep_alive_s, unsigned_field<std::uint16_t>(v, "u16"));
    if (k == "started_ms") return store(m.started_ms, signed_field(v));
    if (k == "limit_reached") return store(m.limit_reached, bool_field(v));
    if (k == "max_bytes") return store(m.max_bytes, unsigned_field<std::uint64_t>(v, "u64"));
    if (k == "packets") return store(m.packets, unsigned_field<std::uint64_t>(v, "u64"));
    if (k == "values") return store(m.values, unsigned_field<std::uint64_t>(v, "u64"));
    if (k == "events") return store(m.events, unsigned_field<std::uint64_t>(v, "u64"));
    if (k == "bytes") return store(m.bytes, unsigned_field<std::uint64_t>(v, "u64"));
    if (k == "dropped_packets") return store(m.dropped_packets, unsigned_field<std::uint64_t>(v, "u64"));
    if (k == "ended_ms") {
        if (v.kind == json::Node::Kind::Null) return hvx_core::ok();
        return store(m.ended_ms, signed_field(v));
    }
    if (k == "error") {
        if (v.kind == json::Node::Kind::Null) return hvx_core::ok();
        return store(m.error, text_field(v));
    }
    if (k == "state") {
        if (v.kind != json::Node::Kind::String) return wrong_type(v, "a recording state");
        for (auto s : {ManifestState::Recording, ManifestState::Complete, ManifestState::Failed})
            if (v.text == manifest_state_text(s)) {
                m.state = s;
                return hvx_core::ok();
            }
        return refuse(fmt::format("unknown variant `{}`, expected one of `recording`, `complete`, `failed`", v.text), v.position);
    }
    return hvx_core::ok();  // unknown keys are skipped
}

}  // namespace

std::string_view manifest_state_text(ManifestState state) {
    switch (state) {
        case ManifestState::Complete:
            return "complete";
        case ManifestState::Failed:
            return "failed";
        default:
            return "recording";
    }
}

std::string manifest_json(const Manifest& m) {
    std::string out = "{\n";
    auto key = [&](std::string_view name, const std::string& value, bool last = false) {
        out += fmt::format("  \"{}\": {}{}\n", name, value, last ? "" : ",");
    };
    key("version", fmt::format("{}", m.version));
    key("name", json::quoted(m.name));
    key("conn", json::quoted(m.conn));
    key("conn_name", json::quoted(m.conn_name));
    key("url", json::quoted(m.url));
    key("mqtt_version", json::quoted(m.mqtt_version));
    key("tls", boolean(m.tls));
    key("keep_alive_s", fmt::format("{}", m.keep_alive_s));
    key("started_ms", fmt::format("{}", m.started_ms));
    key("ended_ms", optional_number(m.ended_ms));
    key("state", json::quoted(manifest_state_text(m.state)));
    key("error", optional_text(m.error));
    key("limit_reached", boolean(m.limit_reached));
    key("max_bytes", fmt::format("{}", m.max_bytes));
    key("packets", fmt::format("{}", m.packets));
    key("values", fmt::format("{}", m.values));
    key("events", fmt::format("{}", m.events));
    key("bytes", fmt::format("{}", m.bytes));
    key("dropped_packets", fmt::format("{}", m.dropped_packets), true);
    out += "}";
    return out;
}

hvx_core::Result<Manifest> read_manifest(std::string_view text) {
    auto tree = json::parse_tree(text);
    if (!tree) return std::unexpected(tree.error());
    if (tree->kind != json::Node::Kind::Object) return wrong_type(*tree, "struct Manifest");
    Manifest m;
    std::set<std::string_view> seen;
    for (const json::Member& member : tree->members) {
        if (!seen.insert(member.key).second) return refuse(fmt::format("duplicate field `{}`", member.key), member.key_position);
        if (auto ok = read_member(m, member); !ok) return std::unexpected(ok.error());
    }
    return m;
}

}  // namespace mqtt_engine

namespace mqtt_engine::recording {

hvx_core::Status write_manifest(const std::filesystem::path& folder, const Manifest& manifest) {
    hvx_core::WriteOptions options;
    options.mode = 0600;
    options.exact_mode = true;
    options.create_parents = false;
    return hvx_core::write_file_atomic(folder / manifest_file, manifest_json(manifest), options);
}

}  // namespace mqtt_engine::recording
