#include <tessel_ui/widgets/granted.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets::granted {
namespace {

constexpr std::string_view dash = "—";

std::string with_unit(std::string_view value, std::string_view unit) {
    std::string out(value);
    out += unit;  // no separator: a unit that needs a space carries it
    return out;
}

Piece muted(std::string_view text) { return {std::string(text), TextKind::muted}; }
Piece plain(std::string_view text) { return {std::string(text), TextKind::plain}; }

TextFormat format_of(const theme::Colours& c, TextKind kind) {
    switch (kind) {
        case TextKind::muted: return TextFormat::simple(FontId::monospace(12.5f), c.text_muted);
        case TextKind::changed: return TextFormat::simple(theme::mono_medium(12.5f), c.warn);
        case TextKind::plain: break;
    }
    return TextFormat::simple(FontId::monospace(12.5f), c.text);
}

TextJob job_of(const theme::Colours& c, std::span<const Piece> pieces) {
    TextJob job;
    for (const Piece& p : pieces) job.append(p.text, 0, format_of(c, p.kind));
    return job;
}

GrantedOutput table_form(Ui& ui, const GrantedTable& table, const TableForm& form) {
    const float height = float(table.rows.size()) * grid_row_height + grid_header_height;
    const Rect area = ui.allocate({ui.available_width(), height}, Sense::Hover).rect;
    const auto& h = form.headers;
    const std::array<GridColumn, 5> columns{{
        {h[0].title, h[0].unit, 180, false, false},
        {h[1].title, h[1].unit, 170, false, false},
        {h[2].title, h[2].unit, 190, false, true},
        {h[3].title, h[3].unit, 160, false, false},
        {h[4].title, h[4].unit, 200, false, true},
    }};
    const Id grid_id = form.id.with("granted-grid");
    GridOutput out;
    ui.child(area, [&](Ui& inner) {
        out = rich_grid::show(
            inner, grid_id, grid_id.with("scroll"), columns, table.rows.size(), table.selected, std::nullopt, nullptr,
            [&](Ui& body, const rich_grid::CellContext& cell) {
                const GrantedRow& row = table.rows[cell.row];
                const theme::Colours& c = body.colours();
                Fonts& fonts = body.fonts();
                switch (cell.column) {
                    case 0: rich_grid::cell_text(cell, fonts, row.name, FontId::proportional(12), c.text); break;
                    case 4: rich_grid::cell_text(cell, fonts, row.note, FontId::proportional(12), c.text_muted); break;
                    default: {
                        const Piece p = cell.column == 1   ? requested_cell(row)
                                        : cell.column == 2 ? granted_cell(row)
                                                           : in_effect_cell(row);
                        rich_grid::cell_job(cell, fonts, job_of(c, std::span(&p, 1)));
                    }
                }
            });
    });
    return {out.hovered, out.clicked};
}

GrantedOutput compact_form(Ui& ui, const GrantedTable& table, const CompactForm& form) {
    GrantedOutput out;
    const theme::Colours& c = ui.colours();
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const GrantedRow& row = table.rows[i];
        const float width = ui.available_width();
        TextJob job = job_of(c, compact_pieces(row));
        job.wrap.max_width = std::max(width - form.name_width - 12, 40.0f);
        const GalleyRef g = ui.fonts().layout(job);
        const float height = std::max(g->size.y + 8, 23.0f);
        const Response r = ui.allocate({width, height}, Sense::Hover);
        if (r.hovered) out.hovered = i;
        if (!r.visible) continue;
        const Painter p = ui.painter();
        const Rect& block = r.rect;
        p.hline(block.min.x, block.max.x, block.min.y + 0.5f, Stroke{1, c.divider});
        const GalleyRef name = ui.fonts().layout(TextJob::simple(row.name, FontId::proportional(11), c.text_secondary));
        p.galley({block.min.x + 10, std::round(block.min.y + 11.5f - name->size.y / 2)}, *name, c.text_secondary);
        p.galley({block.min.x + form.name_width, std::round(block.centre().y - g->size.y / 2)}, *g, c.text);
    }
    return out;
}

}  // namespace

Piece requested_cell(const GrantedRow& row) {
    if (!row.requested) return muted(dash);
    if (row.requested_muted) return muted(*row.requested);
    return plain(with_unit(*row.requested, row.unit));
}

Piece granted_cell(const GrantedRow& row) {
    const auto& g = row.granted;
    switch (row.status) {
        case GrantStatus::none: return muted(dash);
        case GrantStatus::as_requested: return g ? muted(with_unit(*g, row.unit)) : muted("not sent: as requested");
        case GrantStatus::revised:
        case GrantStatus::accepted: return g ? plain(with_unit(*g, row.unit)) : muted(dash);
        case GrantStatus::server_default: return g ? muted("absent: " + with_unit(*g, row.unit)) : muted("absent");
        case GrantStatus::unsupported: return g ? plain(with_unit(*g, row.unit)) : plain("0");
    }
    return muted(dash);
}

Piece in_effect_cell(const GrantedRow& row) {
    TextKind kind = TextKind::muted;
    switch (row.status) {
        case GrantStatus::revised:
        case GrantStatus::unsupported: kind = TextKind::changed; break;
        case GrantStatus::accepted: kind = TextKind::plain; break;
        default: break;
    }
    if (row.in_effect) return {std::string(*row.in_effect), kind};
    if (row.status == GrantStatus::none) return muted(dash);
    if (row.status == GrantStatus::unsupported) return {"unsupported", TextKind::changed};
    const auto value = row.granted ? row.granted : row.requested;
    if (!value) return muted(dash);
    return {with_unit(*value, row.unit), kind};
}

std::vector<Piece> compact_pieces(const GrantedRow& row) {
    std::vector<Piece> out;
    if (row.requested) out.push_back({std::string(*row.requested), row.requested_muted ? TextKind::muted : TextKind::plain});
    else out.push_back(muted("-"));
    out.push_back(muted(" → "));
    const auto unit = [&] {
        if (!row.unit.empty()) out.push_back(plain(row.unit));
    };
    const auto& g = row.granted;
    GrantStatus status = row.status;
    if ((status == GrantStatus::revised || status == GrantStatus::server_default) && !g) status = GrantStatus::accepted;
    switch (status) {
        case GrantStatus::none:
            out.push_back(muted("-"));
            unit();
            break;
        case GrantStatus::revised:
            out.push_back({std::string(*g), TextKind::changed});
            unit();
            break;
        case GrantStatus::server_default:
            out.push_back(plain(*g));
            unit();
            out.push_back(muted(" server default"));
            break;
        case GrantStatus::unsupported: out.push_back({std::string(g.value_or("unsupported")), TextKind::changed}); break;
        case GrantStatus::as_requested:
        case GrantStatus::accepted: {
            const auto value = g ? g : row.requested;
            if (!value) {
                out.push_back(muted("-"));
            } else {
                out.push_back(plain(*value));
                unit();
            }
            break;
        }
    }
    return out;
}

GrantedOutput show(Ui& ui, const GrantedTable& table) {
    if (const auto* form = std::get_if<TableForm>(&table.form)) return table_form(ui, table, *form);
    return compact_form(ui, table, std::get<CompactForm>(table.form));
}

}  // namespace tessel_ui::widgets::granted
