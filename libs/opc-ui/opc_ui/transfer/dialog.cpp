// The connections dialog's drawing: the mode switch, the path with its chooser, the export list
// or the import preview, the lines that tell what runs or went wrong, and the action button.
#include <opc_ui/transfer/dialog.hpp>

#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/live/live_link.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/seg.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace opc_ui::transfer {
namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr float export_list_max = 180;
constexpr float preview_list_max = 220;

// Both the drawing and the forgetting of the dialog's place build their shell here, so they name
// the same "transfer" dialog.
dialogs::ui::DialogShell transfer_shell(const tessel_ui::Context& ctx) {
    dialogs::ui::DialogShell shell = dialogs::ui::dialog_shell("transfer", "Import / export connections", icons::arrow_left_right);
    shell.icon_colour = ctx.colours().text_muted;
    shell.width = 560;
    return shell;
}

// A list `content_height` high, scrolled past `max_height`.
void scrolled_list(Ui& ui, const char* id, float content_height, float max_height,
                   const std::function<void(Ui&)>& body) {
    // A short list takes just its own height and a long one stops at the limit: content of 260
    // with a limit of 180 gets 180 and scrolls the rest.
    const float height = std::min(content_height, max_height);
    const auto area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover, id);
    ui.child(area.rect, ui.make_id(id), [&](Ui& inner) { widgets::scroll_area(inner, id, body); });
}

template <class T>
widgets::seg::Segment<T> segment(std::string label, T value, std::optional<std::string_view> icon = std::nullopt) {
    widgets::seg::Segment<T> s;
    s.label = std::move(label);
    s.value = value;
    if (icon) s.icon = std::string(*icon);
    return s;
}

// The switch writes into a copy and the dialog's mode stays as it is while the frame is drawn;
// show hands the pick to switch_mode afterwards. A press on the segment already active reports
// nothing.
void mode_switch(Ui& ui, const TransferDialog& dialog, BodyPresses& presses) {
    const std::array segments{segment("Export", TransferMode::Export, icons::upload),
                              segment("Import", TransferMode::Import, icons::download)};
    TransferMode picked = dialog.mode;
    widgets::seg::show<TransferMode>(ui, segments, picked);
    if (picked != dialog.mode) presses.mode = picked;
}

void export_list(Ui& ui, std::vector<ExportRow>& rows) {
    if (rows.empty()) {
        dialogs::ui::hint(ui, icons::info, "There are no saved connections to export.");
        return;
    }
    // Worked out from the rows in each frame and stored nowhere, so clearing one row also clears
    // "Select all" the next time it is drawn.
    bool all = std::all_of(rows.begin(), rows.end(), [](const ExportRow& r) { return r.chosen; });
    // The rows are written only on a change. Without that test, a single cleared row would make
    // `all` false and the loop would clear every other row in each frame.
    if (widgets::checkbox(ui, all, "Select all", FontId::proportional(12), 20, false, true).changed)
        for (ExportRow& row : rows) row.chosen = all;
    // The height is needed before a row is drawn, so it is reckoned at 26 a row and must follow
    // any change to the row's size or spacing. Six rows take 156 and fit; seven take 182, pass the
    // limit of 180 and scroll.
    scrolled_list(ui, "transfer-export", static_cast<float>(rows.size()) * 26, export_list_max, [&](Ui& list) {
        list.set_spacing({0, 6});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Two connections may have the same name, so the index, not the label, tells their
            // check boxes apart.
            const tessel_ui::IdScope scope(static_cast<int>(i));
            widgets::checkbox(list, rows[i].chosen, rows[i].name, FontId::proportional(13), 20, false, true);
        }
    });
}

// preview_list reserves height by this test and preview_row draws the note by it. Keep both on the
// one function, or the list's height and its content drift apart.
bool shows_password_note(const PreviewRow& row) {
    return row.conflict && row.choice == ConflictChoice::Replace && row.replace_drops_password;
}

void preview_row(Ui& ui, PreviewRow& row, std::size_t index) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](Ui& line) {
        line.set_spacing({10, 0});
        const tessel_ui::IdScope scope(static_cast<int>(index));
        widgets::checkbox(line, row.selected, row.profile.name, FontId::proportional(13), 20, false, true);
        // Leaves only the horizontal line's callback; a row without a conflict ends after its
        // check box and keeps its choice of Rename.
        if (!row.conflict) return;
        dialogs::ui::text_value(line, TextJob::simple("id is saved already:", FontId::proportional(11), c.warn));
        const std::array segments{segment("Rename", ConflictChoice::Rename),
                                  segment("Replace", ConflictChoice::Replace)};
        const tessel_ui::IdScope salt(fmt::format("conflict:{}", index));
        widgets::seg::show<ConflictChoice>(line, segments, row.choice, widgets::seg::Density::Compact);
    });
    // Drawn after the horizontal line has ended, so the note stands below the row, in the extra 24
    // that preview_list counts for it.
    if (shows_password_note(row))
        dialogs::ui::hint(ui, icons::alert_circle,
                 "The server or login differs from the saved one: its saved password is removed.", c.warn);
}

// Rows differ in height, so they are summed: three rows, one of them with the password note, take
// 3 * 36 + 24 = 132. Switching a conflict to Replace can therefore make the list grow in the next
// frame.
void preview_list(Ui& ui, std::vector<PreviewRow>& rows) {
    float height = 0;
    for (const PreviewRow& row : rows) height += 36 + (shows_password_note(row) ? 24 : 0);
    scrolled_list(ui, "transfer-preview", height, preview_list_max, [&](Ui& list) {
        list.set_spacing({0, 8});
        for (std::size_t i = 0; i < rows.size(); ++i) preview_row(list, rows[i], i);
    });
}

