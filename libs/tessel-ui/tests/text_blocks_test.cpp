// Paragraphs, notes, the empty state, section headers, separators and list rows.
#include "widget_support.hpp"

#include <tessel_ui/chrome/frame.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

namespace {

using namespace tessel_ui;
using tessel_ui::testing::Harness;
namespace theme = tessel_ui::theme;
using widget_test::bounds;
using widget_test::painted;
using widget_test::vertices;
using widget_test::vertices_in;

class Blocks : public widget_test::RestingHarness {
protected:
    static float width_of(std::string_view text, FontId font) {
        return fonts().layout(TextJob::simple(text, font, {}))->size.x;
    }
};

const char* const body_text =
    "Connect to an OPC UA server or an MQTT broker to browse it. Saved connections appear in the explorer.";

// The empty state in a region `width` x 600 at (0, 100).
void empty_state_in(Harness& h, float width, std::string_view title) {
    h.frame([&](Ui& ui) {
        ui.child(Rect::from_min_size({0, 100}, {width, 600}),
                 [&](Ui& region) { widgets::empty_state(region, icons::inbox, title, body_text); });
    });
}

TEST_F(Blocks, EmptyStateBodyWrapsBetween120And290) {
    empty_state_in(h(), 100, "Nothing here");
    const auto narrow = bounds(vertices(h(), c().text_secondary));
    ASSERT_TRUE(narrow);
    EXPECT_LE(narrow->width(), 120.5f);
    EXPECT_GT(narrow->width(), 100 - 32) << "wider than the area less 32: the minimum of 120 holds";
    empty_state_in(h(), 1200, "Nothing here");
    const auto wide = bounds(vertices(h(), c().text_secondary));
    ASSERT_TRUE(wide);
    EXPECT_LE(wide->width(), 290.5f);
    EXPECT_GT(wide->width(), 200);
    EXPECT_NEAR(wide->centre().x, 600, 1.0) << "lines centred";
}

TEST_F(Blocks, EmptyStateIsCentredAndCutsALongTitle) {
    empty_state_in(h(), 400, "Nothing on this connection matches the filter you typed just now");
    const auto title = bounds(vertices(h(), c().text));
    ASSERT_TRUE(title);
    EXPECT_LE(title->width(), 400 - 32 + 0.5f);
    EXPECT_NEAR(title->centre().x, 200, 1.0);
    const auto disc = bounds(vertices(h(), c().faint));
    ASSERT_TRUE(disc);
    EXPECT_NEAR(disc->width(), 40, 1.01);
    // The block (disc, title, body) is centred on the area's middle at y = 400.
    const auto body = bounds(vertices(h(), c().text_secondary));
    ASSERT_TRUE(body);
    const float title_height = fonts().metrics(theme::semibold(13)).row_height;
    const float body_rows = std::round((body->height()) / fonts().metrics(FontId::proportional(12)).row_height);
    const float content = 48 + title_height + 8 + body_rows * fonts().metrics(FontId::proportional(12)).row_height;
    EXPECT_NEAR(disc->min.y, std::round(400 - content / 2), 1.01);
}

TEST_F(Blocks, SectionHeadersWithAndWithoutTheirLine) {
    h().frame([](Ui& ui) {
        ui.set_spacing({0, 0});
        widgets::section_header(ui, "Tags", std::nullopt, false);
        widgets::section_header(ui, "Scheduler", "3 jobs", true);
    });
    EXPECT_FLOAT_EQ(h().rect("Tags").min.y, 6);
    EXPECT_FLOAT_EQ(h().rect("Tags").height(), 30);
    EXPECT_FLOAT_EQ(h().rect("Scheduler").min.y, 36) << "flush: no space before it";
    const auto lines = bounds(vertices(h(), c().divider));
    ASSERT_TRUE(lines);
    EXPECT_LT(lines->max.y, 10) << "only the first header has a line, on its top edge";
    const auto hint = bounds(vertices(h(), c().text_muted));
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->min.x, 12 + width_of("Scheduler", theme::semibold(11)) + 6, 1.0);
}

