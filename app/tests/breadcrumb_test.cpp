// The breadcrumb: which segments the active tab gets, and how the row shares its width.
#include "frame/bars/breadcrumb.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex_test;
using ::testing::NiceMock;
using ::testing::Return;
namespace icons = tessel_ui::icons;

// A segment's natural width is its text plus 32, so 40 gives 72. Each segment also brings one
// separator of width g, and gaps of 2 stand between neighbouring pieces: two segments make four
// pieces and so three gaps. When space runs short, the separators and gaps keep their size and the
// segments alone give way.
TEST(BreadcrumbWidths, SegmentsShrinkByOneFactorDownToNothing) {
    const std::vector<float> texts{40, 60};  // widths 72 and 92, sum 164
    const float g = 5;
    const float total = 164 + 2 * g + 3 * 2;  // 180
    struct Case {
        float available;
        std::vector<float> expected;
    };
    // With d = 30 the factor is 134 / 164, about 0.817, so 72 and 92 become about 58.8 and 75.2,
    // which add up to 134.
    const float d = 30, f = (164 - d) / 164;
    const Case cases[] = {
        {total + 50, {72, 92}},        // room to spare: natural widths
        {total, {72, 92}},             // exactly
        {total - d, {72 * f, 92 * f}},  // short by d
        {total - 164, {0, 0}},         // short by the whole sum
        {0, {0, 0}},                   // shorter still
    };
    for (const Case& c : cases) {
        const auto got = frame::breadcrumb_widths(texts, g, c.available);
        // The loop below indexes both elements, so a wrong count has to end the test first.
        ASSERT_EQ(got.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(got[i], c.expected[i], 0.001) << c.available << " " << i;
    }
    // One segment: total = w + g + 2.
    EXPECT_NEAR(frame::breadcrumb_widths(std::vector<float>{10}, 4, 42 + 4 + 2)[0], 42, 0.001);
    // Short by 21 out of a natural 42, so the factor is one half and 21 is left.
    EXPECT_NEAR(frame::breadcrumb_widths(std::vector<float>{10}, 4, 42 + 4 + 2 - 21)[0], 21, 0.001);
    EXPECT_TRUE(frame::breadcrumb_widths({}, 4, 10).empty());
}

// Gives each test a registry holding one mocked Modbus plug-in, whose only connection is "pump",
// and a helper that asks for the crumbs of a single open tab.
class BreadcrumbOf : public ::testing::Test {
protected:
    void SetUp() override {
        auto modbus = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Modbus,
                                                               std::vector<ConnectionSummary>{summary("pump")});
        // Taken before the move below empties the unique_ptr. The pointer only borrows the mock,
        // so it must not be used once the registry drops its entry.
        mb = modbus.get();
        std::vector<PluginEntry> entries;
        entries.push_back({std::move(modbus), false});
        registry = Registry::from_entries(std::move(entries));
    }
    std::vector<Crumb> of(std::optional<halvex::TabKey> key, std::string_view file = "plant-floor.hvx.yaml") {
        // Starts from an empty strip on each call, so a tab opened by an earlier call cannot be
        // the active one. Without a key no tab is open at all.
        tabs = {};
        if (key) tabs.open_tab(*key, true);
        return frame::breadcrumb(registry, tabs, file);
    }
    Registry registry;
    model::TabStrip tabs;
    NiceMock<MockProtocol>* mb = nullptr;
};

