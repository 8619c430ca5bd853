#include <mb_ui/writes/open_write.hpp>

#include <mb_ui/plugin.hpp>
#include <mb_ui/view_ctx.hpp>

#include <hvx_core/shortest_decimal.hpp>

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

}  // namespace

void open_write_dialog(ViewSink& sink, std::string connection, std::uint8_t unit, std::size_t register_index,
                       std::string value_text) {
    WriteConfirm dialog;
    dialog.connection = std::move(connection);
    dialog.unit = unit;
    dialog.register_index = register_index;
    dialog.value_text = std::move(value_text);
    sink.open_write(std::move(dialog));
}

std::string tag_value_text(const halvex::TagValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "1" : "0";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return hvx_core::shortest_decimal::plain(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

bool open_write_command(ViewCtx& ctx, std::string_view argument) {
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
    if (!id || !unit_text || !index_text || !ctx.saved(*id)) return false;
    const auto unit = number<unsigned>(*unit_text);
    const auto index = number<std::size_t>(*index_text);
    if (!unit || *unit > 255 || !index) return false;
    open_write_dialog(ctx.sink, std::string(*id), static_cast<std::uint8_t>(*unit), *index, std::string(rest));
    return true;
}

}  // namespace mb_ui::writes

namespace mb_ui {

hvx_core::Status ModbusPlugin::write_tag(halvex::PluginCtx&, const halvex::project::ProjectTag& tag,
                                         const halvex::TagValue& value) {
    const auto* address = std::get_if<halvex::project::ModbusAddress>(&tag.address);
    if (!address || !saved(tag.connection)) return hvx_core::fail(std::string("the tag's connection is not saved"));
    // The tag names a unit and an address; the map says which register sits there, a writable one first.
    const auto index = read_state([&](const mb_engine::shared::EngineState& s) -> std::optional<std::size_t> {
        const auto* c = s.connection(tag.connection);
        if (!c) return std::nullopt;
        for (const auto& u : c->units) {
            if (u.unit != address->unit || !u.map) continue;
            std::optional<std::size_t> any;
            for (std::size_t i = 0; i < u.map->registers.size(); ++i) {
                const auto& r = u.map->registers[i];
                if (r.address != address->reg) continue;
                const bool writable_kind = r.kind == mb_core::RegisterKind::Holding || r.kind == mb_core::RegisterKind::Coil;
                if (writable_kind && r.writable) return i;
                if (!any) any = i;
            }
            return any;
        }
        return std::nullopt;
    });
    if (!index) return hvx_core::fail(std::string("no register of the unit's map sits at that address"));
    ViewSink sink(*this);
    writes::open_write_dialog(sink, tag.connection, address->unit, *index, writes::tag_value_text(value));
    return hvx_core::ok();
}

}  // namespace mb_ui
