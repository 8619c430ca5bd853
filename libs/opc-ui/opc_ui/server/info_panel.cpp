#include <opc_ui/server/info_panel.hpp>

#include <opc_ui/server/fact_sections.hpp>

#include <algorithm>

namespace opc_ui::server {

namespace {

// Columns hold only what they allocate; their bottom is bounded by nothing but the scroll extent.
constexpr float column_room = 1e7f;

// Draws `body` in a column `width` wide at `left`, from the cursor of `band` (a nested ui, whose
// cursor is its own); returns the column's height.
template <class Body>
float column(tessel_ui::Ui& band, float left, float width, const char* id, Body&& body) {
    const ImVec2 top = band.cursor();
    float height = 0;
    band.child(tessel_ui::Rect({left, top.y}, {left + width, top.y + column_room}), band.make_id(id), [&](tessel_ui::Ui& inner) {
        inner.set_spacing({0, 0});
        body(inner);
        height = inner.cursor().y - top.y;
    });
    return height;
}

void one_column(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                const tessel_ui::theme::Colours& colours) {
    session_facts(ui, conn, colours);
    channel_facts(ui, conn, colours);
    build_info_facts(ui, facts, colours);
    limit_facts(ui, facts, colours);
}

}  // namespace

void info_columns(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                  const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    const float column_width = std::max(0.0f, (width - column_gap) / 2);
    ui.vertical([&](tessel_ui::Ui& band) {
        const float left = band.cursor().x;
        const float left_height = column(band, left, column_width, "info-left", [&](tessel_ui::Ui& inner) {
            session_facts(inner, conn, colours);
            build_info_facts(inner, facts, colours);
        });
        const float right_height =
            column(band, left + column_width + column_gap, column_width, "info-right", [&](tessel_ui::Ui& inner) {
                channel_facts(inner, conn, colours);
                limit_facts(inner, facts, colours);
            });
        band.advance({width, std::max(left_height, right_height)});
    });
}

void info_panel(tessel_ui::Ui& ui, const live::ConnSnapshot& conn, const server::ServerNodesFacts& facts,
                const tessel_ui::theme::Colours& colours) {
    const ImVec2 spacing = ui.spacing();
    ui.set_spacing({0, 0});
    if (ui.available_width() >= two_columns_from) info_columns(ui, conn, facts, colours);
    else one_column(ui, conn, facts, colours);
    namespace_table(ui, conn, colours);
    diagnostics_facts(ui, facts, colours);
    ui.set_spacing(spacing);
}

}  // namespace opc_ui::server
