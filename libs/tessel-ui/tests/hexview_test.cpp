// The hex view and its field list: texts, classes and the field lookup; then frames of the hit test,
// the shading of selection, group and hover, the underlines, and the hover shared by linked views.
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/hexview.hpp>
#include <tessel_ui_testing/harness.hpp>

#include "widget_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::widgets::hexview;
using tessel_ui::testing::Harness;
using Index = std::optional<std::size_t>;

HexField field(std::string_view name, std::optional<ByteRange> range, unsigned depth, std::uint8_t cls,
               bool group = false, bool length = false) {
    HexField f;
    f.name = name;
    f.range = range;
    f.depth = depth;
    f.colour_class = cls;
    f.group = group;
    f.length = length;
    f.value = "v";
    return f;
}

// A PUBLISH-like frame of 17 bytes: fields cover bytes 0..13, bytes 13..17 belong to none.
const std::vector<std::uint8_t> frame_bytes = {0x32, 0x0A, 0x00, 0x03, 0x61, 0x2F, 0x62, 0x00, 0x01,
                                               0x68, 0x69, 0xC4, 0x0B, 0xEE, 0xEE, 0xEE, 0xEE};

HexFieldList frame_fields() {
    return HexFieldList({
        field("Fixed Header", ByteRange{0, 2}, 0, 0, true),         // 0
        field("Packet Type", ByteRange{0, 1}, 1, 1),                // 1
        field("Remaining Length", ByteRange{1, 2}, 1, 1, false, true),  // 2
        field("Variable Header", ByteRange{2, 9}, 0, 0, true),      // 3
        field("Topic", ByteRange{2, 7}, 1, 5, true),                // 4
        field("Length", ByteRange{2, 4}, 2, 5, false, true),        // 5
        field("Name", ByteRange{4, 7}, 2, 5),                       // 6
        field("Packet Identifier", ByteRange{7, 9}, 1, 3),          // 7
        field("Payload", ByteRange{9, 11}, 0, 0),                   // 8
        field("CRC", ByteRange{11, 13}, 0, 7),                      // 9
        field("QoS", std::nullopt, 0, 0),                           // 10
    });
}

TEST(HexViewData, ClassesAndFieldLookup) {
    HexFieldList fields = frame_fields();
    fields.fields.push_back(field("Beyond", ByteRange{15, 40}, 0, 4));  // clamped to the data
    fields.fields.push_back(field("Empty", ByteRange{6, 3}, 3, 6));     // inverted: writes nothing
    const std::vector<std::uint8_t> want = {1, 1, 5, 5, 5, 5, 5, 3, 3, 0, 0, 7, 7, 0, 0, 4, 4};
    EXPECT_EQ(colour_classes(17, fields), want);
    EXPECT_EQ(colour_classes(0, fields), std::vector<std::uint8_t>{});

    // The deepest field wins, the last among equals; derived fields never match.
    const HexFieldList base = frame_fields();
    const std::vector<std::pair<std::size_t, Index>> cases = {
        {0, 1}, {1, 2}, {2, 5}, {3, 5}, {4, 6}, {7, 7}, {9, 8}, {12, 9}, {13, std::nullopt}, {400, std::nullopt}};
    for (const auto& [offset, index] : cases) EXPECT_EQ(field_at(base, offset), index) << offset;
    HexFieldList equal({field("a", ByteRange{0, 4}, 1, 0), field("b", ByteRange{2, 6}, 1, 0)});
    EXPECT_EQ(field_at(equal, 3), Index(1));
    EXPECT_EQ(field_at(HexFieldList{}, 0), std::nullopt);
}

TEST(HexViewData, BytesColumnTexts) {
    std::vector<std::uint8_t> bytes(16);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(0xA0 + i);
    struct Case {
        HexField f;
        bool table;
        std::string_view want;
    };
    const std::vector<Case> cases = {
        {field("derived", std::nullopt, 0, 0), false, "derived"},
        {field("derived", std::nullopt, 0, 0), true, "derived"},
        {field("group", ByteRange{0, 4}, 0, 0, true), false, ""},
        {field("group", ByteRange{0, 4}, 0, 0, true), true, ""},
        {field("twelve", ByteRange{2, 14}, 0, 1), false, "A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD"},
        {field("twelve", ByteRange{2, 14}, 0, 1), true, "A2 A3 A4 A5 A6 A7 A8 A9 AA AB \xE2\x80\xA6"},
        {field("ten", ByteRange{0, 10}, 0, 1), true, "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9"},
        {field("past the data", ByteRange{14, 30}, 0, 1), false, "AE AF"},
        {field("past the data", ByteRange{14, 30}, 0, 1), true, "AE AF \xE2\x80\xA6"},
        {field("inverted", ByteRange{9, 3}, 0, 1), true, ""},
    };
    for (const Case& t : cases) EXPECT_EQ(bytes_column_text(bytes, t.f, t.table), t.want) << t.f.name << " " << t.table;
}

