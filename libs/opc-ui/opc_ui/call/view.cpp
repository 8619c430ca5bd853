#include <opc_ui/call/view.hpp>

#include <opc_ui/call/card.hpp>
#include <opc_ui/call/panel.hpp>
#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui/value_entry/write_editor.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/frames.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/nodeid/text.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <variant>

namespace opc_ui::call {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Ui;

constexpr float margin = 14;
constexpr float widest = 760;
const ImVec2 block_spacing{8, 14};
constexpr float call_view_text_size = 12;
constexpr float preview_size = 11.5f;
constexpr std::size_t preview_bytes = 160;
// How much of the error red goes into the Call card's border while an input is invalid.
constexpr float invalid_border_share = 0.55f;

void reading_line(Ui& ui) {
    const tessel_ui::Response r = tessel_ui::widgets::paint_text(ui, "Reading the method's arguments\u2026",
                                                                 FontId::proportional(call_view_text_size), ui.colours().text_muted);
    ui.ctx().record("call-reading", r);
}

void failed_notice(Ui& ui, const std::string& message) {
    const views::TextSegment segments[] = {{views::SegmentStyle::Emphasis, "Cannot read the method."}, {views::SegmentStyle::Body, " " + message}};
    views::notice_callout(ui, tessel_ui::icons::alert_circle, segments);
}

void read_only_notice(Ui& ui, const live::ConnSnapshot& conn) {
    const auto notice = value_entry::write_notice({value_entry::WriteCase::ReadOnly, {}, {}}, conn.name, conn.login);
    if (notice) notice_callout(ui, notice->icon, notice->segments);
}

std::vector<InputLine> input_lines(const MethodRef& ref, const operations::MethodComplete& facts, const operations::CallForm& form,
                                   std::span<const ParsedInput> parsed) {
    std::vector<InputLine> lines;
    for (std::size_t i = 0; i < facts.inputs.size(); ++i) {
        const operations::InputRow& row = facts.inputs[i];
        lines.push_back({&row, value_entry::kind_text(row.kind, row.argument.data_type), input_field_id(ref, i),
                         form.input_texts[i], std::holds_alternative<value_entry::Editable>(row.kind), !parsed[i].has_value()});
    }
    return lines;
}

void preview(Ui& ui, const MethodRef& ref, std::span<const ParsedInput> parsed) {
    const std::vector<std::uint8_t> bytes = request_bytes(ref.object, ref.method, input_values(parsed));
    card_block(ui, [&](Ui& block) {
        const auto galley = block.fonts().layout(tessel_ui::TextJob::simple(
            views::hex_preview(bytes, preview_bytes), FontId::monospace(preview_size), block.colours().text_secondary,
            std::max(0.0f, block.available_width())));
        const tessel_ui::Response r = block.allocate(galley->size, tessel_ui::Sense::Hover, "call-preview");
        if (r.visible) block.painter().galley(r.rect.min, *galley, block.colours().text_secondary);
    });
}

void outcome_block(Ui& ui, const operations::CallForm& form) {
    if (form.outcome) {
        divider(ui);
        result_panel(ui, *form.outcome);
    } else if (form.busy) {
        divider(ui);
        card_block(ui, [](Ui& block) {
            const tessel_ui::Response r =
                tessel_ui::widgets::paint_text(block, "Calling\u2026", FontId::proportional(call_view_text_size), block.colours().link);
            block.ctx().record("call-calling", r);
        });
    }
}

// The Call card; the index of the input whose field changed, if any.
std::optional<std::size_t> call_card(Ui& ui, const MethodRef& ref, const operations::MethodComplete& facts,
                                     const operations::CallForm& form, std::span<InputLine> lines,
                                     std::span<const ParsedInput> parsed) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const bool valid = all_valid(parsed);
    const tessel_ui::Colour border = valid ? c.border : tessel_ui::chrome::mix(c.bad, c.border, invalid_border_share);
    std::optional<std::size_t> changed;
    card(ui, border, "call-card", [&](Ui& body) {
        call_strip(body, opc_core::nodeid::text::node_id_text(ref.object), opc_core::nodeid::text::node_id_text(ref.method), facts);
        divider(body);
        changed = input_rows(body, value_entry::widget_id("call-inputs", ref.connection, ref.method), lines);
        if (valid) {
            divider(body);
            preview(body, ref, parsed);
        }
        divider(body);
        card_block(body, [&](Ui& block) { input_chips(block, lines, parsed); });
        outcome_block(body, form);
    });
    return changed;
}

