/*
 * Turns a certificate's summary, its checks and the outcome lines of a trust decision into rows,
 * and draws them with tessel_ui. The thumbprint groups, their placement, the field rows and the
 * marks are computed without a Ui; the box, table and list functions lay their text out first,
 * take space for the measured height and then paint. The constants below and the literal 24, 16
 * and 6 in the drawing functions describe the same boxes and rows, so measuring and painting have
 * to change together.
 */
#include <opc_ui/trust/certificate.hpp>

#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::trust {

namespace {

namespace icons = tessel_ui::icons;
using trust::CheckStatus;
using trust::TrustLineState;
using tessel_ui::FontId;
using tessel_ui::TextJob;

// The gaps enter both the offsets and the height that place_groups returns, so a change here moves
// the text and resizes the box around it.
constexpr float group_gap = 16;
constexpr float line_gap = 4;
constexpr float label_column = 116;  // a 108 point label and an 8 point gap
// Split in field_table: half of it above the text and half below.
constexpr float row_pad = 7;
constexpr float mark_column = 22;  // the glyph's 14 points and a gap, before a row's text

// The separator is written once `out` holds text, so empty parts at the front leave no separator
// behind: {"", "a"} gives "a", while {"a", ""} gives "a" and a trailing separator.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += between;
        out += p;
    }
    return out;
}

// A framed box in the raised fill, 12 points in at the sides and 10 above and below, whose content
// `inner_height` high is painted by `paint` at the inner top left.
template <typename Paint>
void raised_box(tessel_ui::Ui& ui, std::string_view id, float inner_height, Paint&& paint) {
    // The space is taken before the visibility test, so a box scrolled out of view still keeps its
    // place in the layout and just the painting is skipped. The 20 is the 10 points above plus the
    // 10 below.
    const tessel_ui::Response box = ui.allocate({ui.available_width(), inner_height + 20}, tessel_ui::Sense::Hover, id);
    if (!ui.is_rect_visible(box.rect)) return;
    ui.painter().rect_filled(box.rect, tessel_ui::Rounding(6), ui.colours().surface);
    paint(ImVec2{box.rect.min.x + 12, box.rect.min.y + 10});
}

// A row with the mark's glyph centred 7 points in and 8 down, and the text 22 points in and 1 down;
// at least 16 points high.
void marked_row(tessel_ui::Ui& ui, const Mark& mark, const tessel_ui::GalleyRef& text) {
    // The text arrives laid out, so the caller must already have taken `mark_column` off its wrap
    // width. The floor of 16 keeps room for the glyph, whose centre lies 8 points down.
    const tessel_ui::Response row =
        ui.allocate({ui.available_width(), std::max(16.0f, text->size.y)}, tessel_ui::Sense::Hover);
    if (!ui.is_rect_visible(row.rect)) return;
    const tessel_ui::Painter p = ui.painter();
    p.glyph({row.rect.min.x + 7, row.rect.min.y + 8}, FontId{14, tessel_ui::FontFamily::Icons}, mark.glyph, mark.colour);
    p.galley({row.rect.min.x + mark_column, row.rect.min.y + 1}, *text, ui.colours().text);
}

}  // namespace