TEST(HexViewData, GetPastTheEndStops) {
    const HexFieldList fields = frame_fields();
    EXPECT_DEATH((void)fields.get(fields.len()), "field 11 of a list of 11");
}

class HexViewFrames : public ::testing::Test {
protected:
    Harness h;
    HexFieldList fields = frame_fields();
    const theme::Colours& c = h.ctx().colours();
    float cw = h.ctx().fonts().layout(TextJob::simple("0", FontId::monospace(12), c.text))->size.x;

    // The x of byte column `j` plus `glyphs` glyph widths in a row starting at 0.
    float x_at(float j, float glyphs = 0) const { return 12 + (3 * j + glyphs) * cw; }

    // Vertices in `colour` within the hex view's first row band.
    std::optional<Rect> painted_in_row(Colour colour, float top = 0) const {
        return widget_test::bounds(widget_test::vertices_in(h, colour, Rect({0, top}, {1280, top + 20})));
    }
};

TEST_F(HexViewFrames, NormalFormRowsHitTestAndClick) {
    HexView view;
    view.id = Id::global("hex-normal");
    view.bytes = frame_bytes;
    view.fields = &fields;
    view.max_height = 400;
    HexViewOutput out;
    float used = 0;
    const auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        const float top = ui.cursor().y;
        out = show(ui, view);
        used = ui.cursor().y - top;
    };
    h.frame(body);
    EXPECT_EQ(used, 48);  // two rows: sixteen bytes, then one
    view.max_height = 30;
    h.frame(body);
    EXPECT_EQ(used, 30);
    view.max_height = std::nanf("");
    h.frame(body);
    EXPECT_EQ(used, 48);

    // Byte j owns [3j - 0.5, 3j + 2.5) glyph widths from the text start (ImGui floors the pointer).
    struct Case {
        ImVec2 at;
        Index byte;
    };
    const std::vector<Case> cases = {
        {{std::ceil(x_at(0, -0.5f)), 10}, 0},
        {{std::ceil(x_at(0, -0.5f)) - 1, 10}, std::nullopt},
        {{std::ceil(x_at(4, 2.5f)) - 1, 10}, 4},
        {{std::ceil(x_at(5, -0.5f)), 10}, 5},
        {{x_at(15, 1), 10}, 15},
        {{x_at(16, 1), 10}, std::nullopt},  // past the sixteenth byte
        {{x_at(0, 1), 30}, 16},             // second row
        {{x_at(1, 1), 30}, std::nullopt},   // past the last byte of a short row
    };
    for (const Case& t : cases) {
        h.move_mouse(t.at);
        h.frame(body);
        h.frame(body);
        EXPECT_EQ(out.hovered_byte, t.byte) << t.at.x << "," << t.at.y;
        EXPECT_EQ(out.hovered_field, t.byte ? field_at(fields, *t.byte) : std::nullopt) << t.at.x;
    }
    h.click({x_at(4, 1), 10}, body);
    // The release frame carries the click.
    EXPECT_EQ(out.clicked_byte, Index(4));
    EXPECT_EQ(out.clicked_field, Index(6));
    h.frame(body);
    EXPECT_EQ(out.clicked_byte, std::nullopt);

    // Without fields the rows only sense hover: bytes, no fields, no clicks.
    view.fields = nullptr;
    h.click({x_at(4, 1), 10}, body);
    EXPECT_EQ(out.hovered_byte, Index(4));
    EXPECT_EQ(out.hovered_field, std::nullopt);
    EXPECT_EQ(out.clicked_byte, std::nullopt);
}