TEST_F(BreadcrumbOf, ThePluginsPathOrTheShellsOwnSegment) {
    EXPECT_TRUE(of(std::nullopt).empty());

    const std::vector<Crumb> decoder = of(halvex::TabKey::make("decoder"));
    ASSERT_EQ(decoder.size(), 1u);
    EXPECT_EQ(decoder[0].label, "Decoder");
    EXPECT_EQ(decoder[0].icon, icons::binary);
    EXPECT_FALSE(decoder[0].mono);

    const std::vector<Crumb> tags = of(halvex::TabKey::make("tags"));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].label, "plant-floor.hvx.yaml");
    EXPECT_EQ(tags[0].icon, icons::tag);
    EXPECT_TRUE(tags[0].mono) << "a file name ending in .yaml";
    // The mono flag follows the file name: a .json name sets it as .yaml does, while "Untitled",
    // with no extension, leaves it off.
    EXPECT_TRUE(of(halvex::TabKey::make("tags"), "export.json")[0].mono);
    EXPECT_FALSE(of(halvex::TabKey::make("tags"), "Untitled")[0].mono);

    const std::vector<Crumb> path{{"10.0.0.5:502", icons::server, true, true}, {"Holding registers", icons::table}};
    // WillOnce also demands exactly one call with this very key. The plug-in's path must then come
    // back unchanged, flags included.
    EXPECT_CALL(*mb, breadcrumbs(halvex::TabKey::with_target("device", "pump"))).WillOnce(Return(path));
    EXPECT_EQ(of(halvex::TabKey::with_target("device", "pump")), path);

    // A connection nobody lists any more: the shell's own segment.
    const std::vector<Crumb> gone = of(halvex::TabKey::with_target("device", "gone"));
    // The mock lists no "gone", so the one segment left is labelled with the key's kind.
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].label, "device");
}

TEST(BreadcrumbRow, SegmentsTakeTheirWidthsAfterTheirSeparators) {
    tessel_ui::testing::Harness h;
    const std::vector<Crumb> crumbs{{"10.0.0.5:502", icons::server, true, true}, {"Holding registers", icons::table}};
    auto draw = [&](float right) {
        h.frame([&](tessel_ui::Ui& ui) {
            ui.child(tessel_ui::Rect({100, 0}, {1000, 40}), [&](tessel_ui::Ui& area) {
                // The last argument is the row's right edge in window coordinates, not a width:
                // the area starts at x = 100, so 1000 leaves 900 points.
                area.horizontal([&](tessel_ui::Ui& row) { frame::breadcrumb_row(row, crumbs, right); });
            });
        });
    };
    draw(1000);
    auto& fonts = h.ctx().fonts();
    auto width = [&](std::string_view text, tessel_ui::FontId font) {
        return fonts.layout(tessel_ui::TextJob::simple(text, font, {}))->size.x;
    };
    // The first crumb is measured in the monospace font because its mono flag is set, the second
    // in the proportional one. The 32 is the same padding as in the width test.
    const float w0 = width("10.0.0.5:502", tessel_ui::FontId::monospace(12.5f)) + 32;
    const float w1 = width("Holding registers", tessel_ui::FontId::proportional(13)) + 32;
    const float g = width("/", tessel_ui::FontId::proportional(13));
    // A separator comes before the first crumb too, so that crumb starts one separator and one gap
    // after the area's left edge.
    EXPECT_NEAR(h.rect("crumb-0").min.x, 100 + g + 2, 0.01);
    EXPECT_NEAR(h.rect("crumb-0").width(), w0, 0.01);
    EXPECT_NEAR(h.rect("crumb-1").min.x, 100 + g + 2 + w0 + 2 + g + 2, 0.01);
    EXPECT_NEAR(h.rect("crumb-1").width(), w1, 0.01);
    EXPECT_FLOAT_EQ(h.rect("crumb-1").height(), 28);

    // Too narrow by 40 points: both shrink by one factor.
    const float total = w0 + w1 + 2 * g + 3 * 2;
    draw(100 + total - 40);
    // All 40 missing points come out of the segments, so the factor is taken over w0 + w1 and not
    // over the whole row.
    const float f = (w0 + w1 - 40) / (w0 + w1);
    EXPECT_NEAR(h.rect("crumb-0").width(), w0 * f, 0.01);
    EXPECT_NEAR(h.rect("crumb-1").width(), w1 * f, 0.01);
}

}  // namespace
