// The decoder page's layout through harness frames: the field list beside the "Bytes" card on a
// wide page, resized by dragging the divider and kept at the new width; under the card on a
// narrower page; and a row of the list choosing the field the card explains.
#include <mqtt_ui/decoder/layout.hpp>
#include <mqtt_ui/decoder/page.hpp>
#include <mqtt_ui/proto/decoder_samples.hpp>

#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace decoder = mqtt_ui::decoder;
namespace inspector = tessel_ui::widgets::inspector;
using tessel_ui::Rect;
using tessel_ui::Ui;

std::vector<std::uint8_t> page_sample(std::string_view id) {
    for (const auto& s : mqtt_ui::proto::decoder_samples_list())
        if (s.id == id) return s.bytes;
    ADD_FAILURE() << "no sample " << id;
    return {};
}

TEST(DecoderLayout, TheListStandsBesideTheCardOnlyOnPagesWiderThan960) {
    for (const auto& [width, beside] : {std::pair{480.0f, false}, {959.5f, false}, {960.0f, false}, {960.5f, true}, {1280.0f, true}})
        EXPECT_EQ(decoder::list_beside(width), beside) << width;
}

TEST(DecoderLayout, UnderTheCardTheListTakesWhatItsRowsNeedUpTo45Percent) {
    struct Case {
        float height;
        std::size_t rows;
        float list;  // header 36, column titles 30, rows of 24
    };
    for (const Case k : {Case{400, 3, 138}, Case{400, 20, 180}, Case{401, 20, 180}, Case{50, 1, 23}, Case{0, 5, 0}, Case{-10, 5, 0}}) {
        const Rect area({100, 50}, {800, 50 + k.height});
        const decoder::Stacked s = decoder::stacked(area, k.rows);
        EXPECT_FLOAT_EQ(s.list.height(), k.list) << k.height << " " << k.rows;
        EXPECT_FLOAT_EQ(s.list.max.y, area.max.y);
        EXPECT_FLOAT_EQ(s.card.min.y, area.min.y);
        EXPECT_FLOAT_EQ(s.card.max.y, s.list.min.y) << "the two halves meet";
        EXPECT_FLOAT_EQ(s.card.width(), 700);
        EXPECT_FLOAT_EQ(s.list.width(), 700);
    }
}

class DecoderPage : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = page_sample("publish_v5_qos1_retain_user_prop");
        h.move_mouse({-100, -100});
    }
    // The page over the whole 1280-point harness, or in a column `width` wide.
    std::function<void(Ui&)> page(float width = 1280) {
        return [this, width](Ui& ui) {
            ui.child(Rect({0, 0}, {width, 800}), [&](Ui& area) { decoder::show(area, state, bytes, "mqtt5"); });
        };
    }
    tessel_ui::testing::Harness h;
    decoder::PageState state;
    std::vector<std::uint8_t> bytes;
};

TEST_F(DecoderPage, DraggingTheDividerResizesTheListAndTheWidthIsKept) {
    struct Case {
        float grab;   // from the divider: over the card's scrolling area (negative) or the list's
        float dx;
        float width;  // the shared inspector width keeps to 280..640
    };
    for (const Case k : {Case{-3, -100, 480}, Case{0, -900, 640}, Case{2, 300, 280}}) {
        h.ctx().memory().clear();
        h.frame(page());
        h.frame(page());
        ASSERT_TRUE(h.item("tessel-ui-inspector-handle")) << "a wide page has the drag handle";
        EXPECT_FLOAT_EQ(h.rect("Fields").min.x, 1280 - 380);
        EXPECT_LE(h.rect("Bytes").max.x, 1280 - 380) << "the card keeps to the left of the divider";
        const float x = 1280 - 380 + k.grab, y = h.rect("Fields").min.y + 200;
        h.move_mouse({x, y});
        h.frame(page());
        ASSERT_TRUE(h.item("tessel-ui-inspector-handle")->hovered) << k.grab;
        h.mouse_down();
        h.frame(page());
        h.move_mouse({x + k.dx / 2, y});
        h.frame(page());
        h.move_mouse({x + k.dx, y});
        h.frame(page());
        h.frame(page());
        EXPECT_FLOAT_EQ(h.rect("Fields").min.x, 1280 - k.width) << "the list follows the drag";
        h.mouse_up();
        h.frame(page());
        h.move_mouse({-100, -100});
        h.advance(1);
        h.frame(page());
        h.frame(page());
        EXPECT_EQ(inspector::stored_width(h.ctx()), k.width) << k.dx;
        EXPECT_FLOAT_EQ(h.rect("Fields").min.x, 1280 - k.width) << k.dx;
        EXPECT_FLOAT_EQ(h.rect("Bytes").max.x, 1280 - k.width) << "the card follows the divider";
    }
}

TEST_F(DecoderPage, ANarrowPageHasTheListUnderTheCardAndNoHandle) {
    h.frame(page(900));
    h.frame(page(900));
    EXPECT_FALSE(h.item("tessel-ui-inspector-handle"));
    // A section header keeps 6 points of space above its strip: the halves start that far above
    // their headers.
    const float card_top = h.rect("Bytes").min.y - 6, list_top = h.rect("Fields").min.y - 6;
    EXPECT_FLOAT_EQ(h.rect("Fields").min.x, 0);
    EXPECT_FLOAT_EQ(800 - list_top, std::round(0.45f * (800 - card_top))) << "a long list gets 45 % of the room";

    bytes = {0xC0, 0x00};  // a PINGREQ: a few rows only
    h.frame(page(900));
    h.frame(page(900));
    ASSERT_TRUE(state.breakdown);
    EXPECT_FLOAT_EQ(800 - (h.rect("Fields").min.y - 6), 36 + 30 + 24 * float(state.breakdown->fields.size())) << "a short one what it needs";
}

TEST_F(DecoderPage, ARowOfTheListChoosesTheFieldTheCardExplains) {
    for (const float width : {1280.0f, 900.0f}) {
        state = {};
        h.frame(page(width));
        h.frame(page(width));
        ASSERT_TRUE(state.breakdown);
        const auto& fields = state.breakdown->fields;
        ASSERT_GT(fields.size(), 3u);
        const Rect header = h.rect("Fields");
        // Under the section header and the column titles, the fourth row.
        h.click({header.min.x + 100, header.max.y + 30 + 3 * 24 + 12}, page(width));
        h.frame(page(width));
        ASSERT_EQ(state.selected, std::optional<std::size_t>(3)) << width;
        const auto details = h.item(fields[3].name);
        ASSERT_TRUE(details) << fields[3].name;
        if (width > 960) EXPECT_LE(details->rect.max.x, header.min.x) << "the details are in the card, left of the list";
        else EXPECT_LE(details->rect.max.y, header.min.y) << "the details are in the card, above the list";
        h.move_mouse({-100, -100});
        h.advance(1);
    }
}

}  // namespace
