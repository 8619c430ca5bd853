/*
 * Edits the connection's name, site and colour straight in the dialog's form, so no separate apply
 * step follows. The whole section is drawn again on each call, and a widget's response is acted on
 * in the same call that drew it. What has to last between frames lives in the dialog state, such
 * as the one-time focus request and the name's problems. The site can come from typing or from a
 * drop-down list, and both write the same string. Colours are kept as palette text and turned into
 * colour values just for drawing.
 */
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/connection_dialog/form.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/caption.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui/widgets/width.hpp>
#include <tessel_ui/form/swatches.hpp>

#include <optional>
#include <string_view>
#include <utility>
#include <array>

namespace opc_ui::connection_dialog::sections {
namespace {

using tessel_ui::Ui;

constexpr float glyph_zone = 30;  // the drop-down glyph's end of the site field

void name_field(Ui& ui, NewConn& dialog) {
    dialogs::ui::regular_label(ui, "Name");
    // The focus call below applies to the item drawn last, so nothing may be drawn between this
    // input and that call.
    const tessel_ui::Response field =
        dialogs::ui::input_with_problem(ui, dialog.form.name, "Line 3 PLC", false, dialogs::ui::problem_of(dialog.problems, FormField::Name));
    // A new connection starts with its name: the keyboard goes there once.
    if (std::exchange(dialog.focus_name, false)) tessel_ui::focus_last_item();
    if (field.changed) clear_problems(dialog.problems, FormField::Name);
}

void site_list(Ui& ui, std::string& site, std::span<const std::string> site_names) {
    tessel_ui::widgets::caption(ui, "Sites");
    for (std::size_t i = 0; i < site_names.size(); ++i) {
        // The row index salts the widget ids, so two sites with the same name still count as
        // separate rows.
        const tessel_ui::IdScope row(static_cast<int>(i));
        const auto item = tessel_ui::widgets::menu_item(ui, tessel_ui::icons::folder, site_names[i], std::nullopt, false, true, 2);
        if (tessel_ui::popup::chosen(item)) site = site_names[i];
    }
}

void colour_row(Ui& ui, Form& form) {
    dialogs::ui::regular_label(ui, "Color");
    // Stays empty unless a swatch is clicked in this frame, so a colour text that is not in the
    // palette survives until the user picks another.
    std::optional<std::string_view> picked;
    ui.horizontal([&](Ui& row) { color_swatches(row, form.color, picked); });
    if (picked) form.color = std::string(*picked);
    dialogs::ui::hint(ui, tessel_ui::icons::info,
             "Tints the toolbar, the tab underline and the status bar, so a live plant never looks like the bench.");
}

}  // namespace

void site_field(Ui& ui, std::string& site, std::span<const std::string> site_names) {
    const tessel_ui::IdScope scope("nc-site");
    const tessel_ui::Response field =
        tessel_ui::widgets::text_input(ui, site, "Unsorted", false, tessel_ui::widgets::all_width, false, false);
    // The glyph's zone lies on top of the text input. Without this call the input would keep the
    // pointer and the zone could not be clicked.
    tessel_ui::let_later_items_take_pointer();
    // The right end of the field at full height: a field from x 100 to x 400 gives a zone from 370
    // to 400.
    const tessel_ui::Rect zone({field.rect.max.x - glyph_zone, field.rect.min.y}, field.rect.max);
    const tessel_ui::Response glyph = ui.interact(zone, "nc-site-list-button", tessel_ui::Sense::Click);
    const auto& c = ui.colours();
    ui.painter().glyph(zone.centre(), 16, tessel_ui::icons::chevron_down, glyph.hovered ? c.text : c.text_secondary);
    // The toggle and the popup must share this id, otherwise a click would open a list that is not
    // the one drawn below.
    const ImGuiID list = ui.make_id("nc-site-list");
    (void)tessel_ui::popup::toggle(ui, glyph, list);
    tessel_ui::popup::show_at(ui, list, {field.rect.min.x, field.rect.max.y + tessel_ui::popup::menu_gap},
                              tessel_ui::popup::frame(c), [&](Ui& menu) { site_list(menu, site, site_names); });
}

void general_section(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    tessel_ui::form::two_columns(ui, "nc-general", [&](Ui& left) { name_field(left, dialog); },
                    [&](Ui& right) {
                        dialogs::ui::regular_label(right, "Site");
                        site_field(right, dialog.form.site, inputs.site_names);
                        dialogs::ui::hint(right, tessel_ui::icons::info,
                                 "Type a new name to start a site; the explorer groups connections by site.");
                    });
    colour_row(ui, dialog.form);
}

void color_swatches(tessel_ui::Ui& ui, std::string_view current, std::optional<std::string_view>& picked) {
    std::array<tessel_ui::Colour, palette.size()> colours;
    // Each palette entry has to parse as a hex colour, because the result is dereferenced without
    // a check. Keep that in mind when adding a colour.
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = *tessel_ui::form::hex_colour(palette[i]);
    const std::optional<std::size_t> clicked =
        tessel_ui::form::colour_swatches(ui, colours, tessel_ui::form::hex_colour(current), ui.colours().panel);
    // The swatches are passed in palette order, so the clicked index leads back to the palette
    // text: index 2 gives palette[2].
    if (clicked) picked = palette[*clicked];
}

}  // namespace opc_ui::connection_dialog::sections