TEST_F(Blocks, ASeparatorInASizingPassTakesNoWidth) {
    float sizing_width = -1;
    auto body = [&](Ui& ui) {
        const Response anchor = ui.allocate({80, 24}, Sense::Click, "anchor");
        chrome::Frame frame = chrome::menu_frame(ui.colours());
        frame.stroke = {};  // only the separator draws in `border`
        popup::menu_below(ui, anchor, 4, frame, [&](Ui& m) {
            m.allocate({150, 10}, Sense::Hover, "content");
            const float before = m.min_rect().width();
            widgets::separator(m);
            if (m.sizing_pass()) sizing_width = m.min_rect().width() - before;
        });
    };
    h().click({40, 12}, body);
    EXPECT_FLOAT_EQ(sizing_width, 0);
    h().frame(body);
    const auto line = bounds(vertices(h(), c().border));
    ASSERT_TRUE(line);
    const Rect content = h().rect("content");
    EXPECT_NEAR(line->min.x, content.min.x - 4, 0.6) << "the line reaches 4 points past the area";
    EXPECT_NEAR(line->max.x, content.max.x + 4, 0.6);
    h().click({900, 700}, body);
}

struct ValueCase {
    const char* name;
    std::uint32_t depth;
    const char* value;
    std::optional<std::string_view> note;
    float text_left;
};

