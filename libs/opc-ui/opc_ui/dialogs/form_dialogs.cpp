/*
 * Runs the go-to-node dialog and the site name prompt, and draws the server chooser the first of
 * them uses. Each show function draws one frame, takes a submit from the footer button or from
 * Enter in the field, and tries the action: success queues a result and closes, failure puts the
 * message into the dialog and keeps it open. The dialog structs passed in hold the typed text, the
 * error and the focus state between frames. Site names are changed in the store first, then saved,
 * and put back if saving fails.
 */
#include <opc_ui/dialogs/form_dialogs.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/history/view.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/chrome/focus_visible.hpp>
#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/popup_width.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace opc_ui::dialogs {

namespace {

using tessel_ui::Ui;

constexpr std::string_view no_server = "No OPC UA server is connected: connect one first.";

std::string_view choice_label(const address_space::ConnectedChoice& choice) {
    return choice.name.empty() ? choice.id : choice.name;
}

void label(Ui& body, std::string_view text) {
    ui::line_text(body, text, tessel_ui::theme::medium(12), body.colours().text);
    // The layout's own spacing is taken off so that label and field end up 6 points apart: with a
    // spacing of 4, 2 more are added.
    body.add_space(6 - body.spacing().y);
}

void server_chooser(Ui& body, dialogs::GoToDialog& dialog) {
    std::vector<std::string> labels;
    for (const address_space::ConnectedChoice& choice : dialog.choices) labels.emplace_back(choice_label(choice));
    label(body, "Server");
    if (ui::server_chooser(body, labels, dialog.selected)) dialog.error.reset();
}

// An error goes before the help text; the last branch is reached when there is no server at the
// selected index, which includes an empty list.
void go_to_hint(Ui& body, const dialogs::GoToDialog& dialog) {
    const tessel_ui::theme::Colours& c = body.colours();
    if (dialog.error) {
        ui::hint(body, tessel_ui::icons::alert_circle, *dialog.error, c.bad);
    } else if (dialog.selected < dialog.choices.size()) {
        const address_space::ConnectedChoice& chosen = dialog.choices[dialog.selected];
        ui::hint(body, tessel_ui::icons::info,
                 fmt::format("Read on **{}**. Write it as `ns=2;s=Tag`, `i=2258` or `nsu=urn:example:plant;s=Tag`.",
                             choice_label(chosen)));
    } else {
        ui::hint(body, tessel_ui::icons::plug_zap_2, no_server, c.warn);
    }
}

// The fields; true when Enter left the NodeId field.
bool go_to_body(Ui& body, dialogs::GoToDialog& dialog) {
    if (dialog.choices.size() >= 2) server_chooser(body, dialog);
    label(body, "NodeId");
    const tessel_ui::Response field = ui::form_field(body, "go-to-node-id", dialog.node, "ns=2;s=Intake.P101.Speed",
                                                     tessel_ui::widgets::all_width, dialog.first_frame);
    if (field.changed) dialog.error.reset();
    const bool entered = ui::enter_left(body.ctx(), field, dialog.node_focused);
    // Drawn after the field, so that an edit in this frame already replaces the error with the
    // help text.
    go_to_hint(body, dialog);
    return entered;
}

}  // namespace

std::expected<action::OpenView, std::string> go_to_view(const dialogs::GoToDialog& dialog) {
    // Enter can get here with no server connected, so an empty list has to be answered with a
    // message.
    if (dialog.selected >= dialog.choices.size()) return std::unexpected(std::string(no_server));
    const address_space::ConnectedChoice& chosen = dialog.choices[dialog.selected];
    // A server without a namespace list gives an empty span. The span borrows from the chosen
    // server, so it must not outlive the dialog's choices.
    const std::span<const std::string> namespaces =
        chosen.namespaces ? std::span<const std::string>(*chosen.namespaces) : std::span<const std::string>();
    auto node = history::node_entry(dialog.node, namespaces);
    if (!node) return std::unexpected(std::move(node.error()));
    return action::OpenView{state::ViewKey(state::ViewKey::Node{chosen.id, opc_core::nodeid::text::node_id_text(*node)})};
}