void outputs_card(Ui& ui, const MethodRef& ref, const operations::MethodComplete& facts, const operations::CallForm& form) {
    card(ui, ui.colours().border, "call-outputs", [&](Ui& body) {
        outputs_strip(body);
        divider(body);
        output_rows(body, value_entry::widget_id("call-outputs", ref.connection, ref.method), facts.outputs,
                    form.outcome ? &*form.outcome : nullptr);
    });
}

// The cards and the call bar of a method that was read; edits and a press are taken after drawing.
void read_method(Ui& ui, operations::OperationState& ops, const MethodRef& ref, const live::ConnSnapshot& conn,
                 const operations::MethodComplete& facts) {
    const operations::NodeKey key{ref.connection, ref.method};
    operations::CallForm& form = ops.call_forms[key];
    operations::fit_input_texts(form, facts);  // read out of range otherwise
    const std::vector<ParsedInput> parsed = parse_inputs(facts, form);
    std::vector<InputLine> lines = input_lines(ref, facts, form, parsed);
    const std::optional<std::size_t> changed = call_card(ui, ref, facts, form, lines, parsed);
    outputs_card(ui, ref, facts, form);
    const bool enabled = can_call(facts, parsed, form);
    const bool pressed = call_bar(ui, facts, conn, ref.method_label, enabled);
    // A request for this method is used up whether or not Call can be pressed now.
    const bool requested = ops.call_request == key;
    if (requested) ops.call_request.reset();
    if (changed) form.input_texts[*changed] = lines[*changed].text;
    if (pressed || (requested && enabled)) (void)press_call(ops, key, ref.object, conn, ref.method_label, ref.object_label);
}

void body(Ui& ui, operations::OperationState& ops, const MethodRef& ref, const live::ConnSnapshot& conn) {
    const call::ArgsState args = call::method_args(ops, {ref.connection, ref.method});
    const auto* known = std::get_if<const operations::MethodComplete*>(&args);
    const operations::MethodComplete* done = known ? *known : nullptr;
    header_text(ui, ref, done && done->description ? *done->description : std::string_view());
    if (const auto* failed = std::get_if<call::ArgsFailed>(&args)) return failed_notice(ui, failed->message);
    if (!done) return reading_line(ui);
    if (conn.guard == live::Guard::ReadOnly) return read_only_notice(ui, conn);
    read_method(ui, ops, ref, conn, *done);
}

}  // namespace

std::string input_field_id(const MethodRef& ref, std::size_t index) {
    return fmt::format("{}/{}", value_entry::widget_id("call-input", ref.connection, ref.method), index);
}

void header_text(Ui& ui, const MethodRef& ref, std::string_view description) {
    const tessel_ui::theme::Colours& c = ui.colours();
    tessel_ui::TextJob job;
    job.wrap.max_width = std::max(0.0f, ui.available_width());
    const auto plain = tessel_ui::TextFormat::simple(FontId::proportional(call_view_text_size), c.text_secondary);
    const auto code = tessel_ui::TextFormat::simple(FontId::monospace(call_view_text_size), c.text_secondary);
    job.append(fmt::format("{}.{}", ref.object_label, ref.method_label), 0,
               tessel_ui::TextFormat::simple(FontId{call_view_text_size, FontFamily::InterSemibold}, c.text));
    job.append(description.empty() ? std::string(". Arguments come from the method's ")
                                   : fmt::format(": {} Arguments come from the method's ", description),
               0, plain);
    job.append("InputArguments", 0, code);
    job.append(" and ", 0, plain);
    job.append("OutputArguments", 0, code);
    job.append(" properties.", 0, plain);
    const auto galley = ui.fonts().layout(job);
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover, "call-header");
    if (r.visible) ui.painter().galley(r.rect.min, *galley, c.text_secondary);
}

void show(Ui& ui, operations::OperationState& ops, const MethodRef& ref, const live::ConnSnapshot& conn) {
    const float available = ui.available_width();
    const float width = std::min(available, widest);
    views::inset(ui, {margin, margin + available - width, margin, margin}, [&](Ui& view) {
        view.set_spacing(block_spacing);
        body(view, ops, ref, conn);
    });
}