TEST_F(HexViewFrames, CompactFormWrapsToTheWidthAndHitTests) {
    const ImVec2 glyph = h.ctx().fonts().layout(TextJob::simple("0", FontId::monospace(12.5f), c.text))->size;
    const float w = glyph.x, lh = glyph.y;
    const std::size_t per_row = 5;
    const float width = 24 + 3 * w * float(per_row) + 1;  // room for five bytes a row
    HexView view;
    view.id = Id::global("hex-compact");
    view.bytes = frame_bytes;
    view.fields = &fields;
    view.compact = true;
    HexViewOutput out;
    float used = 0;
    const auto body = [&](Ui& ui) {
        ui.child(Rect({0, 0}, {width, 400}), [&](Ui& inner) {
            inner.set_spacing({0, 0});
            const float top = inner.cursor().y;
            out = show(inner, view);
            used = inner.cursor().y - top;
        });
    };
    h.frame(body);
    EXPECT_NEAR(used, 4 * lh + 8, 0.01);  // 17 bytes in rows of five

    const auto at = [&](std::size_t row, float col) { return ImVec2{12 + 3 * col * w + w, 1 + (float(row) + 0.5f) * lh}; };
    const std::vector<std::pair<ImVec2, Index>> cases = {
        {at(0, 0), 0}, {at(1, 2), 7}, {at(3, 1), 16}, {at(3, 2), std::nullopt}, {{4, 1 + lh / 2}, std::nullopt}};
    for (const auto& [p, byte] : cases) {
        h.move_mouse(p);
        h.frame(body);
        EXPECT_EQ(out.hovered_byte, byte) << p.x << "," << p.y;
    }
    h.click(at(1, 4), body);
    EXPECT_EQ(out.clicked_byte, Index(9));
    EXPECT_EQ(out.clicked_field, Index(8));

    // No bytes: one empty row.
    view.bytes = {};
    h.frame(body);
    EXPECT_NEAR(used, lh + 8, 0.01);
}

TEST_F(HexViewFrames, SelectionGroupAndUnderlines) {
    HexView view;
    view.id = Id::global("hex-shades");
    view.bytes = frame_bytes;
    view.fields = &fields;
    view.selected_field = 5;  // "Length", bytes 2..4, depth 2 inside the group "Topic" (2..7)
    view.show_group = true;
    h.move_mouse({-100, -100});
    const auto body = [&](Ui& ui) { show(ui, view); };
    h.frame(body);
    h.frame(body);

    const Colour sel = c.accent.multiply(0.28f), group = c.accent.multiply(0.08f);
    const auto s = painted_in_row(sel);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->min.x, x_at(2), 0.5);
    EXPECT_NEAR(s->max.x, x_at(3, 2), 0.5);
    // The group's shade starts at the gap between the selection and the group's next byte (the
    // weaker of the two) and ends with the group's last byte.
    const auto g = painted_in_row(group);
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->min.x, x_at(3, 2), 0.5);
    EXPECT_NEAR(g->max.x, x_at(6, 2), 0.5);
    // Selected bytes draw in `text`.
    const auto text = painted_in_row(c.text);
    ASSERT_TRUE(text);
    EXPECT_GE(text->min.x, x_at(2) - 0.5f);
    EXPECT_LE(text->max.x, x_at(3, 2) + 0.5f);

    // Length fields: under their bytes and the gaps between them, not beyond; a length field of
    // one byte has no gap.
    const auto len2 = painted_in_row(c.code_number.multiply(0.7f));
    ASSERT_TRUE(len2);
    EXPECT_NEAR(len2->min.x, x_at(2), 1);
    EXPECT_NEAR(len2->max.x, x_at(3, 2), 1);
    const auto len1 = painted_in_row(c.code_function.multiply(0.7f));
    ASSERT_TRUE(len1);
    EXPECT_NEAR(len1->min.x, x_at(1), 1);
    EXPECT_NEAR(len1->max.x, x_at(1, 2), 1);
    // Class 7 bytes: under each byte in field_border, never across the gap between them.
    const auto minor = widget_test::vertices_in(h, c.field_border, Rect({0, 0}, {1280, 20}));
    ASSERT_FALSE(minor.empty());
    for (ImVec2 p : minor) {
        EXPECT_TRUE(p.x >= x_at(11) - 1 && p.x <= x_at(12, 2) + 1) << p.x;
        EXPECT_FALSE(p.x > x_at(11, 2) + 1 && p.x < x_at(12) - 1) << p.x;
    }

    // A selected field at depth 1 shades its group of depth 0; one at depth 0 shades no group.
    view.selected_field = 7;
    h.frame(body);
    const auto g7 = painted_in_row(group);
    ASSERT_TRUE(g7);
    EXPECT_NEAR(g7->min.x, x_at(2), 0.5);  // "Variable Header", up to the gap before the selection
    EXPECT_NEAR(g7->max.x, x_at(7), 0.5);
    view.selected_field = 8;
    h.frame(body);
    EXPECT_FALSE(painted_in_row(group));
    // An explicit selection finds its group through the field at its start.
    view.selected_field.reset();
    view.selection = ByteRange{4, 5};
    h.frame(body);
    const auto g4 = painted_in_row(group);
    ASSERT_TRUE(g4);
    EXPECT_NEAR(g4->min.x, x_at(2), 0.5);
    EXPECT_NEAR(g4->max.x, x_at(6, 2), 0.5);
}

