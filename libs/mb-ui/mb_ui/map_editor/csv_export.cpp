// The CSV writer of register maps: the thirteen columns the reader knows, numbers in their shortest
// plain decimal form (no exponent, so a spreadsheet shows them as typed), CR LF line ends. Names,
// labels and units come from whoever wrote the map: an apostrophe goes before one a spreadsheet
// would run as a formula, and the reader takes it off again.
#include <mb_ui/map_editor/csv.hpp>

#include <mb_ui/views/file_paths.hpp>

#include <halvex/file_fallback.hpp>

#include <mb_core/map_csv.hpp>

#include <hvx_core/csv_field.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mb_ui::map_editor {
namespace {

std::string number(double v) { return hvx_core::shortest_decimal::plain(v); }

std::string optional_number(const std::optional<double>& v) { return v ? number(*v) : std::string(); }

std::string guarded(const std::string& text) { return hvx_core::needs_formula_guard(text) ? "'" + text : text; }

void append_row(const mb_core::Register& r, std::string& out) {
    std::string sentinel;
    for (std::int64_t v : r.sentinel) sentinel += fmt::format("{}{}", sentinel.empty() ? "" : ";", v);
    const std::string cells[] = {
        std::to_string(r.address),
        guarded(r.name),
        guarded(r.label),
        std::string(mb_core::kind_text(r.kind)),
        r.type.fmt(),
        r.order == mb_core::WordOrder::ABCD ? std::string() : std::string(mb_core::order_text(r.order)),
        r.scale.factor() == 1.0 ? std::string() : r.scale.fmt(),
        r.offset == 0.0 ? std::string() : number(r.offset),
        guarded(r.unit),
        r.writable ? "true" : "",
        optional_number(r.min),
        optional_number(r.max),
        sentinel,
    };
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first) out.push_back(',');
        first = false;
        mb_core::csv_write_cell(cell, out);
    }
    out += "\r\n";
}

}  // namespace

std::string map_csv_text(std::span<const mb_core::Register> registers) {
    std::string out;
    out.reserve(64 * registers.size() + 64);
    out += map_csv_header;
    out += "\r\n";
    for (const mb_core::Register& r : registers) append_row(r, out);
    return out;
}

void export_map_csv(std::optional<halvex::request::ShowToast>& toast, const plugin::MapEditorState& doc, const std::filesystem::path& path,
                    bool from_fixed_path) {
    if (!doc.map) return;
    const std::filesystem::path target = from_fixed_path ? halvex::files::free_path(path) : path;
    hvx_core::WriteOptions options;
    options.create_parents = false;
    const hvx_core::Status written = hvx_core::write_file_atomic(target, map_csv_text(doc.map->registers), options);
    if (!written) {
        toast = halvex::request::ShowToast{"Could not export", written.error(), std::string(tessel_ui::icons::x_circle)};
        return;
    }
    toast = halvex::request::ShowToast{"Map exported",
                         fmt::format("{} \u00B7 {} rows", views::tilde_path(target), doc.map->registers.size()),
                         std::string(tessel_ui::icons::download)};
}

}  // namespace mb_ui::map_editor
