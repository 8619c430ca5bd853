/*
 * Runs the add-items dialog from its first state to the queued action. add_items_form fills the
 * form from the connection's row, show_add_items draws it every frame, and a press of the primary
 * button passes it to add_items_request. That check reads the node lines, then the sampling
 * interval, then the queue size, and stops at the first problem. The form holds the typed texts
 * between frames, and a failed check leaves its sentence in form.error until a field is edited.
 */
#include <opc_ui/subscriptions/dialog.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/history/view.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/subscriptions/flow.hpp>

#include <hvx_core/unicode_text.hpp>

#include <opc_core/codec/text/number.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace opc_ui::subscriptions {

namespace {

using tessel_ui::Ui;

constexpr std::string_view info_hint =
    "One NodeId per line: `ns=2;s=Tag`, `i=2258` or `nsu=urn:example:plant;s=Tag`. A sampling interval of `-1` "
    "follows the publishing interval.";

// The NodeId editor in a field's frame, 10 points in at the sides and 6 above and below.
bool node_lines(Ui& body, subscriptions::AddItemsForm& form) {
    constexpr float inset_x = 10;
    constexpr float inset_y = 6;
    const tessel_ui::theme::Colours& c = body.colours();
    // Taken before the editor is drawn, because the frame's height is known only once the editor
    // has reported its rectangle; field_frame gets the slot at the end.
    tessel_ui::widgets::ShapeSlot slot(body);
    const ImVec2 start = body.cursor();
    const float width = body.available_width();
    // The editor's height follows its lines: it is drawn first, then the room it took is taken.
    constexpr float room = 2000;
    const tessel_ui::Rect inner({start.x + inset_x, start.y + inset_y}, {start.x + width - inset_x, start.y + room});
    tessel_ui::Response editor;
    body.child(inner, body.make_id("add-items-nodes"), [&](Ui& box) { editor = dialogs::ui::node_list_editor(box, form.nodes, c.text, form.fresh); });
    // Takes the editor's height plus both insets, so an editor 60 high moves the cursor down by 72
    // and the next row starts below the frame.
    body.advance({width, editor.rect.height() + 2 * inset_y});
    body.ctx().record("add-items-nodes", editor);
    const tessel_ui::Rect frame(start, {start.x + width, editor.rect.max.y + inset_y});
    tessel_ui::widgets::field_frame(body, slot, frame, c, editor.has_focus, false);
    // Stays set until the editor reports focus, so a frame that ends without it leaves the flag on
    // for the next one.
    if (editor.has_focus) form.fresh = false;
    return editor.changed;
}

bool form_body(Ui& body, subscriptions::AddItemsForm& form) {
    dialogs::ui::field_label(body, "NodeIds");
    bool changed = node_lines(body, form);
    // The two short fields get this false flag in place of form.fresh, which is left to the NodeId
    // editor.
    bool no_focus = false;
    dialogs::ui::two_columns(
        body,
        [&](Ui& column, float width) {
            changed |= dialogs::ui::labelled_field(column, "Sampling interval (ms)", "add-items-sampling", form.sampling, "-1", width,
                                          no_focus)
                           .changed;
        },
        [&](Ui& column, float width) {
            changed |= dialogs::ui::labelled_field(column, "Queue size", "add-items-queue", form.queue_size, "1", width, no_focus).changed;
        });
    // An edit clears the old error before the hint row is drawn, so the message goes in the same
    // frame as the edit.
    if (changed) form.error.reset();
    dialogs::ui::form_hint(body, form.error, info_hint);
    return changed;
}

}  // namespace

bool show_add_items(subscriptions::AddItemsForm& form, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions,
                    std::vector<halvex::PluginRequest>& toasts) {
    dialogs::ui::DialogShell shell =
        dialogs::ui::dialog_shell("add-items", fmt::format("Add items to {}", form.subscription_name), tessel_ui::icons::plus);
    shell.width = 520;
    dialogs::ui::FooterPress press;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, shell, [&](Ui& body) { form_body(body, form); },
        [&](Ui& footer) { press = dialogs::ui::form_footer(footer, "Add items"); });
    // Dismissal or Cancel wins over a submit in the same frame: nothing is checked or queued then.
    bool open = !dismissed && !press.cancel;
    if (open && press.submit) {
        auto request = add_items_request(form);
        if (request) {
            // Reached only with at least one new node to add; a form that names nothing but
            // monitored nodes fails the check and shows an error instead of this toast.
            if (request->already > 0)
                action::toast(toasts, fmt::format("{} already monitored", request->already), form.subscription_name,
                              tessel_ui::icons::info);
            actions.push_back(std::move(request->action));
            open = false;
        } else {
            // The dialog stays open with its texts as typed. The body is already drawn at this
            // point, so the sentence shows from the next frame.
            form.error = std::move(request.error());
        }
    }
    if (!open) dialogs::ui::forget_shell(ctx, shell);
    return open;
}

