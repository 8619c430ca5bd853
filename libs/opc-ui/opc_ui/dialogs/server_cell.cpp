/*
 * Draws the connection a dialog is about as a small tile with initials followed by its name and
 * endpoint. badge_of gathers the texts and colour from the snapshot, and server_cell paints them
 * into the row it is given.
 */
#include <opc_ui/dialogs/server_cell.hpp>

#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/theme.hpp>

namespace opc_ui::dialogs {

namespace {

constexpr float tile_side = 14;
constexpr float tile_radius = 3;
constexpr float initials_size = 7.5f;
constexpr float name_size = 12;
constexpr std::uint32_t initials_ink = 0x15161a;

}  // namespace

// Takes the bytes from the low end up: 0xFF5AA24F gives red 4F, green A2, blue 5A and alpha FF.
tessel_ui::Colour connection_colour(std::uint32_t rgba) {
    return tessel_ui::Colour::from_unmultiplied(std::uint8_t(rgba), std::uint8_t(rgba >> 8), std::uint8_t(rgba >> 16),
                                                std::uint8_t(rgba >> 24));
}

// The badge only borrows its texts, from the snapshot or from `name`, so both must outlive it.
ConnectionBadge badge_of(const live::Snapshot& snapshot, std::string_view id, std::string_view name) {
    const live::ConnSnapshot* conn = snapshot.connection(id);
    // With the connection gone, the colour stays 0, which has zero alpha, and the initials and
    // endpoint stay empty.
    if (!conn) return {.name = name};
    return {conn->color, conn->initials, conn->name, conn->endpoint_url};
}

void server_cell(tessel_ui::Ui& row, const ConnectionBadge& badge) {
    const tessel_ui::theme::Colours& c = row.colours();
    const tessel_ui::Response tile = row.allocate({tile_side, tile_side}, tessel_ui::Sense::Hover);
    row.painter().rect_filled(tile.rect, tile_radius, connection_colour(badge.color));
    const tessel_ui::Colour ink = tessel_ui::Colour::rgb(initials_ink);
    const tessel_ui::GalleyRef initials =
        row.fonts().layout(tessel_ui::TextJob::simple(badge.initials, tessel_ui::theme::semibold(initials_size), ink));
    const ImVec2 centre = tile.rect.centre();
    // Half the text's own size is taken off the centre, so one or two letters both sit in the
    // middle of the tile.
    row.painter().galley({centre.x - initials->size.x / 2, centre.y - initials->size.y / 2}, *initials, ink);
    tessel_ui::TextJob job;
    job.append(badge.name, 0, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(name_size), c.text));
    if (!badge.endpoint.empty())
        job.append(std::string(" \u00b7 ") + std::string(badge.endpoint), 0,
                   tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(name_size), c.text_secondary));
    ui::text_value(row, job);
}

}  // namespace opc_ui::dialogs
