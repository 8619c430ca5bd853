/*
 * Draws the certificate rows in groups and returns what the user asked for as a list of actions.
 * On each call certificates_section has section_groups sort the rows by section, draws a header
 * per group and passes each row to draw_row, which reserves its space, paints it when visible and
 * turns a click into an action through row_action. No state is kept here between calls. The groups
 * hold pointers into the caller's rows, so those must stay in place until the call returns.
 */
#include <opc_ui/trust/flow.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <algorithm>
#include <array>

namespace opc_ui::trust {
namespace {

using live::CertRow;
using live::CertSection;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace icons = tessel_ui::icons;

constexpr std::string_view export_label = "Export our certificate (DER and PEM)";
constexpr std::string_view export_menu_label = "Export our certificate (DER and PEM)\u2026";

struct SectionLook {
    CertSection section;
    std::string_view header;
    std::string_view glyph;
};

// The order of the entries is the order in which the groups are drawn. section_groups walks this
// table and not the rows, so rows of a section without an entry here would not be drawn at all.
constexpr std::array<SectionLook, 4> section_looks{{
    {CertSection::ApplicationInstance, "Application instance", icons::key_round},
    {CertSection::Rejected, "Rejected", icons::shield_alert},
    {CertSection::TrustedServers, "Trusted servers", icons::verified},
    {CertSection::Issuers, "Issuers", icons::verified},
}};

// Positions are offsets from the row's top left corner; title_line and detail_line are the
// vertical centres of the two texts, not their tops.
constexpr float row_height = 44;
constexpr float icon_size = 14;
constexpr float icon_x = 20;
constexpr float title_line = 14;
constexpr float detail_line = 31;
constexpr float text_left = 36;
// Both gaps count from the row's right edge: in a row 400 wide the title gets 400 - 48 - 36 = 316,
// and a detail without a swatch gets 400 - 12 - 36 = 352.
constexpr float title_right_gap = 48;
constexpr float detail_right_gap = 12;
constexpr float swatch_side = 8;
// This is the swatch's centre: with a side of 8 it covers 36 to 44 and so begins level with the
// title. The detail after it starts at 36 + 14 = 50.
constexpr float swatch_x = 40;
constexpr float swatch_shift = 14;

std::string_view glyph_of(CertSection section) {
    for (const SectionLook& look : section_looks)
        if (look.section == section) return look.glyph;
    // Reached only for a section that has no entry in the table.
    return icons::verified;
}

// One line cut with "…" where it would pass `width`, its left edge at x and centred on `line_y`.
void cut_line(Ui& ui, std::string_view text, FontId font, tessel_ui::Colour colour, ImVec2 at, float width) {
    const auto galley = tessel_ui::widgets::one_line(ui.fonts(), text, font, colour, width);
    ui.painter().galley({at.x, at.y - galley->size.y / 2}, *galley, colour);
}

// Null both when the row names no connection and when its id is not in the snapshot; the row is
// then drawn without a swatch. The result points into the caller's span.
const live::ConnSnapshot* known_connection(const CertRow& row, std::span<const live::ConnSnapshot> connections) {
    if (!row.connection) return nullptr;
    const auto found = std::find_if(connections.begin(), connections.end(),
                                    [&](const live::ConnSnapshot& c) { return c.id == *row.connection; });
    return found == connections.end() ? nullptr : &*found;
}

// Red sits in the lowest byte and alpha in the highest, so 0xff0000ff is opaque red.
tessel_ui::Colour connection_colour(std::uint32_t rgba) {
    return tessel_ui::Colour::from_unmultiplied(rgba & 0xff, (rgba >> 8) & 0xff, (rgba >> 16) & 0xff, (rgba >> 24) & 0xff);
}

void paint_row(Ui& ui, const Rect& rect, bool hovered, const CertRow& row, const live::ConnSnapshot* conn) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Painter& p = ui.painter();
    // The hover fill goes first, so that the icon and the texts lie on top of it.
    if (hovered) p.rect_filled(rect, tessel_ui::Rounding(0), c.faint);
    const float x = rect.min.x;
    const float y = rect.min.y;
    p.glyph({x + icon_x, y + title_line}, FontId{icon_size, tessel_ui::FontFamily::Icons}, glyph_of(row.section),
            row.attention ? c.warn : c.text_secondary);
    cut_line(ui, row.title, FontId::monospace(12), c.text, {x + text_left, y + title_line},
             rect.width() - title_right_gap - text_left);
    // After a swatch the detail moves right to make room for it.
    const float detail_x = x + text_left + (conn ? swatch_shift : 0.0f);
    if (conn) {
        const ImVec2 centre{x + swatch_x, y + detail_line};
        const ImVec2 half{swatch_side / 2, swatch_side / 2};
        p.rect_filled(Rect({centre.x - half.x, centre.y - half.y}, {centre.x + half.x, centre.y + half.y}),
                      tessel_ui::Rounding(2), connection_colour(conn->color));
    }
    const FontId detail_font = row.section == CertSection::ApplicationInstance ? FontId::monospace(11) : FontId::proportional(11);
    // The width is taken from detail_x, so a swatch shortens the text instead of pushing it past
    // the right gap: 400 - 12 - 50 = 338 in a row 400 wide.
    cut_line(ui, row.detail, detail_font, c.text_muted, {detail_x, y + detail_line}, rect.max.x - detail_right_gap - detail_x);
}

std::string_view tooltip_of(CertSection section) {
    switch (section) {
    case CertSection::ApplicationInstance: return export_label;
    case CertSection::Rejected: return "Review the certificate";
    default: return {};
    }
}

void own_certificate_menu(Ui& ui, const tessel_ui::Response& anchor, std::vector<action::UiAction>& out) {
    tessel_ui::popup::context_menu(ui, anchor, tessel_ui::popup::frame(ui.colours()), [&](Ui& menu) {
        const auto item = tessel_ui::widgets::menu_item(menu, icons::upload, export_menu_label, std::nullopt, false, true, 2);
        if (tessel_ui::popup::chosen(item)) out.push_back(action::ExportOwnCertificate{});
    });
}

void draw_row(Ui& ui, const CertRow& row, std::size_t index, std::span<const live::ConnSnapshot> connections,
              std::vector<action::UiAction>& out) {
    // The index starts again at 0 in each group, so the section number is needed to keep the ids
    // apart.
    const std::string id = "cert-row-" + std::to_string(static_cast<int>(row.section)) + "-" + std::to_string(index);
    const tessel_ui::Response r = ui.allocate({ui.available_width(), row_height}, tessel_ui::Sense::Click, id);
    // The space is allocated before this test, so a row out of view still takes its 44 px; only
    // the painting and the connection lookup are skipped.
    if (ui.is_rect_visible(r.rect)) paint_row(ui, r.rect, r.hovered, row, known_connection(row, connections));
    tessel_ui::chrome::tooltip(r, tooltip_of(row.section), tessel_ui::chrome::TooltipPlacement::below());
    if (r.clicked_or_activated())
        if (auto a = row_action(row)) out.push_back(std::move(*a));
    if (row.section == CertSection::ApplicationInstance) own_certificate_menu(ui, r, out);
}

}  // namespace

