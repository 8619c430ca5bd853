// The hex view and its field list: the bytes of one frame, packet or chunk as upper-case hex pairs
// coloured by the kind of field they belong to, with the selected field, its enclosing group and
// the field under the pointer shaded; the same fields as rows (offset, name, value, bytes). Linked
// under one id, hovering a byte lights its field's row and hovering a row lights its bytes. The
// caller owns the bytes, the fields and the selection; the widgets keep only the shared hover.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets::hexview {

// Byte offsets start..end, end exclusive.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool contains(std::size_t offset) const { return offset >= start && offset < end; }
    bool empty() const { return end <= start; }
    // The range cut to 0..len (an inverted range comes out empty).
    ByteRange clamped(std::size_t len) const;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// One explained field of the bytes. Texts are borrowed: the record is cheap to copy.
struct HexField {
    std::optional<ByteRange> range;   // none: a derived field without bytes of its own
    std::string_view name;
    std::string_view prefix;          // before the name, muted
    std::string_view encoding;        // after the name, small and muted ("Two Byte Integer")
    std::string_view value;
    std::string_view note;            // compact list: after the value
    unsigned depth = 0;               // nesting level; indents the name by 12 points a level
    bool group = false;               // holds the deeper fields that follow it
    bool length = false;              // holds a length: its bytes are underlined
    std::optional<bool> check;        // compact list: check or cross after the value
    std::uint8_t value_tone = 0;      // 0..3, the value's colour
    std::uint8_t colour_class = 0;    // 0..7, the colour of the field's bytes (0: plain)
};

// The fields in document order (a group before its members), as the widgets read them.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    virtual std::size_t len() const = 0;
    // The field at `index`, which must be below len().
    virtual HexField get(std::size_t index) const = 0;
    bool is_empty() const { return len() == 0; }
};

// A growable list of fields.
struct HexFieldList final : FieldSource {
    std::vector<HexField> fields;

    HexFieldList() = default;
    explicit HexFieldList(std::vector<HexField> f) : fields(std::move(f)) {}
    std::size_t len() const override { return fields.size(); }
    HexField get(std::size_t index) const override;
};

struct HexView {
    Id id;                                       // keys the scroll area and the link record
    std::span<const std::uint8_t> bytes;
    std::optional<std::span<const std::uint8_t>> classes;  // per byte; past the end: class 0
    const FieldSource* fields = nullptr;
    std::optional<ByteRange> selection;
    std::optional<std::size_t> selected_field;   // only when `selection` is absent
    bool compact = false;                        // wraps to the width, no scroll area
    float max_height = std::numeric_limits<float>::infinity();  // normal form; NaN: no limit
    bool scroll_to_selection = false;            // normal form; the caller clears it
    bool show_group = false;
    bool link = false;                           // share the hover with a field list under `id`
};

struct HexViewOutput {
    std::optional<std::size_t> hovered_byte;
    std::optional<std::size_t> clicked_byte;
    std::optional<std::size_t> hovered_field;    // the deepest field holding the hovered byte
    std::optional<std::size_t> clicked_field;
};

struct FieldList {
    Id id;                                       // the hex view's, when linked
    std::span<const std::uint8_t> bytes;
    const FieldSource* fields = nullptr;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> scroll_to;        // table form
    std::optional<float> max_height;             // table form
    bool compact = false;                        // compact list instead of the table
    bool link = false;
};

struct FieldListOutput {
    std::optional<std::size_t> clicked;
    std::optional<std::size_t> hovered;
};

// The hover both sides share, in the context's memory under `id` + "hexview-link". Each side
// writes only its own half.
struct LinkState {
    std::optional<std::size_t> list_hovered;
    std::optional<std::size_t> hex_hovered;
    friend bool operator==(const LinkState&, const LinkState&) = default;
};

Id link_id(Id view);

// The theme colour of a colour class (classes past 7 draw as class 0).
Colour class_colour(const theme::Colours& colours, std::uint8_t colour_class);

// One class per byte: 0, then for every field in order that has a range and is no group, its
// class over its range cut to the data (later fields overwrite earlier ones).
std::vector<std::uint8_t> colour_classes(std::size_t len, const FieldSource& fields);

// The field list's bytes column: "derived" for a field without a range, nothing for a group, else
// the field's bytes (cut to the data) in hex; the table shows the first ten and then " …".
std::string bytes_column_text(std::span<const std::uint8_t> bytes, const HexField& field, bool table);

// The field whose range holds `offset` with the greatest depth (the last one among equals).
std::optional<std::size_t> field_at(const FieldSource& fields, std::size_t offset);

HexViewOutput show(Ui& ui, const HexView& view);
FieldListOutput field_list(Ui& ui, const FieldList& list);
// One entry of a colour legend: a label drawn in the colour of its class.
struct LegendEntry {
    std::string_view label;
    std::uint8_t colour_class = 0;
};

// The one-line legend of a protocol's byte colours: each label at 10.5 points in its class's
// colour, 10 points apart, never wrapped.
TextJob legend_job(const theme::Colours& colours, std::span<const LegendEntry> entries);
// Lays the legend out and adds it as one label.
void legend(Ui& ui, std::span<const LegendEntry> entries);
// The one-line legend of the MQTT packet colours.
void packet_legend(Ui& ui);

}  // namespace tessel_ui::widgets::hexview
