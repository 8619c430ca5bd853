#include <opc_engine/recording/manifest.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/json_quote.hpp>
#include <hvx_core/json_record.hpp>
#include <hvx_core/json_tree.hpp>

#include <fmt/format.h>

#include <limits>
#include <set>

namespace opc_engine::recording {
namespace {

namespace json = hvx_core::json;
using Kind = json::Node::Kind;

// The pretty-printed layout: one key per line, `indent` spaces before it.
class Writer {
public:
    void open(char bracket) {
        out_ += bracket;
        first_ = true;
        depth_ += 1;
    }
    void close(char bracket) {
        depth_ -= 1;
        if (!first_) newline();
        out_ += bracket;
        first_ = false;
    }
    // The start of the next member or element.
    void next(std::string_view key = {}) {
        if (!first_) out_ += ',';
        newline();
        first_ = false;
        if (!key.empty()) out_ += fmt::format("\"{}\": ", key);
    }
    void value(std::string_view raw) { out_ += raw; }
    void text(std::string_view key, std::string_view text) {
        next(key);
        out_ += json::quoted(text);
    }
    template <class T>
    void number(std::string_view key, T n) {
        next(key);
        out_ += fmt::format("{}", n);
    }
    void optional_text(std::string_view key, const std::optional<std::string>& text) {
        next(key);
        out_ += text ? json::quoted(*text) : "null";
    }
    std::string take() { return std::move(out_); }

private:
    void newline() {
        out_ += '\n';
        out_.append(2 * depth_, ' ');
    }
    std::string out_;
    std::size_t depth_ = 0;
    bool first_ = true;
};

void write_item(Writer& w, const ManifestItem& item) {
    w.next();
    w.open('{');
    w.text("node", item.node);
    w.text("name", item.name);
    w.optional_text("data_type", item.data_type);
    w.next("initial");
    if (item.initial) {
        w.open('{');
        w.text("value", item.initial->value);
        w.text("status", item.initial->status);
        w.close('}');
    } else {
        w.value("null");
    }
    w.text("unit", item.unit);
    w.close('}');
}

class ManifestReader : public json::RecordReader {
public:
    bool manifest(const json::Node& n, Manifest& m) {
        return members(n, "struct Manifest", [&](const std::string& k, const json::Node& v) {
            if (k == "version") return unsigned_number(v, m.version, "u32");
            if (k == "name") return string(v, m.name);
            if (k == "server") return string(v, m.server);
            if (k == "server_name") return string(v, m.server_name);
            if (k == "endpoint_url") return string(v, m.endpoint_url);
            if (k == "policy") return string(v, m.policy);
            if (k == "mode") return string(v, m.mode);
            if (k == "started_ms") return signed_number(v, m.started_ms);
            if (k == "ended_ms") return v.kind == Kind::Null ? (m.ended_ms.reset(), true) : signed_number(v, m.ended_ms.emplace());
            if (k == "state") return state(v, m.state);
            if (k == "error") return v.kind == Kind::Null ? (m.error.reset(), true) : string(v, m.error.emplace());
            if (k == "namespaces")
                return list(v, "a sequence", m.namespaces, [&](const json::Node& e, std::string& out) { return string(e, out); });
            if (k == "items") return list(v, "a sequence", m.items, [&](const json::Node& e, ManifestItem& out) { return item(e, out); });
            if (k == "values") return unsigned_number(v, m.values, "u64");
            if (k == "chunks") return unsigned_number(v, m.chunks, "u64");
            if (k == "messages") return unsigned_number(v, m.messages, "u64");
            if (k == "dropped_values") return unsigned_number(v, m.dropped_values, "u64");
            if (k == "dropped_chunks") return unsigned_number(v, m.dropped_chunks, "u64");
            if (k == "stop_reason")
                return v.kind == Kind::Null ? (m.stop_reason.reset(), true) : string(v, m.stop_reason.emplace());
            return true;
        });
    }

private:
    // Every member once; `field` sees each (unknown keys included) and skips what it does not know.
    template <class Field>
    bool members(const json::Node& n, std::string_view what, Field field) {
        if (n.kind != Kind::Object) return invalid_type(n, what);
        std::set<std::string_view> seen;
        for (const json::Member& m : n.members) {
            if (!seen.insert(m.key).second) return duplicate(m);
            if (!field(m.key, m.value)) return false;
        }
        return true;
    }

