// The JSON tree of a large document: far below the fold it lays nothing out, at the top only the
// rows in the window; its kept heights follow the width.
#include <mqtt_ui/views/json_tree.hpp>

#include <mqtt_ui_testing/text_bytes.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mqtt_ui::views::JsonTree;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;

using mqtt_ui_test::text_bytes;

mqtt_ui::views::JsonValue document(std::size_t items) {
    std::string json = "[";
    for (std::size_t i = 0; i < items; ++i) json += fmt::format("{}{}", i ? "," : "", i);
    json += "]";
    return *mqtt_ui::views::parse_json(text_bytes(json));
}

std::size_t layouts_of(Harness& h, const std::function<void(Ui&)>& body) {
    h.frame(body);
    h.frame(body);
    return h.ctx().fonts().cached_layouts();
}

TEST(JsonTreeFrames, ATreeFarBelowTheFoldLaysNothingOut) {
    Harness h;
    const auto doc = document(20'000);
    const auto spacer = [](Ui& ui) { ui.add_space(50'000); };
    const std::size_t without = layouts_of(h, spacer);
    const std::size_t with = layouts_of(h, [&](Ui& ui) {
        spacer(ui);
        mqtt_ui::views::json_tree(ui, doc, 0);
    });
    // The rows are measured from one sample line; none of them is laid out.
    EXPECT_LE(with, without + 1);
}

TEST(JsonTreeFrames, AtTheTopOnlyTheRowsInTheWindowAreDrawn) {
    Harness h;
    JsonTree tree(document(20'000));
    const std::size_t layouts = layouts_of(h, [&](Ui& ui) {
        ui.set_spacing({0, 0});
        tree.show(ui, 0);
    });
    EXPECT_EQ(tree.heights().size(), 20'000u);
    EXPECT_EQ(tree.heights().total(), 20'000.0 * 24);
    EXPECT_GE(layouts, 800u / 24);
    EXPECT_LE(layouts, 800u / 24 + 3);
    // What a user reads at the top: the first items, keys and values.
    EXPECT_EQ(h.text_in(tessel_ui::Rect({0, 0}, {400, 22})), "0:0");
    EXPECT_EQ(h.text_in(tessel_ui::Rect({0, 24 * 20}, {400, 24 * 20 + 22})), "20:20");
}

TEST(JsonTreeFrames, KeptHeightsFollowTheWidth) {
    Harness h;
    const std::string long_text(120, 'x');
    JsonTree tree(*mqtt_ui::views::parse_json(text_bytes(fmt::format(R"({{"a":1,"note":"{}","b":2}})", long_text))));
    const auto at = [&](float width) {
        h.frame([&](Ui& ui) {
            ui.child(tessel_ui::Rect({0, 0}, {width, 800}), [&](Ui& pane) {
                pane.set_spacing({0, 0});
                tree.show(pane, 0);
            });
        });
        return tree.heights().height(1);
    };
    EXPECT_EQ(at(1280), 24);
    const double narrow = at(300);
    EXPECT_GT(narrow, 24);                        // the note wraps
    EXPECT_EQ(tree.heights().top(2), 24 + narrow);  // and the row after it moves down
    EXPECT_EQ(at(1280), 24);                      // wide again: one line
}

}  // namespace
