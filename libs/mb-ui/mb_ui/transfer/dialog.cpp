// The Modbus transfer dialog: export to a file (SSH secrets only when asked, sealed with the typed
// passphrase), import from one with a preview to tick entries in, and the outcome of the import.
// The file dialogs run on their worker. Whatever uses the secret store or seals and opens secrets
// (a sealed export, the reading of a file with a passphrase, an import's secrets) runs on the
// "mb-secrets" worker while the dialog waits; the rest runs in the frame.
#include <mb_ui/views/file_paths.hpp>

#include <halvex/file_fallback.hpp>
#include <mb_ui/connection_dialog/widgets.hpp>
#include <mb_ui/transfer/dialog.hpp>

#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/log.hpp>

#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <memory>

namespace mb_ui::transfer {
namespace {

namespace icons = tessel_ui::icons;
using plugin::PluginView;
using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::Sense;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using tessel_ui::widgets::ButtonKind;
using tessel_ui::widgets::ButtonSpec;

const plugin::files::FileFilter json_filter{"JSON", {"json"}};
constexpr std::string_view window_id = "mb-conn-transfer";


// The view points into `d.passphrase`, which the text field can edit in a later frame, so callers
// that hand it to the worker copy it into a string first.
std::optional<std::string_view> passphrase_of(const TransferDialog& d) {
    if (d.passphrase.empty()) return std::nullopt;
    return std::string_view(d.passphrase);
}

// Only opens the save dialog; the writing starts in `take_file_answer` once a path is there. The
// last result is cleared first, so a failed or cancelled export doesn't show the previous success
// line.
void start_export(TransferDialog& d, plugin::ViewCtx& view) {
    d.error.reset();
    d.last_export.reset();
    // Checked before the file dialog opens, so the user isn't asked for a path in vain. A plain
    // export needs no passphrase.
    if (d.include_secrets && d.passphrase.empty()) {
        d.error = "Type a passphrase to seal the SSH secrets with";
        return;
    }
    // `take_file_answer` has just this flag to tell an export's answer from an import's, so both
    // start functions set it.
    d.saving = true;
    d.file_dialog = plugin::files::spawn_save_dialog(view.file_host(), "Export connections", "connections.json", json_filter);
}

// The current preview stays: cancelling the dialog or failing to read the new file leaves the
// earlier entries and their ticks in place.
void start_import(TransferDialog& d, plugin::ViewCtx& view) {
    d.error.reset();
    d.outcome.reset();
    d.saving = false;
    d.file_dialog = plugin::files::spawn_open_dialog(view.file_host(), "Import connections", json_filter);
}

// Null when the view has no secret cell or the cell yields nothing. Called in the frame, so that
// the step on the worker holds its own value and needn't touch the view.
hvx_core::SecretCell::Value secrets_of(const plugin::PluginView& view) {
    if (const auto& cell = view.store().secrets)
        if (auto got = cell->get()) return *got;
    return nullptr;
}

// Runs `step` on the secrets worker when `on_worker` (the secret store may wait for the keyring,
// sealing and opening take long), else at once; what it returns finishes in a frame.
void run_step(TransferDialog& d, plugin::ViewCtx& view, bool on_worker, std::string label, std::function<FinishStep()> step) {
    // Here the finishing part has already changed the dialog when `run_step` returns, and `d.work`
    // is never set. `import_selected` relies on this to tell whether its step ran.
    if (!on_worker) {
        step()(d, view);
        return;
    }
    auto [tx, rx] = hvx_core::channel<FinishStep>();
    // The answer wakes the window; the dialog asks for no frame while it waits.
    auto job = [step = std::move(step), tx = std::move(tx), wake = view.file_host().repaint](std::chrono::milliseconds) {
        // The answer is sent before the wake request, so the frame that follows finds it in the
        // channel. The other way round, that frame could see nothing and the dialog would wait for
        // some later event.
        tx.send(step());
        wake.request();
    };
    // On refusal neither the step nor its finishing part runs, and `d.work` stays empty, so the
    // buttons come back. A caller that has already changed something must complete it itself.
    if (!view.sink.spawn_secrets_job(std::move(job))) {
        d.error = "Could not start the secrets worker";
        return;
    }
    // Set once the job is accepted. While it is set the buttons are disabled and the dialog can't
    // be closed. An answer sent before this line waits in the channel until `take_work_answer`
    // polls it.
    d.work = WorkerStep{std::move(rx), std::move(label)};
}

// Polled once per frame and never blocks. The finishing part runs here, in the frame, where it may
// use the dialog and the view.
void take_work_answer(TransferDialog& d, plugin::ViewCtx& view) {
    if (!d.work) return;
    auto answer = d.work->reply.try_recv();
    if (answer.status == hvx_core::RecvStatus::Empty) return;
    // Cleared before the finishing part runs, so that part sees an idle dialog and the frame
    // already draws its buttons enabled. `answer` is a separate value and outlives the receiver.
    d.work.reset();
    // Anything but a value holding a callable function counts as a stopped worker, for example a
    // job destroyed before it could send.
    if (answer.status == hvx_core::RecvStatus::Value && answer.value && *answer.value) (*answer.value)(d, view);
    else d.error = "The secrets worker stopped";
}

// A sealed export reads every SSH secret and seals them: on the worker. `toast` announces the file
// written to the fixed folder when the desktop showed no file dialog.
void write_export(TransferDialog& d, plugin::ViewCtx& view, const std::filesystem::path& path, bool toast = false) {
    std::optional<std::string> passphrase;
    // Both the tick and the text are needed: a passphrase typed just to open an import leaves the
    // export plain, and a plain export runs at once in the frame.
    if (const auto typed = passphrase_of(d); typed && d.include_secrets) passphrase = std::string(*typed);
    // The step captures copies of the connections, the path and the passphrase, so the user can go
    // on changing the store or the text field while the worker writes.
    run_step(d, view, passphrase.has_value(), "Exporting\u2026",
             [connections = view.store().connections, secrets = secrets_of(view), path, passphrase, toast] {
                 auto n = export_file(connections, secrets, path, passphrase ? std::optional<std::string_view>(*passphrase) : std::nullopt);
                 // Takes the dialog and the view as arguments rather than capturing them, since it
                 // may run in a later frame than the one that started the export.
                 return FinishStep([n = std::move(n), path, toast](TransferDialog& d, plugin::ViewCtx& view) {
                     if (!n) {
                         d.error = n.error();
                         return;
                     }
                     d.last_export = std::pair{*n, path};
                     if (toast)
                         view.sink.toast("No file dialog on this desktop",
                                                        fmt::format("Connections exported to {}", path.string()),
                                                        icons::download);
                 });
             });
}

// Opening sealed secrets stretches the passphrase for every entry: with one, on the worker.
void read_import(TransferDialog& d, plugin::ViewCtx& view, const std::filesystem::path& path) {
    std::optional<std::string> passphrase;
    // The "include secrets" tick plays no part here, as it concerns exports; a typed passphrase is
    // enough to send the reading to the worker.
    if (const auto typed = passphrase_of(d)) passphrase = std::string(*typed);
    run_step(d, view, passphrase.has_value(), "Reading the file\u2026", [path, passphrase] {
        // Shared ownership lets the finishing part move the entries out although its captures are
        // const, and keeps the result alive from the worker to the frame.
        auto read = std::make_shared<hvx_core::Result<ReadFile>>(
            read_file(path, passphrase ? std::optional<std::string_view>(*passphrase) : std::nullopt));
        return FinishStep([read, path](TransferDialog& d, plugin::ViewCtx& view) {
            if (!*read) {
                d.error = read->error();
                return;
            }
            // Built in the frame because it compares the entries with the live store. The new
            // preview replaces the old one together with its ticks.
            d.preview = build_preview(path, std::move((*read)->entries), view.store());
            // Not a failure: the preview is shown as well, and the message sits in the footer. A
            // count of 1 reads "1 entry has", 3 reads "3 entries have".
            if ((*read)->sealed_skipped)
                d.error = fmt::format("{} {} sealed SSH secrets; type the file's passphrase and choose it again to bring them along",
                                      (*read)->sealed_skipped, (*read)->sealed_skipped == 1 ? "entry has" : "entries have");
        });
    });
}

// The profiles are saved in this frame; their secrets go to the store on the worker, and the
// outcome and the engine's commands follow its answer.
void import_selected(TransferDialog& d, plugin::ViewCtx& view, ImportPreview preview) {
    // From here on the profiles are saved, so every path below must end in `finish_import`, or the
    // engine wouldn't hear of them. The staged import is shared because the worker, the finishing
    // part and the fallback below all refer to it.
    auto staged = std::make_shared<StagedImport>(view.sink.save_imported(std::move(preview)));
    run_step(d, view, staged->touches_secrets(), "Importing\u2026", [staged, secrets = secrets_of(view)] {
        // The worker only reads the staged import; it is moved from later, in the finishing part,
        // when the worker is done with it.
        auto notes = store_import_secrets(*staged, secrets);
        return FinishStep([staged, notes = std::move(notes)](TransferDialog& d, plugin::ViewCtx& view) {
            d.outcome = view.sink.finish_import(std::move(*staged), notes);
        });
    });
    // True just when the worker could not be started: an inline step has set the outcome and a
    // running one has set `d.work`. The import is then finished with a null secret store. This
    // needs `d.outcome` to be empty on entry, which holds because `start_import` clears it before
    // a preview can be chosen.
    if (!d.work && !d.outcome)
        d.outcome = view.sink.finish_import(std::move(*staged), store_import_secrets(*staged, nullptr));
}

// The fallback without a desktop file dialog: connections.json in the default folder, or the first
// free connections-N.json for an export.
std::filesystem::path fallback_export_path() { return halvex::files::free_path(plugin::files::default_folder() / "connections.json"); }

// Runs before `take_work_answer` in each frame. An answer that is neither a path nor a failure,
// such as a cancelled dialog, just drops the handle and changes nothing else.
void take_file_answer(TransferDialog& d, plugin::ViewCtx& view) {
    if (!d.file_dialog) return;
    auto answer = plugin::files::poll_dialog(*d.file_dialog);
    if (std::holds_alternative<plugin::files::Pending>(answer)) return;
    d.file_dialog.reset();
    if (const auto* picked = std::get_if<plugin::files::Picked>(&answer)) {
        if (d.saving) write_export(d, view, picked->path);
        else read_import(d, view, picked->path);
    } else if (const auto* failed = std::get_if<plugin::files::Failed>(&answer)) {
        if (d.saving) {
            HVX_WARN("files", fmt::format("no file dialog for the export: {}", failed->text), {"module", "mb_ui::transfer"});
            // The user didn't choose this path, so the last argument asks for a toast that names
            // it.
            write_export(d, view, fallback_export_path(), true);
        } else {
            HVX_WARN("files", fmt::format("no file dialog for the import: {}", failed->text), {"module", "mb_ui::transfer"});
            const auto folder = plugin::files::default_folder();
            // Looks for exactly connections.json; a numbered file such as connections-2.json,
            // which the export fallback may write, is not picked up.
            if (std::filesystem::exists(folder / "connections.json")) read_import(d, view, folder / "connections.json");
            else d.error = fmt::format("No file dialog on this desktop: put {} in {} and choose again", "connections.json", folder.string());
        }
    }
}

void notice_line(Ui& ui, std::string_view glyph, std::string_view text, Colour colour) { connection_dialog::hint_line(ui, glyph, text, colour); }

void heading(Ui& ui, std::string_view text) {
    ui.add_space(4);
    const auto g = ui.fonts().layout(TextJob::simple(text, tessel_ui::theme::semibold(12), ui.colours().text_secondary));
    const auto r = ui.allocate(g->size, Sense::Hover);
    if (r.visible) ui.painter().galley(r.rect.min, *g, ui.colours().text_secondary);
}

// Must match the offsets `entry_row` draws at, and `entry_list` sums it to size the list. A row
// with a detail and a problem but no error takes 52.85 + 17.95 = 70.8 points.
float row_height(const PreviewRow& row) {
    return (row.detail.empty() ? 30.85f : 52.85f) + (row.problem ? 17.95f : 0) + (row.error ? 17.95f : 0);
}

void entry_row(Ui& ui, ImportPreview& preview, std::size_t i, bool last) {
    const auto& c = ui.colours();
    const PreviewRow& row = preview.rows[i];
    const bool importable = !row.error;
    const float lines = row_height(row);
    // The id comes from the index, so entries with equal names stay separate widgets. A row with
    // an error senses hovering only, which its tooltip needs, and can't be ticked.
    const auto r = ui.allocate({ui.available_width(), lines}, importable ? Sense::Click : Sense::Hover, "mb-import-row" + std::to_string(i));
    // Toggled before painting, so the tick square below already shows the new state in this frame.
    if (importable && r.clicked_or_activated()) preview.toggle(i);
    // The space is taken by now, so a row scrolled out of sight still counts towards the content
    // height though nothing is painted.
    if (!r.visible) return;
    const auto painter = ui.painter();
    if (importable && r.hovered) painter.rect_filled(r.rect, 0, c.hover);
    if (!last) painter.hline(r.rect.min.x, r.rect.max.x, r.rect.max.y - 0.5f, {1, c.divider});
    tessel_ui::widgets::check_square(painter, preview.selection.contains(i), c, r.rect.min.x + 17, r.rect.min.y + 16);
    const float x = r.rect.min.x + 34;
    // Leaves 244 points of the row for the tick, the margins and the badges: in a row 600 wide the
    // name gets 356. It never gets less than 80, and is cut to one line because the row's height
    // allows for one.
    auto name = TextJob::simple(row.name.empty() ? "(unnamed)" : row.name, FontId::proportional(13), importable ? c.text : c.text_secondary,
                                std::max(80.0f, r.rect.width() - 244));
    name.wrap.max_rows = 1;
    const auto g = ui.fonts().layout(name);
    painter.galley({x, r.rect.min.y + 8}, *g, c.text);
    float bx = x + g->size.x + 8;
    for (std::string_view badge : badges(row)) {
        // Compares with the very text that `badges` returns; if the wording changes there, it must
        // change here too, or the badge turns to the warning colour.
        const Colour ink = badge == "can't import" ? c.bad : c.warn;
        const auto b = ui.fonts().layout(TextJob::simple(badge, FontId::proportional(10.5f), ink));
        const tessel_ui::Rect box({bx, r.rect.min.y + 8}, {bx + b->size.x + 12, r.rect.min.y + 24});
        painter.rect_filled(box, 4, tessel_ui::Colour::from_unmultiplied(ink.r, ink.g, ink.b, 31));
        painter.galley({box.min.x + 6, box.centre().y - b->size.y / 2}, *b, ink);
        bx = box.max.x + 8;
    }
    // The optional lines stack from here, each moving `y` on: the detail by 20, the problem by
    // 17.95. Absent ones leave no gap.
    float y = r.rect.min.y + 30;
    const float wrap = r.rect.width() - 44;
    if (!row.detail.empty()) {
        auto detail = TextJob::simple(row.detail, FontId::proportional(12.5f), c.text_muted, wrap);
        detail.wrap.max_rows = 1;
        painter.galley({x, y}, *ui.fonts().layout(detail), c.text_muted);
        y += 20;
    }
    if (row.problem) {
        painter.galley({x, y}, *ui.fonts().layout(TextJob::simple(*row.problem, FontId::proportional(11), c.warn, wrap)), c.warn);
        y += 17.95f;
    }
    if (row.error) {
        // Cut to one line to fit the row height; the tooltip carries the whole error.
        auto text = TextJob::simple(fmt::format("Can't import: {}", *row.error), FontId::proportional(11), c.bad, wrap);
        text.wrap.max_rows = 1;
        painter.galley({x, y}, *ui.fonts().layout(text), c.bad);
        tessel_ui::chrome::tooltip(r, *row.error, tessel_ui::chrome::TooltipPlacement::above());
    }
}

// The body's room on a window `screen_height` high: the window less 16 points above and below the
// panel, its title bar, rules, body margins and button row, so the button row stays on the window.
float body_room(float screen_height) { return screen_height - 32 - (48 + 1 + 18 * 2 + 1 + 56); }

// `bottom`: where the rows must end so the body fits; on the tiniest window they keep one row.
void entry_list(Ui& ui, ImportPreview& preview, float bottom) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& row) {
        // A copy for the checkbox to flip; the selection itself is changed by `toggle_all`, which
        // works out the new state from the rows. With some rows ticked, a click ticks the rest.
        bool all = preview.all_selected();
        if (tessel_ui::widgets::checkbox(row, all, "Select all", FontId::proportional(14), 32, true, preview.importable() > 0).changed)
            preview.toggle_all();
        row.right_to_left([&](Ui& rtl) {
            // Counted against all rows, including those that can't be imported: with 5 rows, one
            // of them in error, "Select all" reads "4 of 5 selected".
            const auto g = rtl.fonts().layout(TextJob::simple(fmt::format("{} of {} selected", preview.selection.size(), preview.rows.size()),
                                                              FontId::proportional(12), c.text_secondary));
            const auto r = rtl.allocate(g->size, Sense::Hover, "mb-import-count");
            if (r.visible) rtl.painter().galley(r.rect.min, *g, c.text_secondary);
        });
    });
    float total = 0;
    for (const auto& row : preview.rows) total += row_height(row);
    // At most 288 points of rows, less on a short window; more scroll.
    const float height = std::min({total, 288.0f, std::max(bottom - ui.cursor().y, 52.85f)});
    const auto area = ui.allocate({ui.available_width(), height}, Sense::Hover, "mb-import-list");
    ui.child(area.rect, ui.make_id("mb-import-list-area"), [&](Ui& inner) {
        tessel_ui::widgets::scroll_area(inner, "mb-import-rows", [&](Ui& list) {
            // Without this the body's 12-point spacing could come between the rows, and the
            // content would be taller than the sum of `row_height` that sized the list.
            list.set_spacing({0, 0});
            for (std::size_t i = 0; i < preview.rows.size(); ++i) entry_row(list, preview, i, i + 1 == preview.rows.size());
        });
    });
}