std::vector<SectionGroup> section_groups(std::span<const CertRow> rows) {
    std::vector<SectionGroup> out;
    for (const SectionLook& look : section_looks) {
        SectionGroup group{look.section, look.header, {}};
        for (const CertRow& row : rows)
            if (row.section == look.section) group.rows.push_back(&row);
        // Moving the group keeps its row pointers valid, as they point into the caller's rows and
        // not into the group.
        if (!group.rows.empty()) out.push_back(std::move(group));
    }
    return out;
}

std::optional<std::string> header_note(const SectionGroup& group) {
    switch (group.section) {
    case CertSection::ApplicationInstance: return std::nullopt;
    case CertSection::Rejected: return "waiting for review";
    default: return std::to_string(group.rows.size());
    }
}

std::optional<action::UiAction> row_action(const CertRow& row) {
    // Answered before the connection test, because exporting our own certificate needs no
    // connection.
    if (row.section == CertSection::ApplicationInstance) return action::ExportOwnCertificate{};
    if (!row.connection) return std::nullopt;
    if (row.section == CertSection::Rejected) return action::ReviewCertificate{*row.connection};
    if (row.section == CertSection::TrustedServers) return action::OpenView{state::ViewKey::Server{*row.connection}};
    return std::nullopt;
}

std::vector<action::UiAction> certificates_section(Ui& ui, std::span<const CertRow> rows,
                                           std::span<const live::ConnSnapshot> connections) {
    std::vector<action::UiAction> out;
    const ImVec2 spacing = ui.spacing();
    // Zero spacing lets the rows touch. The caller's spacing is put back after the loop, so a
    // return added in between would leave the zero spacing in force.
    ui.set_spacing({0, 0});
    for (const SectionGroup& group : section_groups(rows)) {
        const std::optional<std::string> note = header_note(group);
        // The header takes a view of the note, so the string is held in a local that outlives the
        // call.
        tessel_ui::widgets::section_header(ui, group.header, note ? std::optional<std::string_view>(*note) : std::nullopt, false);
        for (std::size_t i = 0; i < group.rows.size(); ++i) draw_row(ui, *group.rows[i], i, connections, out);
    }
    ui.set_spacing(spacing);
    return out;
}

}  // namespace opc_ui::trust