namespace {

// The limit itself is accepted: 100,000 passes and 100,001 does not.
constexpr std::uint32_t largest_queue = 100'000;

// The new nodes in the order they were typed, and the count of lines left out as monitored
// already.
struct Batch {
    action::NodeIds nodes;
    std::size_t already = 0;
};

// The next line of `text` from `at`, without its line feed and a carriage return before it.
std::string_view next_line(std::string_view text, std::size_t& at) {
    // A last line without a line feed ends at the text's size. `at` then lands one past the size,
    // which is why the caller loops on `at < size`. For "a\r\nb" (4 characters) the first call
    // gives "a" and sets `at` to 3, the second gives "b" and sets it to 5.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// Gives up at the first line that is no NodeId, so the nodes read before it are dropped with the
// batch.
std::expected<Batch, std::string> read_lines(const subscriptions::AddItemsForm& form) {
    Batch batch;
    std::set<opc_core::NodeId> seen;
    std::size_t number = 0;
    for (std::size_t at = 0; at < form.nodes.size();) {
        ++number;
        const std::string_view line = hvx_core::unicode::trim(next_line(form.nodes, at));
        if (line.empty() || line.starts_with('#')) continue;
        auto node = history::node_entry(line, form.namespaces);
        if (!node) return std::unexpected(fmt::format("Line {}: {}", number, node.error()));
        // Tested before the repeat check, so a monitored node typed twice counts 2 in `already`,
        // while a new node typed twice is added once and counted nowhere.
        if (form.existing.contains(*node)) {
            ++batch.already;
            continue;
        }
        // insert copies the node into `seen`, so the original can still be moved into the batch.
        if (seen.insert(*node).second) batch.nodes.push_back(std::move(*node));
    }
    return batch;
}

}  // namespace

std::optional<std::uint32_t> queue_size(std::string_view text) {
    const auto size = connection_dialog::whole_number(text);
    if (!size || *size < 1 || *size > largest_queue) return std::nullopt;
    return size;
}

std::expected<AddItemsRequest, std::string> add_items_request(const subscriptions::AddItemsForm& form) {
    auto batch = read_lines(form);
    if (!batch) return std::unexpected(std::move(batch.error()));
    // Comes before the interval and queue checks, so an empty node list is reported first even
    // when those fields are wrong too.
    if (batch->nodes.empty()) {
        if (batch->already > 0) return std::unexpected(fmt::format("{} is monitoring these already.", form.subscription_name));
        return std::unexpected("Type the NodeId of a variable, one per line, for example ns=2;s=Storage.T301.Level.");
    }
    const auto sampling = sampling_interval(form.sampling);
    if (!sampling) return std::unexpected(std::string(sampling_message));
    const auto queue = queue_size(form.queue_size);
    if (!queue) return std::unexpected("Queue size is a whole number, 1 or more.");
    // The one interval and queue size go with every node of the batch.
    return AddItemsRequest{
        .action = {form.sub, *queue, static_cast<float>(*sampling), form.conn_id, std::move(batch->nodes)},
        .already = batch->already};
}

std::optional<AddItemsForm> add_items_form(const live::Snapshot& snapshot, const live::EngineView& live,
                                           std::string_view id, opc_engine::SubId sub,
                                           std::optional<std::string_view> node) {
    const live::ConnSnapshot* row = snapshot.connection(id);
    if (!row) return std::nullopt;
    const auto listed = listed_subscription(*row, sub);
    if (!listed) return std::nullopt;
    AddItemsForm form;
    form.conn_id = row->id;
    form.subscription_name = listed->name;
    if (row->namespaces) form.namespaces = *row->namespaces;
    // The line feed puts the next typed node on a line of its own; read_lines does not count an
    // extra line after it.
    if (node) form.nodes = std::string(*node) + "\n";
    // Filled when the form is made: read_lines compares with the items listed at that moment.
    for (const auto& item : listed->items) form.existing.insert(item.node);
    const live::LiveEntry* entry = live.entry(id);
    const live::CreatedSubscription* record = entry ? created_subscription(*entry, sub) : nullptr;
    // Without a live entry or a record of this subscription the field starts at "-1", which
    // follows the publishing interval.
    form.sampling = record ? opc_core::codec::text::format_double_plain(record->sampling_ms) : "-1";
    form.sub = sub;
    return form;
}

}  // namespace opc_ui::subscriptions