void body(Ui& ui, TransferDialog& d, plugin::ViewCtx& view, bool& import_pressed) {
    const auto& c = ui.colours();
    ui.set_spacing({8, 12});
    // Taken before anything is drawn, since the room for the list is measured from the top of the
    // body.
    const float top = ui.cursor().y;
    // One operation at a time: `take_file_answer` reads a single `saving` flag and there is one
    // `work` slot. The start functions don't check this themselves, so the buttons must.
    const bool idle = !d.file_dialog && !d.work;
    tessel_ui::widgets::paragraph(ui,
                                  "Moves Modbus connections between machines as a JSON file Pellam reads too, with every option of each "
                                  "connection: transport, line settings, timing, safety and devices.",
                                  FontId::proportional(13), c.text_secondary);
    heading(ui, "Export");
    (void)tessel_ui::widgets::checkbox(ui, d.include_secrets, "Include SSH passwords and passphrases, sealed with a passphrase",
                                       FontId::proportional(14), 28, false, idle);
    {
        const tessel_ui::IdScope scope("mb-transfer-passphrase");
        connection_dialog::field_label(ui, "File passphrase");
        (void)tessel_ui::widgets::text_input(ui, d.passphrase, "Seals the secrets of an export, opens those of an import", false,
                                             connection_dialog::full_width, true, false);
    }
    if (d.include_secrets)
        notice_line(ui, icons::alert_triangle,
                    "The secrets are encrypted with this passphrase; anyone who has the file and the passphrase can read them. Pellam cannot read them.",
                    c.warn);
    ui.horizontal([&](Ui& row) {
        ButtonSpec spec;
        spec.label = "Export to file\u2026";
        spec.icon = icons::download;
        spec.enabled = idle;
        if (tessel_ui::widgets::button(row, spec).clicked_or_activated() && idle) start_export(d, view);
        if (d.last_export) {
            // The number of connections written, with the plural chosen from it; the path appears
            // in the tooltip.
            const auto n = d.last_export->first;
            const auto g = row.fonts().layout(TextJob::simple(fmt::format("Exported {} connection{}.", n, n == 1 ? "" : "s"),
                                                              FontId::proportional(12), c.good));
            const auto r = row.allocate({g->size.x + 20, g->size.y}, Sense::Hover, "mb-export-done");
            row.painter().glyph({r.rect.min.x + 7, r.rect.centre().y}, 14, icons::check_circle_2, c.good);
            row.painter().galley({r.rect.min.x + 20, r.rect.min.y}, *g, c.good);
            tessel_ui::chrome::tooltip(r, d.last_export->second.string(), tessel_ui::chrome::TooltipPlacement::above());
        }
    });
    ui.add_space(4);
    tessel_ui::widgets::separator(ui);
    heading(ui, "Import");
    tessel_ui::widgets::paragraph(ui,
                                  "Import a Modbus connections export (Halvex's or Pellam's). Register map files don't come along: copy them into "
                                  "the maps folder too, or their devices show no registers.",
                                  FontId::proportional(13), c.text_secondary);
    ButtonSpec choose;
    choose.label = d.preview ? "Choose another file\u2026" : "Choose file\u2026";
    choose.icon = icons::folder_open;
    choose.enabled = idle;
    if (tessel_ui::widgets::button(ui, choose).clicked_or_activated() && idle) start_import(d, view);
    float list_bottom = 0;
    if (d.preview) {
        // Uses the height drawn below the list in the last frame, as those lines come later in
        // this one. With `top` at 100, a window 800 high and 60 points below, the rows must end at
        // 100 + 626 - 60 = 666. A change in the lines below is thus taken up one frame late.
        entry_list(ui, *d.preview, top + body_room(ui.ctx().screen_rect().height()) - d.below_list);
        // Must be read right after the list and before the outcome lines, as the difference at the
        // end of the body is the height of what follows.
        list_bottom = ui.min_rect().max.y;
    }
    if (d.outcome) {
        notice_line(ui, icons::check_circle_2, outcome_line(*d.outcome), c.good);
        for (const auto& n : d.outcome->notes) notice_line(ui, icons::alert_triangle, n, c.warn);
        for (const auto& e : d.outcome->errors) notice_line(ui, icons::alert_circle, e, c.bad);
    }
    // What the list must leave room for on the next frame (the outcome lines under it).
    d.below_list = d.preview ? ui.min_rect().max.y - list_bottom : 0;
    (void)import_pressed;
}

}  // namespace

