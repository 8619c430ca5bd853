#include "registry/builtin.hpp"

#include <mqtt_engine/recording/start.hpp>

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <chrono>
#include <system_error>

namespace halvex {
namespace {

namespace json = hvx_core::json;

std::filesystem::path working_folder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

std::filesystem::path temporary_folder() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

std::unexpected<std::string> refuse(std::string text, json::Position position) {
    return std::unexpected(text + json::at(position));
}

hvx_core::Result<std::vector<json::Node>> connections_of(const json::Node& list) {
    if (list.kind != json::Node::Kind::Array)
        return refuse(::fmt::format("invalid type: {}, expected a list of connections", list.describe()),
                      list.position);
    return list.items;
}

hvx_core::Status check_version(const json::Node& version) {
    if (version.kind != json::Node::Kind::Integer)
        return refuse(::fmt::format("invalid type: {}, expected an integer", version.describe()), version.position);
    return hvx_core::ok();
}

}  // namespace

ModbusFolders resolve_modbus_folders(const EnvLookup& env,
                                     const std::function<std::optional<std::string>()>& account_home,
                                     const std::filesystem::path& working) {
    if (auto dirs = resolve_app_dirs(env, account_home)) {
        const auto data = dirs->data / "modbus";
        return ModbusFolders{dirs->config / "modbus", data / "maps", data / "recordings"};
    }
    const auto base = working / "halvex-data" / "modbus";
    return ModbusFolders{base, base / "maps", base / "recordings"};
}

ModbusFolders modbus_folders() {
    return resolve_modbus_folders(getenv_text, [] { return home_folder(); }, working_folder());
}

MqttPaths resolve_mqtt_paths(const EnvLookup& env, const std::function<std::optional<std::string>()>& account_home,
                             const std::filesystem::path& temporary) {
    MqttPaths paths;
    auto dirs = resolve_app_dirs(env, account_home);
    if (dirs) {
        paths.connections_file = dirs->config / "mqtt" / "connections.json";
        paths.maps = dirs->config / "mqtt" / "maps";
    }
    if (auto chosen = env("MQTT_UI_RECORDINGS_DIR")) paths.recordings = *chosen;
    else if (dirs) paths.recordings = dirs->data / "mqtt" / "recordings";
    else paths.recordings = temporary / mqtt_engine::recording::private_recordings_name();
    return paths;
}

MqttPaths mqtt_paths() { return resolve_mqtt_paths(getenv_text, [] { return home_folder(); }, temporary_folder()); }

hvx_core::Result<std::vector<json::Node>> parse_mqtt_connections(std::string_view text) {
    auto tree = json::parse_tree(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    const json::Node& root = *tree;
    if (root.kind == json::Node::Kind::Array) {
        if (root.items.size() != 2)
            return refuse(::fmt::format("invalid length {}, expected a version and a list of connections",
                                        root.items.size()),
                          root.position);
        if (auto version = check_version(root.items[0]); !version) return std::unexpected(std::move(version.error()));
        return connections_of(root.items[1]);
    }
    if (root.kind != json::Node::Kind::Object)
        return refuse(::fmt::format("invalid type: {}, expected the saved MQTT connections", root.describe()),
                      root.position);
    const json::Node* connections = nullptr;
    const json::Node* version = nullptr;
    for (const auto& member : root.members) {
        const json::Node** slot = member.key == "connections" ? &connections : member.key == "version" ? &version : nullptr;
        if (!slot) continue;  // other keys are skipped
        if (*slot) return refuse(::fmt::format("duplicate field `{}`", member.key), member.key_position);
        *slot = &member.value;
    }
    if (version)
        if (auto checked = check_version(*version); !checked) return std::unexpected(std::move(checked.error()));
    if (!connections) return refuse("missing field `connections`", root.position);
    return connections_of(*connections);
}

MqttConnectionsFile read_mqtt_connections(const std::filesystem::path& file) {
    MqttConnectionsFile out;
    std::error_code error;
    if (std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found) return out;
    auto text = hvx_core::read_file(file);
    if (!text) {
        out.problem = ::fmt::format("{}: {}", file.string(), text.error());
        return out;
    }
    auto connections = parse_mqtt_connections(*text);
    if (!connections) out.problem = ::fmt::format("{}: {}", file.string(), connections.error());
    else out.connections = std::move(*connections);
    return out;
}

std::int64_t wall_clock_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : ms;
}

}  // namespace halvex
