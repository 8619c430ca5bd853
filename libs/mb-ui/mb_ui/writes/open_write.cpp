#include <mb_ui/writes/open_write.hpp>

#include <mb_ui/proto/tags.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/value_text.hpp>
#include <mb_ui/writes/write_dialog.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace mb_ui::writes {
namespace {

template <class T>
std::optional<T> number(std::string_view text) {
    T v{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// Where a project tag's write goes: the register's index in the unit's map and the dialog's first text.
struct TagTarget {
    std::size_t register_index = 0;
    std::string value_text;  // the engine's reading as a write field edits it; empty without one
};

// The register at `address` of the device's map: the map the engine polls the unit with, else the
// map as the store loaded it; or the sentence the user reads when the map does not load, holds no
// register there, or the register cannot be written.
hvx_core::Result<TagTarget> tag_target(const mb_engine::shared::EngineState& state, const store::ConnectionStore& store,
                                       mb_core::Notation notation, std::string_view connection,
                                       const mb_engine::DeviceProfile& device, std::uint16_t address) {
    const mb_engine::model::UnitModel* unit = nullptr;
    if (const auto* model = state.connection(connection)) {
        const auto it = std::find_if(model->units.begin(), model->units.end(), [&](const auto& u) { return u.unit == device.unit; });
        if (it != model->units.end()) unit = &*it;
    }
    std::shared_ptr<const mb_core::Map> map = unit ? unit->map : nullptr;
    if (!map)
        if (const auto entry = store.maps.find(device.map_file); entry != store.maps.end())
            if (const auto* loaded = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry->second)) map = *loaded;
    if (!map) return hvx_core::fail(fmt::format("{} does not load: open it to fix it", device.map_file));
    const auto index = proto::tags::find_register(*map, address);
    if (!index)
        return hvx_core::fail(fmt::format("Register {} is not in {}: add it to the map",
                                          mb_core::format_address(address, mb_core::RegisterKind::Holding, notation),
                                          device.map_file));
    const auto& reg = map->registers[*index];
    const bool writable_table = reg.kind == mb_core::RegisterKind::Holding || reg.kind == mb_core::RegisterKind::Coil;
    if (!reg.writable || !writable_table)
        return hvx_core::fail(fmt::format("Register {} {} is read-only in {}: set Access to rw in the map",
                                          proto::tags::address_text(reg, notation), reg.name, device.map_file));
    TagTarget out{*index, {}};
    // The readings follow the engine's map, so only that map's index finds one.
    if (unit && unit->map == map && *index < unit->readings.size())
        if (const auto& reading = unit->readings[*index]; reading && !reading->words.empty())
            out.value_text = views::value_edit_text(reg, mb_core::value::format_value(reg, reading->words));
    return out;
}

}  // namespace

void open_write_dialog(plugin::ViewSink& sink, std::string connection, std::uint8_t unit, std::size_t register_index,
                       std::string value_text) {
    WriteConfirm dialog;
    dialog.connection = std::move(connection);
    dialog.unit = unit;
    dialog.register_index = register_index;
    dialog.value_text = std::move(value_text);
    sink.open_write(std::move(dialog));
}

bool open_write_command(plugin::ViewCtx& ctx, std::string_view argument) {
    // connection ids never hold ":" (they are slugs), so the fields split cleanly; the value may.
    std::string_view rest = argument;
    auto field = [&]() -> std::optional<std::string_view> {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos) {
            if (rest.empty()) return std::nullopt;
            const auto out = rest;
            rest = {};
            return out;
        }
        const auto out = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
        return out;
    };
    const auto id = field();
    const auto unit_text = field();
    const auto index_text = field();
    if (!id || !unit_text || !index_text) return false;
    // The simulator's values are edited on its own tab: the engine sends no write to it.
    const auto* connection = ctx.saved(*id);
    if (!connection || connection->transport.is_simulator()) return false;
    const auto unit = number<unsigned>(*unit_text);
    const auto index = number<std::size_t>(*index_text);
    if (!unit || *unit > 255 || !index) return false;
    open_write_dialog(ctx.sink, std::string(*id), static_cast<std::uint8_t>(*unit), *index, std::string(rest));
    return true;
}

// A tag write opens the register write dialog, or is refused in one sentence that names what stands
// in the way and what to do about it.
hvx_core::Status open_tag_write(plugin::ViewCtx& view, const halvex::project::ProjectTag& tag) {
    const auto* address = std::get_if<halvex::project::ModbusAddress>(&tag.address);
    if (!address) return hvx_core::fail("This is not a Modbus address");
    const auto* c = view.saved(tag.connection);
    if (!c) return hvx_core::fail("The connection is not saved");
    if (c->read_only) return hvx_core::fail(fmt::format("{} is read-only: every write is refused", c->name));
    // The simulator's values are edited on its own tab: the engine sends no write to it.
    if (c->transport.is_simulator())
        return hvx_core::fail(fmt::format("{} is the simulator: edit its values in the Simulator tab", c->name));
    const auto device = std::find_if(c->devices.begin(), c->devices.end(), [&](const auto& d) { return d.unit == address->unit; });
    if (device == c->devices.end())
        return hvx_core::fail(fmt::format("Unit {} is not configured on {}: add it in Edit connection", address->unit, c->name));
    auto target = view.read_state([&](const mb_engine::shared::EngineState& s) {
        return tag_target(s, view.store(), view.notation(), c->id, *device, address->reg);
    });
    if (!target) return hvx_core::fail(std::move(target.error()));
    open_write_dialog(view.sink, c->id, address->unit, target->register_index, std::move(target->value_text));
    return hvx_core::ok();
}

}  // namespace mb_ui::writes