bool show_go_to_node(dialogs::GoToDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    ui::DialogShell shell = ui::dialog_shell("go-to-node", "Go to a NodeId", tessel_ui::icons::arrow_up_right);
    shell.icon_colour = ctx.colours().text_secondary;
    shell.width = 520;
    bool entered = false;
    ui::FooterPress press;
    const bool dismissed = ui::show_shell(
        ctx, shell, [&](Ui& body) { entered = go_to_body(body, dialog); },
        [&](Ui& footer) { press = ui::form_footer(footer, "Open node", !dialog.choices.empty()); });
    // Cancel or a dismissal wins over a submit in the same frame, so nothing is opened then.
    bool open = !dismissed && !press.cancel;
    if (open && (press.submit || entered)) {
        auto view = go_to_view(dialog);
        if (view) {
            actions.emplace_back(std::move(*view));
            open = false;
        } else {
            dialog.error = std::move(view.error());
        }
    }
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

namespace {

// The name field and the hint; true when Enter left the field.
bool site_body(Ui& body, dialogs::SiteDialog& dialog) {
    const tessel_ui::Response field =
        ui::form_field(body, "site-name", dialog.name, "Packaging line 2", tessel_ui::widgets::all_width, dialog.first_frame);
    if (field.changed) dialog.error.reset();
    const bool entered = ui::enter_left(body.ctx(), field, dialog.name_focused);
    ui::form_hint(body, dialog.error, "A site groups connections in the explorer, like a plant or a line.");
    return entered;
}

}  // namespace

bool show_site_prompt(dialogs::SiteDialog& dialog, tessel_ui::Context& ctx, store::Store& store,
                      std::vector<halvex::PluginRequest>& toasts) {
    const bool create = !dialog.renaming;
    ui::DialogShell shell = ui::dialog_shell("site-prompt", create ? "New site" : "Rename site", tessel_ui::icons::folder_plus);
    shell.width = 460;
    bool entered = false;
    ui::FooterPress press;
    const bool dismissed = ui::show_shell(
        ctx, shell, [&](Ui& body) { entered = site_body(body, dialog); },
        [&](Ui& footer) { press = ui::form_footer(footer, create ? "Create site" : "Rename"); });
    bool open = !dismissed && !press.cancel;
    if (open && (press.submit || entered)) {
        auto saved = save_site_name(store, dialog.renaming, dialog.name);
        if (saved) {
            action::toast(toasts, create ? "Site created" : "Site renamed", std::move(*saved), tessel_ui::icons::check_circle_2);
            open = false;
        } else {
            dialog.error = std::move(saved.error());
        }
    }
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

namespace {

// Whether a site other than `renaming` has the name `name`, in any letter case.
bool name_taken(const store::Store& store, std::string_view name, const std::optional<std::string>& renaming) {
    // The site being renamed is skipped, so Line a can become LINE A, while the name of another
    // site stays refused.
    return std::ranges::any_of(store.sites, [&](const std::string& site) {
        return hvx_core::ascii::iequal(site, name) && !(renaming && hvx_core::ascii::iequal(site, *renaming));
    });
}

// Profiles refer to a site by its name, so both lists change together. `from` must not refer to a
// string inside the store, since it would change midway and the remaining entries would no longer
// match.
void rename_site(store::Store& store, const std::string& from, const std::string& to) {
    std::ranges::replace(store.sites, from, to);
    for (store::Profile& p : store.profiles)
        if (p.site == from) p.site = to;
}

// The sites and each profile's site, as they were before a change.
struct SiteNames {
    std::vector<std::string> sites;
    // Parallel to store.profiles: entry i is the site of profile i, so profiles must not be added,
    // removed or reordered before restore.
    std::vector<std::string> profile_sites;

    explicit SiteNames(const store::Store& store) : sites(store.sites) {
        for (const store::Profile& p : store.profiles) profile_sites.push_back(p.site);
    }
    // Moves the saved names out, so a snapshot can be restored once.
    void restore(store::Store& store) {
        store.sites = std::move(sites);
        for (std::size_t i = 0; i < store.profiles.size() && i < profile_sites.size(); ++i)
            store.profiles[i].site = std::move(profile_sites[i]);
    }
};

}  // namespace

std::expected<std::string, std::string> save_site_name(store::Store& store, const std::optional<std::string>& renaming,
                                                       std::string_view typed) {
    std::string name(hvx_core::unicode::trim(typed));
    if (name.empty()) return std::unexpected("Give the site a name.");
    if (name_taken(store, name, renaming)) return std::unexpected("A site with that name exists.");
    // Copied before the first change; taken later it would hold the new names and restore nothing.
    SiteNames before(store);
    if (renaming)
        rename_site(store, *renaming, name);
    else
        store.sites.push_back(name);
    // save_workspace is given the whole store, so the change has to be in it already; a failed
    // save undoes it, so that the store does not show a name that was not saved.
    if (!store::save_workspace(store)) {
        before.restore(store);
        return std::unexpected("The workspace could not be saved.");
    }
    return name;
}

}  // namespace opc_ui::dialogs

namespace opc_ui::dialogs::ui {

namespace {

using tessel_ui::Colour;
using tessel_ui::Rect;

constexpr float field_height = 32;
constexpr float row_height = 28;
// 10 rows of 28 make 280 and fit; 11 make 308 and scroll.
constexpr float tallest_list = 300;
constexpr Colour focus_blue = Colour::rgb(0x3574f0);

void paint_field(const tessel_ui::Ui& ui, const Rect& rect, std::string_view label, bool focused) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Painter p = ui.painter();
    // Painted before the field, which covers its middle and leaves a rim 2 points wide; the
    // rounding of 8 is the field's 6 plus those 2.
    if (focused)
        p.rect_filled(Rect({rect.min.x - 2, rect.min.y - 2}, {rect.max.x + 2, rect.max.y + 2}), tessel_ui::Rounding(8),
                      focus_blue.multiply(0.3f));
    const Colour border = focused ? focus_blue : c.dark ? Colour::rgb(0x4e5157) : Colour::rgb(0xc9ccd6);
    p.rect(rect, tessel_ui::Rounding(6), c.popup, tessel_ui::Stroke{1, border});
    // The 48 points are 11 before the text and 37 kept free for the chevron at the right edge.
    const tessel_ui::GalleyRef text = tessel_ui::widgets::one_line(ui.fonts(), label, tessel_ui::FontId::proportional(13),
                                                                   c.text, rect.width() - 48);
    p.galley({rect.min.x + 11, rect.centre().y - text->size.y / 2}, *text, c.text);
    p.glyph({rect.max.x - 16, rect.centre().y}, 16, tessel_ui::icons::chevron_down,
            tessel_ui::chrome::mix(c.text_secondary, c.popup, 0.5f));
}

}  // namespace

// Draws the closed field and, while its list is open, the list as a popup. True means a row was
// clicked in this frame, even the one already selected; `selected` is written in that case alone.
bool server_chooser(tessel_ui::Ui& ui, std::span<const std::string> labels, std::size_t& selected) {
    const tessel_ui::Response field =
        ui.allocate({ui.available_width(), field_height}, tessel_ui::Sense::Click, "go-to-server");
    const ImGuiID popup_id = tessel_ui::Id(field.id).with("opc-go-to-server-list").value();
    tessel_ui::popup::toggle(ui, field, popup_id);
    const bool open = tessel_ui::popup::is_open(popup_id);
    // No ring is drawn while the list is open, and an unknown focus visibility counts as not
    // visible.
    const bool ring = field.has_focus && !open && tessel_ui::chrome::focus_visible(ui.ctx()).value_or(false);
    if (field.visible) paint_field(ui, field.rect, selected < labels.size() ? labels[selected] : std::string_view(), ring);
    if (!open) return false;

    // The chosen row lies over the field; a list taller than 300 points scrolls and starts at the field.
    const tessel_ui::chrome::Frame frame = tessel_ui::popup::frame(ui.colours());
    const float list_height = row_height * float(labels.size());
    const float chrome_height = frame.inner_margin.vertical() + 2 * frame.stroke.width;
    const bool scrolls = list_height > tallest_list;
    const std::size_t marked = selected < labels.size() ? selected : 0;
    // Puts the marked row's centre on the field's centre. With that centre at 200, row 2 marked, a
    // top margin of 4 and a stroke of 1, top is 200 - 14 - 56 - 4 - 1 = 125, and row 2 then runs
    // from 186 to 214.
    const float top = scrolls ? field.rect.min.y
                              : field.rect.centre().y - row_height / 2 - row_height * float(marked) -
                                    frame.inner_margin.top - frame.stroke.width;
    const float width = field.rect.width() - frame.inner_margin.horizontal() - 2 * frame.stroke.width;
    // Has to come before show_at, because it applies to the next popup shown.
    tessel_ui::next_popup_max_size({field.rect.width(), std::min(list_height, tallest_list) + chrome_height});
    std::optional<std::size_t> clicked;
    tessel_ui::popup::show_at(ui, popup_id, {field.rect.min.x, top}, frame, [&](tessel_ui::Ui& body) {
        // Rows must touch, since list_height counts 28 points per row and nothing between them.
        body.set_spacing({body.spacing().x, 0});
        body.allocate({width, 0}, tessel_ui::Sense::Hover);  // the list is as wide as the field
        choice_list(body, labels, selected < labels.size() ? std::optional(selected) : std::nullopt, clicked);
        if (clicked) tessel_ui::popup::close_current();
    });
    // Written after the popup is drawn, so all rows of this frame see the old selection.
    if (clicked) selected = *clicked;
    return clicked.has_value();
}

}  // namespace opc_ui::dialogs::ui
