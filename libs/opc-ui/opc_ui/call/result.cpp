#include <opc_ui/call/view.hpp>

#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/value_entry/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/codec/text/value.hpp>
#include <opc_core/value.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::call {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;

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
    if (const opc_core::Variant* scalar = value.scalar()) return value_entry::variant_text(*scalar);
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