TEST_F(HexViewFrames, ScrollsTheSelectionsRowNearTheTop) {
    std::vector<std::uint8_t> bytes(96, 0x5A);  // six rows
    HexView view;
    view.id = Id::global("hex-scroll");
    view.bytes = bytes;
    view.max_height = 48;
    view.selection = ByteRange{70, 72};  // row 4: scrolled to (4 - 1) rows of 20
    view.scroll_to_selection = true;
    HexViewOutput out;
    const auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        out = show(ui, view);
    };
    h.move_mouse({x_at(1, 1), 10});
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(out.hovered_byte, Index(3 * 16 + 1));
    // Cleared by the caller: the view stays where it is.
    view.scroll_to_selection = false;
    h.frame(body);
    EXPECT_EQ(out.hovered_byte, Index(3 * 16 + 1));
}

class LinkedFrames : public HexViewFrames {
protected:
    HexView view;
    FieldList list;
    HexViewOutput hex_out;
    FieldListOutput list_out;
    static constexpr float table_top = 48;  // under the two hex rows

    LinkedFrames() {
        view.id = Id::global("hex-linked");
        view.bytes = frame_bytes;
        view.fields = &fields;
        view.link = true;
        list.id = view.id;
        list.bytes = frame_bytes;
        list.fields = &fields;
        list.max_height = 400;
        list.link = true;
    }
    void frame() {
        h.frame([&](Ui& ui) {
            ui.set_spacing({0, 0});
            hex_out = show(ui, view);
            list_out = field_list(ui, list);
        });
    }
    LinkState link() const {
        const LinkState* s = const_cast<Harness&>(h).ctx().memory().get<LinkState>(link_id(view.id));
        return s ? *s : LinkState{};
    }
    bool repaint_asked() { return h.scheduler().sleep_budget(h.now()) == std::chrono::nanoseconds::zero(); }
    Rect table_row(std::size_t k) const { return Rect({0, table_top + 30 + 24 * float(k)}, {1280, table_top + 54 + 24 * float(k)}); }
};

TEST_F(LinkedFrames, HoveringARowShadesItsBytesAndHoveringAByteTintsItsRow) {
    const Colour hover = c.accent.multiply(0.14f);
    // The pointer on the table's row of "Name" (bytes 4..7).
    h.move_mouse(table_row(6).centre());
    frame();
    frame();
    EXPECT_EQ(list_out.hovered, Index(6));
    EXPECT_EQ(link().list_hovered, Index(6));
    frame();
    const auto shaded = painted_in_row(hover);
    ASSERT_TRUE(shaded);
    EXPECT_NEAR(shaded->min.x, x_at(4), 0.5);
    EXPECT_NEAR(shaded->max.x, x_at(6, 2), 0.5);

    // With "Length" (2..4) selected inside the hovered "Topic" (2..7): the selected bytes shade at
    // 0.28 in `text`, the rest of the field at 0.14 in its class colour.
    view.selected_field = 5;
    h.move_mouse(table_row(4).centre());
    frame();
    frame();
    frame();
    const auto strong = painted_in_row(c.accent.multiply(0.28f));
    const auto weak = painted_in_row(hover);
    ASSERT_TRUE(strong && weak);
    EXPECT_NEAR(strong->min.x, x_at(2), 0.5);
    EXPECT_NEAR(strong->max.x, x_at(3, 2), 0.5);
    EXPECT_NEAR(weak->min.x, x_at(3, 2), 0.5);  // from the gap, the weaker of its two sides
    EXPECT_NEAR(weak->max.x, x_at(6, 2), 0.5);
    const auto in_text = painted_in_row(c.text);
    ASSERT_TRUE(in_text);
    EXPECT_LE(in_text->max.x, x_at(3, 2) + 0.5f);
    const auto in_class = painted_in_row(c.code_number);
    ASSERT_TRUE(in_class);
    EXPECT_NEAR(in_class->min.x, x_at(4), 1.5);
    view.selected_field.reset();

    // The pointer on byte 0 ("Packet Type"): the hex half, and the row tinted in the same frame.
    h.move_mouse({x_at(0, 1), 10});
    frame();
    frame();
    EXPECT_EQ(hex_out.hovered_field, Index(1));
    EXPECT_EQ(link(), (LinkState{std::nullopt, 1}));
    const auto tint = widget_test::bounds(widget_test::vertices_in(h, c.faint, table_row(1).expand(0.5f)));
    EXPECT_TRUE(tint);
    EXPECT_FALSE(widget_test::bounds(widget_test::vertices_in(h, c.faint, table_row(3).expand(0.5f))));
    // The hex view shades its own hover a frame late, through the record.
    EXPECT_TRUE(painted_in_row(hover));

    // A byte of no field clears the hex half, written once.
    h.move_mouse({x_at(14, 1), 10});
    frame();
    EXPECT_EQ(hex_out.hovered_byte, Index(14));
    EXPECT_EQ(link(), LinkState{});
    EXPECT_TRUE(repaint_asked());
    frame();
    EXPECT_FALSE(repaint_asked());
    EXPECT_FALSE(painted_in_row(hover));
}

