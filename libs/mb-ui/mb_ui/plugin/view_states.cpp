/*
 * Gives each tab its view state: the kept one if there is one, else a fresh one made for its
 * target. Only that first time is the connection started if idle, and only device views read
 * presets from the environment, through a lookup the caller supplies. Opening the address view
 * takes the same path ahead of the tab's first draw, so that its unit can be filled in.
 */
#include <mb_ui/plugin/view_states.hpp>

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/utf8.hpp>

#include <cstdlib>

namespace mb_ui::plugin {
namespace {

// Decimal with an optional leading "+".
std::optional<std::uint64_t> unsigned_text(std::string_view text, std::uint64_t max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // Comes after the sign is removed, so a lone "+" is refused like empty text.
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        // Tested after each digit: with a maximum of 255, "256" passes 2 and 25 and is refused at
        // 256, while "007" gives 7.
        if (value > max) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    // Text that is not valid UTF-8 is treated like an unset variable.
    if (!value || !hvx_core::utf8::valid(value)) return std::nullopt;
    return std::string(value);
}

DeviceViewState new_device_view(std::uint8_t unit, const EnvLookup& env) {
    DeviceViewState s;
    s.unit = unit;
    // An unknown page name selects Registers, while an unset variable leaves the state's own
    // default.
    if (auto view = env("MB_UI_DEVICE_VIEW"))
        s.page = device::device_page_named(*view).value_or(device::Page::Registers);
    if (auto sel = env("MB_UI_DEVICE_SEL"))
        if (auto row = unsigned_text(*sel, std::uint64_t(-1) / 10)) s.selected = std::size_t(*row);
    // The limit of 255 makes the cast lossless: "300" is ignored instead of wrapping to 44.
    if (auto write = env("MB_UI_DEVICE_WRITE"))
        if (auto byte = unsigned_text(*write, 255)) s.write_request = std::uint8_t(*byte);
    if (auto extra = env("MB_UI_DEVICE_BLOCK_EXTRA")) s.block_extra = *extra == "1";
    return s;
}

// The state type must match the target: `open_address_view` takes its alternative with std::get,
// which throws on another, and `map_page` would get null.
ViewState first_state(const proto::ViewTarget& target, const EnvLookup& env) {
    return std::visit(
        [&](const auto& t) -> ViewState {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, proto::Device>) return new_device_view(t.unit, env);
            else if constexpr (std::is_same_v<T, proto::Bus>) return BusViewState{};
            else if constexpr (std::is_same_v<T, proto::Traffic>) return TrafficViewState{};
            else if constexpr (std::is_same_v<T, proto::Scan>) return ScanViewState{};
            else if constexpr (std::is_same_v<T, proto::Simulator>) return SimulatorViewState{};
            else if constexpr (std::is_same_v<T, proto::Address>) return AddressViewState{};
            else if constexpr (std::is_same_v<T, proto::Map>) return MapEditorState{t.file, false};
            else return RecordingsState{};
        },
        target);
}

ViewState& view_state(ViewCtx view, std::optional<std::string_view> connection, const proto::ViewTarget& target) {
    ViewStateKey key{connection ? std::optional<std::string>(std::string(*connection)) : std::nullopt, target};
    auto& memory = view.sink.memory;
    // Returning before the connect step means a redraw does not restart a connection the user has
    // stopped.
    if (memory.keeps(key)) return memory.kept(key);
    if (connection) connect_on_open(view, *connection);
    return memory.keep(std::move(key), first_state(target, memory.env()));
}

void connect_on_open(ViewCtx view, std::string_view connection) {
    if (!view.saved(connection)) return;
    const bool idle = view.read_state([&](const mb_engine::shared::EngineState& s) {
        const auto* m = s.connection(connection);
        // A connection the engine does not list counts as idle and is started.
        if (!m) return true;
        using mb_engine::conn::ConnState;
        return std::holds_alternative<ConnState::Disconnected>(m->state.value) ||
               std::holds_alternative<ConnState::Failed>(m->state.value);
    });
    // Queued once `read_state` has returned, so outside the engine's read lock.
    if (idle) view.sink.send({mb_engine::engine::Command::Start{std::string(connection)}});
}

namespace ops {

void open_address_view(ViewCtx view, std::vector<halvex::PluginRequest>& requests, std::string_view connection,
                       std::optional<std::uint8_t> unit) {
    const ViewStateKey key{std::string(connection), proto::Address{}};
    // Has to be read before `view_state`, which creates the state; afterwards it would always be
    // true and a new tab would miss its default unit.
    const bool existed = view.sink.memory.keeps(key);
    const auto* saved = view.saved(connection);
    const std::uint8_t first_unit = saved && !saved->devices.empty() ? saved->devices.front().unit : 1;
    halvex::open_tab(requests, proto::tab_key(proto::Address{}, connection));
    auto& state = std::get<AddressViewState>(view_state(view, connection, proto::Address{}));
    // A given unit replaces what the tab shows, 7 becoming "7". Without one, an existing tab keeps
    // its text and a new one gets the first saved device's unit, or 1 if there is none.
    if (unit) state.unit = std::to_string(*unit);
    else if (!existed) state.unit = std::to_string(first_unit);
}

}  // namespace ops
}  // namespace mb_ui::plugin