class ValueRow : public Blocks, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueRow, IndentsWrapsAndRightAlignsItsNote) {
    const ValueCase& k = GetParam();
    const float width = 400;
    h().frame([&](Ui& ui) {
        ui.child(Rect::from_min_size({0, 0}, {width, 400}), [&](Ui& region) {
            widgets::value_row(region, k.depth, "round_trip", k.value, c().code_number, k.note);
        });
    });
    const auto key = bounds(vertices(h(), c().code_key));
    ASSERT_TRUE(key);
    EXPECT_NEAR(key->min.x, k.text_left, 1.0);
    const auto value = bounds(vertices(h(), c().code_number));
    ASSERT_TRUE(value);
    const float note_width = k.note ? width_of(*k.note, FontId::proportional(10.5f)) : 0;
    const float wrap = std::max(width - k.text_left - 10 - (k.note ? note_width + 8 : 0), 40.0f);
    EXPECT_LE(value->max.x, k.text_left + wrap + 0.5f) << "never past the wrap width";
    if (k.note) {
        const auto note = bounds(vertices(h(), c().text_muted));
        ASSERT_TRUE(note);
        EXPECT_NEAR(note->max.x, width - 10, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ValueRow,
    ::testing::Values(ValueCase{"depth_0", 0, "12 ms", std::nullopt, 26}, ValueCase{"depth_2", 2, "12 ms", std::nullopt, 58},
                      ValueCase{"long_value_wraps",
                                1, "a long value of several words that cannot fit on one line of this row", "ms", 42},
                      ValueCase{"deep_row_keeps_40", 20, "a value at a depth that leaves no room", std::nullopt, 346}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Blocks, ValueRowsGrowWithTheirTextAndAreAtLeast24High) {
    float short_height = 0, long_height = 0;
    h().frame([&](Ui& ui) {
        ui.child(Rect::from_min_size({0, 0}, {300, 400}), [&](Ui& region) {
            short_height = widgets::value_row(region, 0, "char_time", "1.04 ms", c().text, std::nullopt).rect.height();
            long_height = widgets::value_row(region, 0, "interval", std::string(160, 'x'), c().text, std::nullopt)
                              .rect.height();
        });
    });
    EXPECT_FLOAT_EQ(short_height, 24);
    EXPECT_GT(long_height, 2 * fonts().metrics(FontId::monospace(12.5f)).row_height);
}

TEST_F(Blocks, ChoiceRowsAreAtLeast278WideAndOnlyTheCurrentHasADot) {
    auto body = [&](Ui& ui) {
        ui.child(Rect::from_min_size({0, 0}, {200, 400}), [&](Ui& region) {
            region.set_spacing({0, 0});
            widgets::choice_row(region, Colour::rgb(0x4fa25a), "MB", "Boiler house", "Modbus TCP", true);
            widgets::choice_row(region, Colour::rgb(0x3987e5), "UA", "Line 3", "OPC UA", false);
        });
    };
    h().frame(body);
    EXPECT_FLOAT_EQ(h().rect("Boiler house").width(), 278);
    EXPECT_FLOAT_EQ(h().rect("Line 3").height(), 28);
    const auto dots = bounds(vertices(h(), c().good));
    ASSERT_TRUE(dots);
    EXPECT_LT(dots->max.y, 28) << "the dot belongs to the first row only";
    EXPECT_NEAR(dots->centre().x, 278 - 11, 0.6);
    h().move_mouse(h().rect("Line 3").centre());
    h().frame(body);
    h().frame(body);
    EXPECT_TRUE(painted(h(), c().accent)) << "highlighted under the pointer";
    EXPECT_TRUE(h().item("Line 3")->has_focus) << "the pointer gave it the focus";
}

TEST_F(Blocks, StatusItemsPickTheToneGlyph) {
    h().frame([](Ui& ui) {
        widgets::status_item(ui, theme::Tone::Warn, "3 stale");
        widgets::status_item(ui, theme::Tone::Good, std::nullopt);
    });
    EXPECT_TRUE(painted(h(), c().warn));
    EXPECT_TRUE(painted(h(), c().good));
    EXPECT_TRUE(painted(h(), c().text)) << "the label";
}

TEST_F(Blocks, ParagraphsAndNotesUseTheirLineHeights) {
    float paragraph = 0, note = 0;
    h().frame([&](Ui& ui) {
        ui.child(Rect::from_min_size({0, 0}, {200, 600}), [&](Ui& region) {
            paragraph = widgets::paragraph(region, "What does it speak? You can switch later in the dialog.",
                                           FontId::proportional(13), c().text)
                            .rect.height();
            note = widgets::muted_note(region, "No certificates.").rect.height();
        });
    });
    EXPECT_NEAR(std::fmod(paragraph, 13 * 1.45f), 0, 0.01) << "whole lines of 1.45 x the size";
    EXPECT_GT(paragraph, 13 * 1.45f) << "wrapped";
    EXPECT_FLOAT_EQ(note, 17.4f + 20);
    const widgets::NoteLayout laid = widgets::note_layout(fonts(), false, "Read only", 300);
    EXPECT_FLOAT_EQ(laid.box_height, 15.95f + 17);
    EXPECT_EQ(laid.text->formats.at(0).colour, theme::LIGHT.text_muted);
}

TEST_F(Blocks, PaintedTextTakesItsWholeWidthAndNoClick) {
    const std::string text(200, 'w');
    const float width = width_of(text, FontId::monospace(12));
    Response first, clicked;
    const auto draw = [&](Response& out) {
        return [&](Ui& ui) {
            ui.child(Rect::from_min_size({0, 0}, {120, 100}),
                     [&](Ui& narrow) { out = widgets::paint_text(narrow, text, FontId::monospace(12), theme::DARK.text); });
        };
    };
    h().frame(draw(first));
    EXPECT_FLOAT_EQ(first.rect.width(), width) << "neither wrapped nor cut in a narrower region";
    h().move_mouse({20, first.rect.centre().y});
    h().frame(draw(first));
    EXPECT_TRUE(first.hovered);
    h().click({20, first.rect.centre().y}, draw(clicked));
    EXPECT_FALSE(clicked.clicked);
}

}  // namespace