// Splits at the colons and joins the pairs in fours: "AB:CD:EF:01:23" gives "AB CD EF 01" and
// "23", and the 20 pairs of a SHA-1 give five groups. An empty thumbprint gives one empty group,
// so the result has at least one entry.
std::vector<std::string> thumbprint_groups(std::string_view thumbprint) {
    std::vector<std::string> pairs;
    for (std::size_t start = 0;;) {
        const std::size_t colon = thumbprint.find(':', start);
        pairs.emplace_back(thumbprint.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    std::vector<std::string> groups;
    // The end is capped at the number of pairs, so a last group of fewer than four stays in range:
    // with five pairs the second group runs from 4 to 5.
    for (std::size_t i = 0; i < pairs.size(); i += 4)
        groups.push_back(joined({pairs.begin() + i, pairs.begin() + std::min(i + 4, pairs.size())}, " "));
    return groups;
}

// Offsets are relative to the box's inner top left, in the order of `sizes`, and the first size's
// height stands for all. Five groups of 80 by 16 in a width of 300 start at x 0, 96 and 192; the
// fourth would end at 368, so it goes to x 0, y 20, and the fifth to x 96. Their total of 464
// exceeds 300, which gives a height of 36.
GroupPlacement place_groups(std::span<const ImVec2> sizes, float inner_width) {
    GroupPlacement out;
    if (sizes.empty()) return out;
    const float pitch = sizes.front().y + line_gap;
    float x = 0;
    float y = 0;
    float total = 0;
    for (const ImVec2& size : sizes) {
        // A group at the start of a line stays there even when it is wider than the box; without
        // the `x > 0` test it would leave an empty line above it. Half a point of overhang is
        // tolerated before a group wraps.
        if (x > 0 && x + size.x > inner_width + 0.5f) {
            x = 0;
            y += pitch;
        }
        out.offsets.push_back({x, y});
        x += size.x + group_gap;
        total += size.x;
    }
    // There is one gap fewer than there are groups. The early return for an empty span keeps the
    // unsigned `size() - 1` from wrapping round.
    total += group_gap * static_cast<float>(sizes.size() - 1);
    out.height = total <= inner_width ? sizes.front().y : 2 * sizes.front().y + line_gap;
    return out;
}

// The order here is the order on screen. The URI and the DNS / IP row are left out when they have
// nothing to show; the other rows appear even with an empty value. The labels must stay distinct,
// because field_table builds widget ids from them.
std::vector<FieldRow> field_rows(const trust::CertSummary& certificate) {
    std::vector<FieldRow> rows{{"Subject", certificate.subject, ""},
                               {"Issuer", certificate.self_signed ? "self-signed" : certificate.issuer, ""}};
    if (!certificate.san_uri.empty()) rows.push_back({"ApplicationUri", certificate.san_uri, "SAN URI"});
    std::vector<std::string> names = certificate.dns_names;
    names.insert(names.end(), certificate.ip_addresses.begin(), certificate.ip_addresses.end());
    if (!names.empty()) rows.push_back({"DNS / IP", joined(names, " \u00b7 "), ""});
    rows.push_back({"Valid", fmt::format("{} \u2192 {}", certificate.valid_from, certificate.valid_to), ""});
    rows.push_back({"Key", fmt::format("{} \u00b7 {}", certificate.key, certificate.signature_algorithm), ""});
    rows.push_back({"SHA-1", certificate.sha1, ""});
    rows.push_back({"SHA-256", certificate.sha256, ""});
    return rows;
}

Mark check_mark(const trust::CertCheck& check, const tessel_ui::theme::Colours& c) {
    switch (check.status) {
    case CheckStatus::Passed: return {icons::check, c.good};
    // The shield is chosen by the exact label text, so renaming that check elsewhere silently
    // turns its icon into the plain triangle.
    case CheckStatus::Warning: return {check.label == "Self-signed" ? icons::shield_alert : icons::alert_triangle, c.warn};
    default: return {icons::x_circle, c.bad};
    }
}

// A state other than pending or done is drawn as a failure, so a newly added state shows up red
// until it gets its own case.
Mark line_mark(TrustLineState state, const tessel_ui::theme::Colours& c) {
    switch (state) {
    case TrustLineState::Pending: return {icons::refresh_cw, c.text_secondary};
    case TrustLineState::Done: return {icons::check_circle_2, c.good};
    default: return {icons::x_circle, c.bad};
    }
}

void thumbprint_box(tessel_ui::Ui& ui, std::string_view thumbprint) {
    const tessel_ui::theme::Colours& c = ui.colours();
    std::vector<tessel_ui::GalleyRef> galleys;
    std::vector<ImVec2> sizes;
    for (const std::string& group : thumbprint_groups(thumbprint)) {
        galleys.push_back(ui.fonts().layout(TextJob::simple(group, tessel_ui::theme::mono_medium(13.5f), c.text)));
        sizes.push_back(galleys.back()->size);
    }
    // The 24 is the 12 point inset that raised_box keeps on both sides. The groups must be
    // measured before the box is allocated, since its height depends on how they wrap.
    const GroupPlacement placed = place_groups(sizes, std::max(0.0f, ui.available_width() - 24));
    raised_box(ui, "trust-thumbprint", placed.height, [&](ImVec2 inner) {
        for (std::size_t i = 0; i < galleys.size(); ++i)
            ui.painter().galley({inner.x + placed.offsets[i].x, inner.y + placed.offsets[i].y}, *galleys[i], c.text);
    });
}

void field_table(tessel_ui::Ui& ui, std::span<const FieldRow> rows) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TextJob value = TextJob::simple(rows[i].value, FontId::monospace(12), c.text);
        if (!rows[i].note.empty())
            value.append(rows[i].note, 8, tessel_ui::TextFormat::simple(FontId::proportional(11), c.text_muted));
        // The value wraps within what the label column leaves; the floor at 0 keeps a very narrow
        // dialog from passing a negative width.
        value.wrap.max_width = std::max(0.0f, width - label_column);
        // Thumbprints and URIs have no spaces to break at, so they may break inside a word.
        value.wrap.break_anywhere = true;
        const tessel_ui::GalleyRef shown = ui.fonts().layout(value);
        const tessel_ui::GalleyRef label =
            ui.fonts().layout(TextJob::simple(rows[i].label, FontId::proportional(11), c.text_secondary));
        const float height = std::max(shown->size.y, label->size.y) + row_pad;
        const tessel_ui::Response row = ui.allocate({width, height}, tessel_ui::Sense::Hover, "trust-field-" + rows[i].label);
        if (!ui.is_rect_visible(row.rect)) continue;
        const tessel_ui::Painter p = ui.painter();
        if (i != 0) p.hline(row.rect.min.x, row.rect.max.x, row.rect.min.y + 0.5f, {1, c.divider});
        const float top = row.rect.min.y + row_pad / 2;
        p.galley({row.rect.min.x + label_column, top}, *shown, c.text);
        // Centres the label on the value: a value 32 high and a label 14 high put it 9 points
        // below `top`. A label taller than its value stays at `top`.
        p.galley({row.rect.min.x, top + std::max(0.0f, (shown->size.y - label->size.y) / 2)}, *label, c.text_secondary);
    }
}