// --- The outcome

namespace {

constexpr float margin_x = 12;
constexpr float margin_y = 6;
constexpr float gap_x = 8;
constexpr float gap_y = 2;
constexpr float icon_cell = 14;
constexpr float good_tint = 0.07f;
constexpr float result_text_size = 12;

std::string status_name(std::uint32_t code) { return opc_core::codec::text::status_code_text(code).str(); }

bool good_outcome(const operations::CallOutcome& outcome) { return outcome.status && opc_core::is_good(outcome.status->code); }

}  // namespace

std::string output_type_text(const operations::Argument& argument) {
    return value_entry::kind_text(value_entry::node_type_text(argument.data_type, argument.value_rank), argument.data_type);
}

std::optional<std::string> output_value_text(const operations::CallOutcome* outcome, std::size_t index) {
    if (outcome == nullptr || index >= outcome->outputs.size()) return std::nullopt;
    const opc_core::Value& value = outcome->outputs[index];
    if (const opc_core::Variant* scalar = value.scalar()) return views::variant_text(*scalar);
    if (const opc_core::VariantArray* array = value.array())
        return fmt::format("{}[{}]", opc_core::codec::text::builtin_type_name(array->element_type),
                           array->values ? array->values->size() : 0);
    return "null";
}

tessel_ui::TextJob result_paragraph(const operations::CallOutcome& outcome, const tessel_ui::theme::Colours& c, float width) {
    tessel_ui::TextJob job;
    job.wrap.max_width = width;
    const auto part = [&](std::string_view text, tessel_ui::Colour colour) {
        job.append(text, 0, tessel_ui::TextFormat::simple(FontId::monospace(result_text_size), colour));
    };
    if (outcome.status)
        part(fmt::format("{} 0x{:08X}", status_name(outcome.status->code), outcome.status->code),
             opc_core::is_good(outcome.status->code) ? c.text : c.bad);
    else
        part(outcome.message ? *outcome.message : "not called", c.bad);
    if (outcome.input_results.empty()) return job;
    part(" \u00b7 InputArgumentResults [", c.text);
    for (std::size_t i = 0; i < outcome.input_results.size(); ++i) {
        if (i > 0) part(", ", c.text);
        const std::uint32_t code = outcome.input_results[i].code;
        part(status_name(code), opc_core::is_good(code) ? c.good : c.bad);
    }
    part("]", c.text);
    return job;
}

void result_panel(tessel_ui::Ui& ui, const operations::CallOutcome& outcome) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    const float text_width = std::max(0.0f, width - 2 * margin_x - icon_cell - gap_x);
    const auto paragraph = ui.fonts().layout(result_paragraph(outcome, c, text_width));
    const auto elapsed = ui.fonts().layout(tessel_ui::TextJob::simple(fmt::format("{} ms", outcome.elapsed_ms),
                                                                      FontId::proportional(result_text_size), c.text_muted));
    const float body = std::max(icon_cell, paragraph->size.y + gap_y + elapsed->size.y);
    const tessel_ui::Response r = ui.allocate({width, body + 2 * margin_y}, tessel_ui::Sense::Hover, "call-result");
    if (!r.visible) return;
    const tessel_ui::Painter p = ui.painter();
    const bool is_good = good_outcome(outcome);
    if (is_good) p.rect_filled(r.rect, tessel_ui::Rounding(0, 0, 6, 6), tessel_ui::chrome::mix(c.good, c.field, good_tint));
    const ImVec2 at{r.rect.min.x + margin_x, r.rect.min.y + margin_y};
    p.glyph({at.x + icon_cell / 2, at.y + icon_cell / 2}, FontId{icon_cell, FontFamily::Icons},
            is_good ? tessel_ui::icons::check_circle_2 : tessel_ui::icons::x_circle, is_good ? c.good : c.bad);
    const float text_x = at.x + icon_cell + gap_x;
    p.galley({text_x, at.y}, *paragraph, c.text);
    p.galley({text_x, at.y + paragraph->size.y + gap_y}, *elapsed, c.text_muted);
}


}  // namespace opc_ui::call