// The running job and the last problem are independent and can show together; the line about
// passwords stands in both modes.
void status_lines(Ui& ui, const TransferDialog& dialog) {
    const tessel_ui::theme::Colours& c = ui.colours();
    if (dialog.job) dialogs::ui::hint(ui, icons::refresh_cw, busy_text(*dialog.job));
    if (dialog.status) dialogs::ui::hint(ui, icons::alert_circle, *dialog.status, c.bad);
    dialogs::ui::hint(ui, icons::lock,
             "The file holds sites and profiles only: passwords stay in the credential store, so an imported "
             "connection asks for its password.");
}

void body(Ui& ui, TransferDialog& dialog, BodyPresses& presses) {
    const tessel_ui::theme::Colours& c = ui.colours();
    mode_switch(ui, dialog, presses);
    const bool exporting = dialog.mode == TransferMode::Export;
    dialogs::ui::text_value(ui, TextJob::simple(exporting ? "Where to write the file" : "The connections file to read",
                                       FontId::proportional(12), c.text));
    presses.browse = dialogs::ui::path_field(ui, dialog.path, "/path/to/connections.json", std::nullopt).browse;
    // An import without preview rows draws no list; action_button uses the same test to offer
    // "Read file", so the list and the button stay in step.
    if (exporting) export_list(ui, dialog.connections);
    else if (!dialog.preview.empty()) preview_list(ui, dialog.preview);
    status_lines(ui, dialog);
}

struct ActionButton {
    std::string label;
    TransferAction action;
    bool enabled;
};

// Import goes in two steps through one button: with an empty preview it reads the file, and once
// rows are there it imports the selected ones. A running job disables it in either mode, and so
// does a count of 0, which still shows as "Export 0" or "Import 0".
ActionButton action_button(const TransferDialog& dialog) {
    const bool idle = !dialog.job;
    if (dialog.mode == TransferMode::Export) {
        const std::size_t n = export_count(dialog);
        return {fmt::format("Export {}", n), TransferAction::Export, idle && n > 0};
    }
    if (dialog.preview.empty()) return {"Read file", TransferAction::ReadFile, idle};
    const std::size_t n = import_count(dialog);
    return {fmt::format("Import {}", n), TransferAction::Import, idle && n > 0};
}

}  // namespace

// The two callbacks fill `presses` by reference while show_shell runs, and its return value is the
// close press. Apart from the path and the rows edited in place, nothing is carried out here: show
// acts on the presses once drawing is over.
BodyPresses draw_transfer_dialog(Ui& ui, TransferDialog& dialog) {
    BodyPresses presses;
    tessel_ui::Context& ctx = ui.ctx();
    presses.close = dialogs::ui::show_shell(
        ctx, transfer_shell(ctx), [&](Ui& inside) { body(inside, dialog, presses); },
        [&](Ui& footer) {
            // After the body, so that the count follows a check box changed in this frame.
            const ActionButton button = action_button(dialog);
            const widgets::ButtonSpec spec{
                .label = button.label, .kind = widgets::ButtonKind::Primary, .enabled = button.enabled};
            if (widgets::button(footer, spec).clicked_or_activated()) presses.action = button.action;
        });
    return presses;
}

// Answers that came in since the last frame are taken before drawing, so the frame shows them;
// presses are handled after it. Each path that returns false goes through `closed`, and a new one
// must too, or the old place would be kept.
bool show(Ui& ui, TransferDialog& dialog, FrameContext& context) {
    // A dialog that closes forgets its place, so that the next one opens fresh.
    const auto closed = [&] {
        dialogs::ui::forget_shell(ui.ctx(), transfer_shell(ui.ctx()));
        return false;
    };
    // Held until the drawing is done: a picked file's ReadFile then runs in this same frame,
    // unless the dialog is closed first.
    std::optional<TransferAction> action = take_chooser_answer(dialog);
    if (take_job_result(dialog, context.import)) return closed();
    const BodyPresses presses = draw_transfer_dialog(ui, dialog);
    // Closing comes before the other presses, so an action pressed or pending in the same frame is
    // not started.
    if (presses.close) return closed();
    // The switch precedes the chooser, since open_chooser goes by the dialog's current mode.
    if (presses.mode) switch_mode(dialog, *presses.mode, context.default_path);
    if (presses.browse) open_chooser(dialog, context);
    // A button press replaces the action that came from the chooser; at most one action is run in
    // a frame.
    if (presses.action) action = presses.action;
    if (action && run_action(dialog, *action, context)) return closed();
    return true;
}

bool show(Ui& ui, live::LiveLink& live, const dialogs::DialogTools& tools, TransferDialog& dialog,
          std::vector<halvex::PluginRequest>& toasts) {
    // Built anew for each frame and holding references to `toasts` and the tools' environment, so
    // it must not outlive this call. Without an engine the store is null, which the import takes
    // as a fixture run where nothing is saved.
    FrameContext context{
        .import = {live.engine ? &live.store : nullptr, live.secrets, toasts, tools.wake},
        .chooser_host = tools.host,
        .env = tools.env,
        .start = tools.start,
        .default_path = dialogs::home_file_path(transfer::export_file_name, dialogs::home_folder(tools.env)),
    };
    return show(ui, dialog, context);
}

}  // namespace opc_ui::transfer