void check_list(tessel_ui::Ui& ui, std::span<const trust::CertCheck> checks) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.vertical([&](tessel_ui::Ui& list) {
        list.set_spacing({0, 5});
        for (const trust::CertCheck& check : checks) {
            TextJob text = TextJob::simple(check.label, tessel_ui::theme::medium(12), c.text);
            text.append(" \u00b7 " + check.detail, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_secondary));
            // Measured on the inner `list`, where marked_row allocates its width, less the glyph's
            // column.
            text.wrap.max_width = std::max(0.0f, list.available_width() - mark_column);
            marked_row(list, check_mark(check, c), list.fonts().layout(text));
        }
    });
}

// Measures the lines first, because the box is allocated at its full height before the rows are
// placed in a child area inside it. `texts` runs parallel to `lines`.
void outcome_box(tessel_ui::Ui& ui, std::span<const trust::TrustLine> lines) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float content = std::max(0.0f, ui.available_width() - 24);
    std::vector<tessel_ui::GalleyRef> texts;
    float height = 0;
    for (const trust::TrustLine& line : lines) {
        texts.push_back(
            ui.fonts().layout(dialogs::ui::code_spans_job(line.text, 12, c.text, c.text_secondary, std::max(0.0f, content - mark_column))));
        height += std::max(16.0f, texts.back()->size.y) + (height > 0 ? 6 : 0);
    }
    raised_box(ui, "trust-outcome", height, [&](ImVec2 inner) {
        const tessel_ui::Rect area = tessel_ui::Rect::from_min_size(inner, {content, height});
        ui.child(area, [&](tessel_ui::Ui& rows) {
            rows.set_spacing({0, 6});
            for (std::size_t i = 0; i < lines.size(); ++i) marked_row(rows, line_mark(lines[i].state, c), texts[i]);
        });
    });
}

}  // namespace opc_ui::trust