TEST_F(LinkedFrames, WithoutLinkNothingIsShared) {
    view.link = false;
    list.link = false;
    h.move_mouse(table_row(6).centre());
    frame();
    frame();
    frame();
    EXPECT_EQ(list_out.hovered, Index(6));
    EXPECT_FALSE(painted_in_row(c.accent.multiply(0.14f)));
    h.move_mouse({x_at(0, 1), 10});
    frame();
    frame();
    EXPECT_EQ(hex_out.hovered_field, Index(1));
    EXPECT_FALSE(widget_test::bounds(widget_test::vertices_in(h, c.faint, table_row(1).expand(0.5f))));
    EXPECT_FALSE(painted_in_row(c.accent.multiply(0.14f)));
    EXPECT_EQ(h.ctx().memory().get<LinkState>(link_id(view.id)), nullptr);
}

TEST_F(LinkedFrames, CompactListTintsAndReportsRows) {
    list.compact = true;
    list.selected = 2;
    h.move_mouse({x_at(4, 1), 10});  // byte 4: "Name"
    frame();
    frame();
    EXPECT_EQ(link().hex_hovered, Index(6));
    // One-line rows are 22 high: the faint tint lies on the seventh row only, under the hex view.
    const auto tint = widget_test::bounds(widget_test::vertices_in(h, c.faint, Rect({0, 48}, {1280, 800})));
    ASSERT_TRUE(tint);
    EXPECT_NEAR(tint->min.y, 48 + 6 * 22, 0.5);
    EXPECT_NEAR(tint->max.y, 48 + 7 * 22, 0.5);
    EXPECT_TRUE(widget_test::painted(h, c.selection_soft));
    // The bytes column (x 12 up to the name column): "derived" in text_muted on the row of the
    // field without a range, nothing on a group's row, the class colour on the others.
    const float bytes_right = 12 + 8 * cw;  // "61 2F 62", the widest bytes text
    const auto bytes_cell = [&](std::size_t row) { return Rect({11, 48 + 22 * float(row)}, {bytes_right + 1, 48 + 22 * float(row + 1)}); };
    EXPECT_FALSE(widget_test::vertices_in(h, c.text_muted, bytes_cell(10)).empty());
    for (Colour any : {c.text_muted, c.text_secondary, c.code_function}) EXPECT_TRUE(widget_test::vertices_in(h, any, bytes_cell(0)).empty());
    EXPECT_FALSE(widget_test::vertices_in(h, c.code_function, bytes_cell(1)).empty());
    EXPECT_TRUE(widget_test::vertices_in(h, c.text_muted, bytes_cell(1)).empty());

    // A click on the third row reports it.
    h.click({300, 48 + 3 * 22 + 11}, [&](Ui& ui) {
        ui.set_spacing({0, 0});
        hex_out = show(ui, view);
        list_out = field_list(ui, list);
    });
    EXPECT_EQ(list_out.clicked, Index(3));
    EXPECT_EQ(link(), (LinkState{3, std::nullopt}));
}

TEST_F(LinkedFrames, TableHeightFollowsTheRowsWithinMaxHeight) {
    float used = 0;
    const auto measure = [&] {
        h.frame([&](Ui& ui) {
            ui.set_spacing({0, 0});
            const float top = ui.cursor().y;
            list_out = field_list(ui, list);
            used = ui.cursor().y - top;
        });
    };
    measure();
    EXPECT_EQ(used, 11 * 24 + 30);  // every row and the header
    list.max_height = 120;
    measure();
    EXPECT_EQ(used, 120);
    // Few rows keep 78 points, and a smaller limit is taken as it stands even without fields.
    const HexFieldList none;
    list.fields = &none;
    list.max_height = 400;
    measure();
    EXPECT_EQ(used, 78);
    list.max_height = 50;
    measure();
    EXPECT_EQ(used, 50);
}

}  // namespace
