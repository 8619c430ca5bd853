/*
 * Builds and draws the parts of a watch-list page: the coloured file text, the item rows, the
 * namespace mapping and the unresolved items. Each part first turns its input into plain data,
 * such as spans, ItemLine or NamespaceLine values, and then lays that out and paints it, so
 * wording and selection can be checked without a Ui. Nothing is kept between frames; the rows are
 * rebuilt from the list, the server snapshot and the linked subscription on each call. The Items
 * section refers to the file text as being below it, so the page has to draw file_section later.
 */
#include <opc_ui/watch_list/sections.hpp>

#include <opc_ui/proto/queries.hpp>
#include <opc_ui/watch_list/page.hpp>
#include <opc_ui/watch_list/resolution.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace opc_ui::watch_list {
namespace {

// The constants of all the sections share one unnamed namespace within this source file, so each
// name must be unique across them; that is why inset and resolve_inset stand side by side.
constexpr float text_size = 12;
constexpr float margin_x = 12;
constexpr float margin_y = 8;

// The switch names each tone and has no default, which lets a compiler warn when a tone is added
// without a colour. Plain leaves the switch and takes the ordinary text colour.
tessel_ui::Colour tone_colour(YamlTone tone, const tessel_ui::theme::Colours& c) {
    switch (tone) {
    case YamlTone::Comment: return c.code_comment;
    case YamlTone::Punctuation: return c.code_punctuation;
    case YamlTone::Key: return c.code_key;
    case YamlTone::String: return c.code_string;
    case YamlTone::Number: return c.code_number;
    case YamlTone::Plain: break;
    }
    return c.text;
}

// Only the first character decides, and it colours the whole value: "250 ms" is a number
// throughout. The caller must strip the blank after the colon first, or that blank would be the
// character tested.
YamlTone value_tone(std::string_view value) {
    if (value.empty()) return YamlTone::String;
    if (value.front() >= '0' && value.front() <= '9') return YamlTone::Number;
    if (value.front() == '{') return YamlTone::Punctuation;
    return YamlTone::String;
}

// Empty pieces are dropped here, so callers can push an indent or a key without checking its
// length, and an empty line yields no spans.
void push(std::vector<YamlSpan>& out, std::string_view text, YamlTone tone) {
    if (!text.empty()) out.push_back({text, tone});
}

}  // namespace

// The views point into the given text, which must outlive them. A final newline adds no empty
// line: "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and an empty line.
std::vector<std::string_view> file_lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A carriage return is dropped only in front of a newline; one that ends the text without
        // a newline stays in the line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The spans joined in order give the line back unchanged, so colouring never alters the text
// shown. For "  - node: 5" they are two plain blanks, "- " as punctuation, "node" as key, ":" as
// punctuation and " 5" as number.
std::vector<YamlSpan> yaml_line_spans(std::string_view line) {
    std::vector<YamlSpan> out;
    // For a line of blanks only, the search returns npos; the minimum turns that into the line's
    // length, so the whole line becomes indent and the rest is empty.
    const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
    push(out, line.substr(0, indent), YamlTone::Plain);
    std::string_view rest = line.substr(indent);
    if (rest.starts_with('#')) {
        push(out, rest, YamlTone::Comment);
        return out;
    }
    if (rest.starts_with("- ")) {
        push(out, rest.substr(0, 2), YamlTone::Punctuation);
        rest.remove_prefix(2);
    }
    // Splitting at the first colon followed by a blank keeps a colon inside a word, as in a URI,
    // from ending a key. In "a: b: c" the key is "a" and the value is " b: c".
    if (const std::size_t colon = rest.find(": "); colon != std::string_view::npos) {
        push(out, rest.substr(0, colon), YamlTone::Key);
        push(out, ":", YamlTone::Punctuation);
        const std::string_view value = rest.substr(colon + 1);
        // The value keeps its leading blank so that the spacing is painted, but its tone is chosen
        // from what follows. The match on ": " guarantees that there is a character to skip.
        push(out, value, value_tone(value.substr(1)));
    } else if (rest.ends_with(':')) {
        push(out, rest.substr(0, rest.size() - 1), YamlTone::Key);
        push(out, ":", YamlTone::Punctuation);
    } else {
        push(out, rest, YamlTone::Plain);
    }
    return out;
}

