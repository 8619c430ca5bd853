// The demo's decoder page in frames of the headless harness, drawn through the plug-in's slot: the
// verdict strip (tone, fill, caption, wrapping) and the header fields below it.
#include "decoder_samples.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using demo_decoder_test::sample;
using halvex::ProtocolKind;
using halvex::demo::DemoProtocol;
using tessel_ui::Rect;
using tessel_ui::testing::Harness;
using tessel_ui::testing::painted_in;

// Two frames of the page (the first lays the fonts in), as the application's decoder page calls it.
void show(Harness& h, DemoProtocol& demo, std::string_view decoder, const std::vector<std::uint8_t>& bytes) {
    halvex_test::CtxFixture f;
    const auto body = [&](tessel_ui::Ui& ui) { demo.decode_view(f.ctx, bytes, decoder, ui); };
    h.frame(body);
    h.frame(body);
}

TEST(DemoDecoderView, ASuccessStripThenTheHeaderFields) {
    for (const bool dark : {true, false}) {
        const tessel_ui::theme::Colours& c = dark ? tessel_ui::theme::DARK : tessel_ui::theme::LIGHT;
        Harness h({.dark = dark});
        DemoProtocol demo(ProtocolKind::Modbus, 0);
        show(h, demo, "mb-rtu", sample("mb-rtu-exc"));
        // One row of 28 points within margins of 4: the strip is 36 points high.
        const Rect strip({0, 0}, {1280, 36});
        const Rect last_row({0, 34}, {1280, 37.5f});  // the line's vertices lie a point either side
        EXPECT_EQ(h.text_lines_in(strip), std::vector<std::string>{std::string(tessel_ui::icons::info) + "RTUframe·CRCok·5bytes·demodecoder:headerfieldsonly"});
        EXPECT_TRUE(painted_in(h, c.link, Rect({12, 4}, {26, 32}))) << "the glyph in the accent text colour";
        EXPECT_FALSE(painted_in(h, c.bad, strip));
        EXPECT_TRUE(painted_in(h, c.text, strip)) << "the verdict";
        EXPECT_TRUE(painted_in(h, c.text_secondary, strip)) << "the caption";
        EXPECT_FALSE(painted_in(h, tessel_ui::chrome::mix(c.bad, c.panel, 0.09f), strip)) << "no fill";
        EXPECT_TRUE(painted_in(h, c.border, last_row)) << "the line on the strip's last row";
        EXPECT_EQ(h.text_lines_in(Rect({0, 36}, {1280, 800})),
                  (std::vector<std::string>{"Header", "unit:30", "function:03ReadHoldingRegisters",
                                            "exception:02IllegalDataAddress", "CRC:F137"}));
        EXPECT_EQ(h.rect("Header").min.y, 36);
    }
}

TEST(DemoDecoderView, AFailureStripIsTintedInTheDangerTone) {
    for (const bool dark : {true, false}) {
        const tessel_ui::theme::Colours& c = dark ? tessel_ui::theme::DARK : tessel_ui::theme::LIGHT;
        Harness h({.dark = dark});
        DemoProtocol demo(ProtocolKind::OpcUa, 0);
        show(h, demo, "ua", sample("ua-broken"));
        const Rect strip({0, 0}, {1280, 36});
        const Rect last_row({0, 34}, {1280, 37.5f});  // the line's vertices lie a point either side
        EXPECT_EQ(h.text_lines_in(strip),
                  std::vector<std::string>{std::string(tessel_ui::icons::x_circle) + "truncated:70of133bytes·70bytes·demodecoder:headerfieldsonly"});
        EXPECT_TRUE(painted_in(h, c.bad, Rect({12, 4}, {26, 32}))) << "the glyph in the danger colour";
        EXPECT_TRUE(painted_in(h, tessel_ui::chrome::mix(c.bad, c.panel, 0.09f), strip));
        EXPECT_FALSE(painted_in(h, c.link, strip));
        EXPECT_TRUE(painted_in(h, c.border, last_row));
        const auto fields = h.text_lines_in(Rect({0, 36}, {1280, 800}));
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[1], "MessageType:MSG");
        EXPECT_EQ(fields[7], "RequestId:6120");
    }
}

TEST(DemoDecoderView, TheHeaderLineWrapsOnlyInAWidePane) {
    // An id long enough that the verdict cannot fit on one row of either pane.
    const std::string id(120, 'x');
    const struct {
        float width;
        bool wraps;
    } cases[] = {{479, false}, {480, true}, {900, true}};
    for (const auto& c : cases) {
        Harness h({.display = {c.width, 600}});
        DemoProtocol demo(ProtocolKind::Mqtt, 0);
        show(h, demo, id, {});
        const auto lines = h.text_lines_in(Rect({0, 0}, {c.width, 200}));
        ASSERT_FALSE(lines.empty()) << c.width;
        EXPECT_EQ(lines.size() > 2, c.wraps) << c.width << " points";
        EXPECT_EQ(h.rect("Header").min.y > 36, c.wraps) << c.width << " points: the strip grows with its text";
        EXPECT_EQ(lines[0].rfind(std::string(tessel_ui::icons::x_circle) + "unknownmode", 0), 0u) << c.width;
    }
}

}  // namespace