bool show(tessel_ui::Context& ctx, TransferDialog& d, plugin::ViewCtx& view) {
    // Taken out of the dialog state, so it acts once and not in each frame. If a file dialog is
    // already open the request is dropped, not kept for later.
    if (const auto request = std::exchange(d.request, std::nullopt); request && !d.file_dialog) {
        if (*request == TransferRequest::Export) start_export(d, view);
        else start_import(d, view);
    }
    // Both answers are taken before anything is drawn, so the body and footer show the new state
    // in this same frame. An unsealed file is read and its preview built within this call.
    take_file_answer(d, view);
    take_work_answer(d, view);
    // The file dialog and the secrets worker wake the window when they answer.

    tessel_ui::widgets::ModalSpec spec{std::string(window_id), 640};
    // Set by the drawing callbacks through references and acted on after `show_modal` returns, so
    // the dialog's state isn't pulled away while it is being drawn.
    bool close = false, import_pressed = false;
    tessel_ui::widgets::ModalParts parts;
    parts.title = [&](Ui& row) {
        const auto g = row.fonts().layout(TextJob::simple("Import and export connections", tessel_ui::theme::semibold(15), ctx.colours().text));
        const auto r = row.allocate(g->size, Sense::Hover, "mb-transfer-title");
        row.painter().galley(r.rect.min, *g, ctx.colours().text);
    };
    parts.body = [&](Ui& ui) { body(ui, d, view, import_pressed); };
    parts.footer = [&](Ui& row) {
        row.set_spacing({8, 0});
        if (d.preview) {
            const auto n = d.preview->selection.size();
            ButtonSpec import;
            const std::string label = fmt::format("Import {} connection{}", n, n == 1 ? "" : "s");
            import.label = label;
            import.kind = ButtonKind::Primary;
            import.enabled = !d.file_dialog && !d.work && n > 0;
            // The enabled state is checked again, so a press on the button counts only with at
            // least one entry ticked and no file dialog or worker step pending.
            import_pressed = tessel_ui::widgets::button(row, import).clicked_or_activated() && import.enabled;
        }
        ButtonSpec done;
        done.label = "Close";
        done.kind = d.preview ? ButtonKind::Quiet : ButtonKind::Default;
        done.enabled = !d.work;  // an import's secrets and commands, or an export, are still on their way
        if (tessel_ui::widgets::button(row, done).clicked_or_activated() && done.enabled) close = true;
        // A running step hides an earlier error, which shows again afterwards if the step left it
        // in place.
        if (d.work) {
            const auto g = row.fonts().layout(TextJob::simple(d.work->label, FontId::proportional(12), row.colours().text_muted));
            const auto r = row.allocate({row.available_width(), g->size.y}, Sense::Hover, "mb-transfer-working");
            row.painter().galley(r.rect.min, *g, row.colours().text_muted);
        } else if (d.error) {
            // Cut to one line to keep the footer's height, with the full text in the tooltip. The
            // width is at least 40 points even when the buttons leave less.
            auto job = TextJob::simple(*d.error, FontId::proportional(12), row.colours().bad, std::max(40.0f, row.available_width() - 8));
            job.wrap.max_rows = 1;
            const auto g = row.fonts().layout(job);
            const auto r = row.allocate({row.available_width(), g->size.y}, Sense::Hover, "mb-transfer-error");
            row.painter().galley(r.rect.min, *g, row.colours().bad);
            tessel_ui::chrome::tooltip(r, *d.error, tessel_ui::chrome::TooltipPlacement::above());
        }
    };
    // Dismissing the modal by other means is ignored during a worker step, just as the Close
    // button is disabled, because the step's answer needs this dialog to finish in.
    if (tessel_ui::widgets::show_modal(ctx, spec, parts) && !d.work) close = true;
    if (import_pressed && d.preview) {
        // Moved out and cleared before the import starts, so the list and the Import button are
        // gone in the next frame and the same entries can't be imported twice by a second click.
        auto preview = std::move(*d.preview);
        d.preview.reset();
        import_selected(d, view, std::move(preview));
    }
    // Must get the same id that `show_modal` was given. The dialog's own state is left as it is;
    // false tells the caller that the dialog has closed.
    if (close) tessel_ui::widgets::forget_modal(ctx, spec.id);
    return !close;
}

}  // namespace mb_ui::transfer