tessel_ui::TextJob file_text_job(std::string_view text, const tessel_ui::theme::Colours& colours) {
    tessel_ui::TextJob job;
    const std::vector<std::string_view> lines = file_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const YamlSpan& span : yaml_line_spans(lines[i]))
            job.append(span.text, 0,
                       tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(text_size), tone_colour(span.tone, colours)));
        // Newlines go between lines and not after the last, so the layout gets no extra empty row
        // at the bottom.
        if (i + 1 < lines.size())
            job.append("\n", 0, tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(text_size), colours.text));
    }
    return job;
}

// A path ending in a slash has an empty filename, and "." or ".." would tell the reader nothing,
// so these cases show the path in full.
std::string file_title(std::string_view path) {
    const std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.empty() || name == "." || name == "..") return std::string(path);
    return name.string();
}

void file_section(tessel_ui::Ui& ui, std::string_view path, std::string_view text) {
    tessel_ui::widgets::section_header(ui, file_title(path), "the file on disk", false);
    // The text is laid out even when it is scrolled out of view, because its height sets the size
    // of the frame; only the painting is skipped.
    const auto galley = ui.fonts().layout(file_text_job(text, ui.colours()));
    const tessel_ui::Response frame =
        ui.allocate({ui.available_width(), galley->size.y + 2 * margin_y}, tessel_ui::Sense::Hover, "watch-file-text");
    if (ui.is_rect_visible(frame.rect))
        ui.painter().galley({frame.rect.min.x + margin_x, frame.rect.min.y + margin_y}, *galley, ui.colours().text);
}
namespace {

using tessel_ui::FontId;

constexpr float inset = 12;
constexpr float gap = 14;
constexpr float label_share = 0.30f;
constexpr float identifier_room = 40;  // the identifier is only drawn with more room than this
const FontId label_font = FontId::proportional(13);
const FontId end_font = FontId::monospace(12.5f);
const FontId identifier_font = FontId::monospace(12);

// The map borrows its row pointers from the subscription, so it must not outlive it. When several
// items watch the same node, emplace keeps the first.
std::map<opc_core::NodeId, const items::ItemRow*> items_by_node(const items::SubscriptionRow* sub) {
    std::map<opc_core::NodeId, const items::ItemRow*> out;
    if (!sub) return out;
    for (const items::SnapshotItem& item : sub->items) out.emplace(item->node, item.row.get());
    return out;
}

// Tells apart three reasons for having no value: no server gives nothing, a server that cannot
// place the item gives the warning, and a resolved item without a live row gives nothing again,
// since it is merely not subscribed.
std::optional<items::ValueCell> end_of(const ::opc_ui::watch_list::ItemResolution* resolved,
                                const std::map<opc_core::NodeId, const items::ItemRow*>& live_items,
                                const tessel_ui::theme::Colours& palette) {
    if (!resolved) return std::nullopt;  // no server: nothing is resolved
    if (!*resolved) return items::ValueCell{"not resolved", palette.warn};
    const auto found = live_items.find(**resolved);
    if (found == live_items.end()) return std::nullopt;
    items::ValueCell cell = items::value_cell(*found->second, palette);
    if (!found->second->units.empty()) cell.text += " " + found->second->units;
    return cell;
}

// Places the label first, then the end text against the right edge, and gives the identifier what
// is left between them. In a row 600 wide starting at 0, a label of 100 puts the identifier at 12
// + 100 + 14 = 126; an end text of 80 starts at 508, so the middle ends at 494 and leaves 368.
void draw_line(tessel_ui::Ui& ui, const ItemLine& line) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect row = list_row(ui);
    const float x = row.min.x + inset;
    const float right = row.max.x - inset;
    const auto label = tessel_ui::widgets::one_line(ui.fonts(), line.label, label_font, c.text, row.width() * label_share);
    paint_in_row(ui, *label, x, row);
    float middle_end = right;
    if (line.end) {
        const auto end = laid_out(ui, line.end->text, end_font, line.end->colour);
        paint_in_row(ui, *end, right - end->size.x, row);
        middle_end = right - end->size.x - gap;
    }
    const float identifier_x = x + label->size.x + gap;
    // The identifier is the first thing to go in a narrow row; the label and the value are painted
    // before this test.
    if (line.identifier.empty() || middle_end - identifier_x <= identifier_room) return;
    const auto identifier = tessel_ui::widgets::one_line(ui.fonts(), line.identifier, identifier_font, c.text_muted,
                                                         middle_end - identifier_x);
    paint_in_row(ui, *identifier, identifier_x, row);
}

}  // namespace