    bool item(const json::Node& n, ManifestItem& item) {
        return members(n, "struct ManifestItem", [&](const std::string& k, const json::Node& v) {
            if (k == "node") return string(v, item.node);
            if (k == "name") return string(v, item.name);
            if (k == "data_type") return v.kind == Kind::Null ? (item.data_type.reset(), true) : string(v, item.data_type.emplace());
            if (k == "initial") return v.kind == Kind::Null ? (item.initial.reset(), true) : initial(v, item.initial.emplace());
            if (k == "unit") return string(v, item.unit);
            return true;
        });
    }

    bool initial(const json::Node& n, Initial& initial) {
        return members(n, "struct Initial", [&](const std::string& k, const json::Node& v) {
            if (k == "value") return string(v, initial.value);
            if (k == "status") return string(v, initial.status);
            return true;
        });
    }

    template <class T>
    bool unsigned_number(const json::Node& n, T& out, std::string_view expected) {
        if (n.kind != Kind::Integer) return invalid_type(n, expected);
        const auto v = n.as_u64();
        if (!v || *v > std::numeric_limits<T>::max()) return invalid_value(n, expected);
        out = static_cast<T>(*v);
        return true;
    }

    bool signed_number(const json::Node& n, std::int64_t& out) {
        if (n.kind != Kind::Integer) return invalid_type(n, "i64");
        const auto v = n.as_i64();
        if (!v) return invalid_value(n, "i64");
        out = *v;
        return true;
    }

    bool state(const json::Node& n, RecordingState& out) {
        if (!variant_name(n, {"recording", "complete", "failed"})) return false;
        out = n.text == "complete" ? RecordingState::Complete
              : n.text == "failed" ? RecordingState::Failed
                                   : RecordingState::Recording;
        return true;
    }
};

}  // namespace

std::string_view recording_state_text(RecordingState state) {
    switch (state) {
        case RecordingState::Complete: return "complete";
        case RecordingState::Failed: return "failed";
        default: return "recording";
    }
}

std::optional<std::int64_t> run_length_ms(const Manifest& manifest) {
    if (!manifest.ended_ms) return std::nullopt;
    if (*manifest.ended_ms <= manifest.started_ms) return 0;
    std::int64_t length = 0;
    if (__builtin_sub_overflow(*manifest.ended_ms, manifest.started_ms, &length))
        return std::numeric_limits<std::int64_t>::max();
    return length;
}

std::string manifest_json(const Manifest& m) {
    Writer w;
    w.open('{');
    w.number("version", m.version);
    w.text("name", m.name);
    w.text("server", m.server);
    w.text("server_name", m.server_name);
    w.text("endpoint_url", m.endpoint_url);
    w.text("policy", m.policy);
    w.text("mode", m.mode);
    w.number("started_ms", m.started_ms);
    w.next("ended_ms");
    w.value(m.ended_ms ? fmt::format("{}", *m.ended_ms) : "null");
    w.text("state", recording_state_text(m.state));
    w.optional_text("error", m.error);
    w.next("namespaces");
    w.open('[');
    for (const auto& uri : m.namespaces) {
        w.next();
        w.value(json::quoted(uri));
    }
    w.close(']');
    w.next("items");
    w.open('[');
    for (const auto& item : m.items) write_item(w, item);
    w.close(']');
    w.number("values", m.values);
    w.number("chunks", m.chunks);
    w.number("messages", m.messages);
    w.number("dropped_values", m.dropped_values);
    w.number("dropped_chunks", m.dropped_chunks);
    if (m.stop_reason) w.optional_text("stop_reason", m.stop_reason);
    w.close('}');
    return w.take();
}

hvx_core::Result<Manifest> parse_manifest(std::string_view text) {
    auto tree = json::parse_tree(text);
    if (!tree) return std::unexpected(tree.error());
    Manifest m;
    ManifestReader reader;
    if (!reader.manifest(*tree, m)) return std::unexpected(reader.error);
    if (m.version != manifest_version)
        return std::unexpected(fmt::format("recording format version {} is not supported (this reads version {})", m.version,
                                           manifest_version));
    return m;
}

hvx_core::Status write_manifest(const std::filesystem::path& folder, const Manifest& manifest) {
    hvx_core::WriteOptions options;
    // Owner-only like values.csv and trace.pcapng beside it: the server, endpoint and first values
    // are as much the plant's business as the recorded values are.
    options.mode = 0600;
    options.exact_mode = true;
    options.create_parents = false;  // the recording's folder exists; a missing one is an error
    return hvx_core::write_file_atomic(folder / manifest_file, manifest_json(manifest), options);
}

}  // namespace opc_engine::recording