std::vector<ItemLine> item_lines(const opc_core::watchlist::WatchList& list, const ItemsContext& context,
                                 const tessel_ui::theme::Colours& palette) {
    // Stays empty without a server. The index check in the loop then passes a null resolution,
    // which end_of takes as no server.
    std::vector<::opc_ui::watch_list::ItemResolution> resolved;
    if (context.server) {
        const auto& namespaces = context.server->namespaces;
        // With the server known but its namespace array not read, the items are resolved against
        // an empty array instead of being treated as having no server.
        resolved = namespaces ? ::opc_ui::watch_list::resolve_items(list, *namespaces)
                              : ::opc_ui::watch_list::resolve_items(list, {});
    }
    const auto live_items = items_by_node(context.linked);
    std::vector<ItemLine> out;
    const std::size_t shown = std::min(list.items.size(), shown_items_limit);
    for (std::size_t i = 0; i < shown; ++i) {
        const opc_core::watchlist::WatchItem& item = list.items[i];
        std::string identifier = ::opc_ui::watch_list::identifier_text(item.node);
        ItemLine line;
        line.label = item.label.value_or(identifier);
        // An item without a label shows its identifier as the label, so the middle column is left
        // empty to avoid printing it twice. The move is fine here because value_or has already
        // made a copy.
        if (line.label != identifier) line.identifier = std::move(identifier);
        line.end = end_of(i < resolved.size() ? &resolved[i] : nullptr, live_items, palette);
        out.push_back(std::move(line));
    }
    return out;
}

// Both pointers are needed for a live note, which matches item_lines: without a server nothing is
// resolved, so no value could be shown even with a linked subscription.
std::string items_note(const ItemsContext& context) {
    if (!context.linked || !context.server) return "not subscribed: Subscribe shows their values";
    return fmt::format("live from {} · {}", proto::subscription_title(*context.linked), context.server->name);
}

void items_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list, const ItemsContext& context) {
    if (list.items.empty()) return;
    const std::string note = items_note(context);
    tessel_ui::widgets::section_header(ui, fmt::format("Items · {}", list.items.size()), note, false);
    for (const ItemLine& line : item_lines(list, context, ui.colours())) draw_line(ui, line);
    // The header counts all the items while the rows stop at the limit, so this line accounts for
    // the difference: 250 items give 200 rows and "50 more in the file below".
    if (list.items.size() > shown_items_limit)
        tessel_ui::widgets::paint_text(ui, fmt::format("{} more in the file below", list.items.size() - shown_items_limit),
                     FontId::proportional(12), ui.colours().text_muted);
}
namespace {


// Indexes past this do not fit a NodeId's namespace field.
constexpr std::size_t namespace_index_end = 65536;
constexpr float resolve_inset = 12;
constexpr float uri_x = 130;
constexpr float status_gap = 16;
constexpr float glyph_x = 20;
constexpr float unresolved_label_x = 34;
constexpr float reason_gap = 14;
constexpr float reason_min_width = 60;
constexpr float reason_slack = 28;

// Counts only the items whose node is written with an alias; a node given in another form is not
// counted under a namespace, even if it belongs to it.
std::size_t alias_uses(const opc_core::watchlist::WatchList& list, const std::string& alias) {
    return static_cast<std::size_t>(std::ranges::count_if(list.items, [&](const opc_core::watchlist::WatchItem& item) {
        const auto* named = std::get_if<opc_core::watchlist::NodeRef::Alias>(&item.node.form);
        return named && named->alias == alias;
    }));
}

// An array that has not been read gives the same answer as a URI that is not in it. If a URI
// occurs twice, the lower index is used.
std::optional<std::size_t> index_in(const live::ConnSnapshot* server, const std::string& uri) {
    if (!server || !server->namespaces) return std::nullopt;
    const std::vector<std::string>& array = *server->namespaces;
    const auto found = std::find(array.begin(), array.end(), uri);
    const auto index = static_cast<std::size_t>(found - array.begin());
    if (found == array.end() || index >= namespace_index_end) return std::nullopt;
    return index;
}

void draw_namespace(tessel_ui::Ui& ui, const NamespaceLine& line) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect row = list_row(ui);
    const float x = row.min.x;
    paint_in_row(ui, *laid_out(ui, line.alias, FontId::monospace(12), c.code_key), x + resolve_inset, row);
    const auto uri = tessel_ui::widgets::one_line(ui.fonts(), line.uri, FontId::monospace(12), c.text, row.width() / 2);
    paint_in_row(ui, *uri, x + uri_x, row);
    const auto status = laid_out(ui, namespace_status(line), FontId::proportional(12),
                                 line.index ? c.text_secondary : c.warn);
    // The status is aligned right but never starts closer than the gap to the URI. In a row 600
    // wide, a URI of 300 ends at 430, so a status of 150 starts at 446 and not at the
    // right-aligned 438.
    paint_in_row(ui, *status, std::max(x + uri_x + uri->size.x + status_gap, row.max.x - status->size.x - resolve_inset), row);
}

void draw_unresolved(tessel_ui::Ui& ui, const ::opc_ui::watch_list::UnresolvedRow& unresolved) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const tessel_ui::Rect row = list_row(ui);
    const float x = row.min.x;
    ui.painter().glyph({x + glyph_x, row.centre().y}, FontId{12, tessel_ui::FontFamily::Icons},
                       tessel_ui::icons::alert_triangle, c.warn);
    const auto label =
        tessel_ui::widgets::one_line(ui.fonts(), unresolved.label, FontId::proportional(13), c.text, row.width() * 0.4f);
    paint_in_row(ui, *label, x + unresolved_label_x, row);
    // The slack covers the gap before the reason and an equal margin after it. In a row 600 wide
    // with a label of 200, the reason gets 600 - 34 - 200 - 28 = 338, starting at 248 and ending
    // at 586. The minimum keeps the width positive in very narrow rows.
    const float reason_width =
        std::max(reason_min_width, row.width() - unresolved_label_x - label->size.x - reason_slack);
    const auto reason =
        tessel_ui::widgets::one_line(ui.fonts(), unresolved.reason, FontId::proportional(12), c.text_secondary, reason_width);
    paint_in_row(ui, *reason, x + unresolved_label_x + label->size.x + reason_gap, row);
}

}  // namespace

std::vector<NamespaceLine> namespace_lines(const opc_core::watchlist::WatchList& list,
                                           const live::ConnSnapshot* server) {
    std::vector<NamespaceLine> out;
    for (const opc_core::watchlist::Namespace& ns : list.namespaces)
        out.push_back({ns.alias, ns.uri, index_in(server, ns.uri), alias_uses(list, ns.alias)});
    return out;
}

std::string namespace_status(const NamespaceLine& line) {
    if (line.index) return fmt::format("ns={} today · {} items", *line.index, line.items);
    return fmt::format("not in the NamespaceArray · {} items", line.items);
}

// The name in the header comes from the summary and the indexes from the server snapshot, so the
// caller must pass a pair that describes the same connection.
void resolve_section(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                     const ::opc_ui::watch_list::Resolution& summary, const live::ConnSnapshot* server) {
    const std::string note = fmt::format("on {}", summary.connection_name);
    tessel_ui::widgets::section_header(ui, "Resolve", note, false);
    for (const NamespaceLine& line : namespace_lines(list, server)) draw_namespace(ui, line);
}

void unresolved_section(tessel_ui::Ui& ui, const ::opc_ui::watch_list::Resolution& summary) {
    if (summary.unresolved.empty()) return;
    tessel_ui::widgets::section_header(ui, "Not resolved", "these items were not subscribed", false);
    for (const auto& row : summary.unresolved) draw_unresolved(ui, row);
}

}  // namespace opc_ui::watch_list
