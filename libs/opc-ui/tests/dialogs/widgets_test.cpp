// The small widgets the OPC UA dialogs are made of: the paragraph markup (which runs become code,
// which emphasis, what is left of the delimiters), and in the headless harness the notice box, the
// field label line, the choice rows, the path field with its button.
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui::dialogs::ui::code_spans_job;

constexpr tessel_ui::Colour normal = tessel_ui::Colour::rgb(0x111111);
constexpr tessel_ui::Colour emphasis = tessel_ui::Colour::rgb(0x999999);

enum class Style { Plain, Code, Emphasis };

struct Span {
    std::string text;
    Style style;
    friend bool operator==(const Span&, const Span&) = default;
};

std::vector<Span> spans(const tessel_ui::TextJob& job) {
    std::vector<Span> out;
    for (const tessel_ui::TextSection& s : job.sections) {
        const tessel_ui::TextFormat& f = s.format;
        Style style = Style::Plain;
        if (f.font == tessel_ui::FontId::monospace(12.5f) && f.colour == emphasis) style = Style::Code;
        else if (f.font == tessel_ui::theme::medium(12) && f.colour == emphasis) style = Style::Emphasis;
        else EXPECT_TRUE(f.font == tessel_ui::FontId::proportional(12) && f.colour == normal);
        out.push_back({job.text.substr(s.begin, s.end - s.begin), style});
    }
    return out;
}

TEST(DialogWidgets, CodeAndEmphasisSpans) {
    struct Case {
        std::string text;
        std::vector<Span> expected;
    };
    const std::vector<Case> cases{
        {"The server at `opc.tcp://plc:4840` sent a certificate. **Compare the thumbprint** before you trust it.",
         {{"The server at ", Style::Plain},
          {"opc.tcp://plc:4840", Style::Code},
          {" sent a certificate. ", Style::Plain},
          {"Compare the thumbprint", Style::Emphasis},
          {" before you trust it.", Style::Plain}}},
        {"a * b", {{"a * b", Style::Plain}}},
        {"`x**y`", {{"x**y", Style::Code}}},
        {"**bold `code` more**", {{"bold ", Style::Emphasis}, {"code", Style::Code}, {" more", Style::Emphasis}}},
        {"open `to the end", {{"open ", Style::Plain}, {"to the end", Style::Code}}},
        {"``", {}},
        {"****", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(spans(code_spans_job(c.text, 12, normal, emphasis, 300)), c.expected) << c.text;
    EXPECT_EQ(code_spans_job("", 12, normal, emphasis, 300).wrap.max_width, 300);
}

using tessel_ui::testing::Harness;

TEST(DialogWidgets, NoticeFillScalesAllFourChannels) {
    struct Case {
        tessel_ui::Colour colour;
        float strength;
        tessel_ui::Colour fill;
    };
    const std::vector<Case> cases{
        {tessel_ui::Colour::rgb(0xff0000), 0.1f, {26, 0, 0, 26}},
        {tessel_ui::Colour::rgb(0xe5484d), 0.12f, {27, 9, 9, 31}},
        {tessel_ui::Colour::rgb(0x050505), 0.1f, {1, 1, 1, 26}},
        {tessel_ui::Colour{}, 0.1f, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(opc_ui::dialogs::ui::notice_fill(c.colour, c.strength), c.fill) << c.strength;
}

TEST(DialogWidgets, NoticeBoxIsFullWidthTintedAndWrapsItsMessage) {
    constexpr tessel_ui::Colour danger = tessel_ui::Colour::rgb(0xe5484d);
    constexpr std::string_view warning_glyph = "\xee\x81\xb7";  // U+E077
    struct Case {
        std::string text;
        float width;
        std::size_t lines;
    };
    const std::vector<Case> cases{
        {"The certificate has expired.", 600, 1},
        {"The server refused the session because the user token was rejected by its policy.", 220, 3},
    };
    for (const Case& c : cases) {
        Harness h;
        const auto body = [&](tessel_ui::Ui& ui) {
            ui.child(tessel_ui::Rect({40, 40}, {40 + c.width, 400}),
                     [&](tessel_ui::Ui& inner) { opc_ui::dialogs::ui::notice_box(inner, c.text, danger, warning_glyph, 0.1f); });
        };
        h.frame(body);
        h.frame(body);
        const tessel_ui::Rect box = h.rect("notice-box");
        EXPECT_FLOAT_EQ(box.width(), c.width) << c.text;
        EXPECT_NEAR(box.height(), 16 + 17.4f * float(c.lines), 0.01f) << c.text;
        EXPECT_EQ(h.text_lines_in(box).size(), c.lines) << c.text;
        EXPECT_TRUE(tessel_ui::testing::painted_in(h, opc_ui::dialogs::ui::notice_fill(danger, 0.1f), box)) << c.text;
        EXPECT_TRUE(tessel_ui::testing::painted_in(h, danger, box)) << "the message and glyph keep the colour itself";
    }
}

TEST(DialogWidgets, LineTextIsAsWideAsItsTextAndALineAndAHalfHigh) {
    struct Case {
        std::string text;
        float size;
    };
    const std::vector<Case> cases{{"Endpoint URL", 12}, {"Security policy", 13}, {"", 12}};
    for (const Case& c : cases) {
        Harness h;
        tessel_ui::Response line;
        const auto body = [&](tessel_ui::Ui& ui) {
            line = opc_ui::dialogs::ui::line_text(ui, c.text, tessel_ui::FontId::proportional(c.size), normal);
        };
        h.frame(body);
        h.frame(body);
        EXPECT_NEAR(line.rect.height(), 1.45f * c.size, 0.01f) << c.text;
        std::string painted = c.text;
        std::erase(painted, ' ');
        EXPECT_EQ(h.text_in(line.rect.expand(1)), painted);
        if (c.text.empty()) EXPECT_EQ(line.rect.width(), 0);
        else EXPECT_GT(line.rect.width(), 6 * float(c.text.size()) / 2);
        EXPECT_FALSE(line.clicked);
    }
}

TEST(DialogWidgets, ChoiceListReportsTheClickedRow) {
    const std::vector<std::string> choices{"None", "Basic256Sha256", "Aes128_Sha256_RsaOaep"};
    struct Case {
        std::string click;  // empty: no click
        std::optional<std::size_t> clicked;
    };
    const std::vector<Case> cases{{"", std::nullopt}, {"None", 0}, {"Aes128_Sha256_RsaOaep", 2}};
    for (const Case& c : cases) {
        Harness h;
        std::optional<std::size_t> clicked;
        const auto body = [&](tessel_ui::Ui& ui) {
            ui.set_spacing({0, 0});
            opc_ui::dialogs::ui::choice_list(ui, choices, 1, clicked);
        };
        h.frame(body);
        EXPECT_EQ(h.rect("Basic256Sha256").min.y, h.rect("None").max.y) << "rows follow each other directly";
        if (!c.click.empty()) h.click(h.rect(c.click).centre(), body);
        EXPECT_EQ(clicked, c.clicked) << c.click;
    }
}

TEST(DialogWidgets, ChoiceListWithoutChoicesDrawsNothingAndKeepsTheIndex) {
    Harness h;
    std::optional<std::size_t> clicked = 4;
    tessel_ui::Rect used;
    h.frame([&](tessel_ui::Ui& ui) {
        opc_ui::dialogs::ui::choice_list(ui, {}, 0, clicked);
        used = ui.min_rect();
    });
    EXPECT_EQ(clicked, 4u);
    EXPECT_EQ(used.height(), 0);
}

TEST(DialogWidgets, FieldButtonRowSplitsTheWidthWithAnEightPointGap) {
    struct Case {
        float width;
        float button;
        float field_right;
    };
    const std::vector<Case> cases{{400, 90, 302}, {120, 100, 12}, {60, 100, 0}};
    for (const Case& c : cases) {
        Harness h;
        opc_ui::dialogs::ui::FieldButtonRow row;
        h.frame([&](tessel_ui::Ui& ui) {
            ui.child(tessel_ui::Rect({0, 10}, {c.width, 300}),
                     [&](tessel_ui::Ui& inner) { row = opc_ui::dialogs::ui::field_button_row(inner, c.button); });
        });
        EXPECT_EQ(row.field, tessel_ui::Rect({0, 10}, {c.field_right, 42})) << c.width;
        EXPECT_EQ(row.button.max.x, c.width) << c.width;
        EXPECT_EQ(row.button.height(), 32) << c.width;
        EXPECT_EQ(row.button.width(), c.button) << c.width;
    }
}

struct PathScreen {
    Harness harness;
    std::string path;
    std::optional<std::string_view> error;
    opc_ui::dialogs::ui::PathFieldResult result;
    int browse_clicks = 0;
    const std::function<void(tessel_ui::Ui&)> body = [this](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect({20, 20}, {520, 400}), [&](tessel_ui::Ui& inner) {
            result = opc_ui::dialogs::ui::path_field(inner, path, "/home/me/plc.der", error);
            browse_clicks += result.browse ? 1 : 0;
        });
    };
    void draw() { harness.frame(body); }
};

TEST(DialogWidgets, PathFieldTakesTypingAndReportsBrowseOnce) {
    PathScreen s;
    s.draw();
    s.draw();
    const tessel_ui::Rect browse = s.harness.rect("Browse…");
    EXPECT_EQ(browse.max.x, 520) << "the button ends at the right edge";
    EXPECT_EQ(s.result.field.rect.max.x, browse.min.x - 8);
    EXPECT_EQ(s.result.field.rect.height(), 32);
    s.harness.frame([&](tessel_ui::Ui& ui) {
        const tessel_ui::widgets::ButtonSpec spec{.icon = tessel_ui::icons::folder_open, .label = "Browse…"};
        EXPECT_FLOAT_EQ(browse.width(), tessel_ui::widgets::button_width(ui, spec));
    });

    s.harness.click(s.result.field.rect.centre(), s.body);
    s.harness.type_text("/tmp/a.der");
    s.draw();
    EXPECT_EQ(s.path, "/tmp/a.der");
    EXPECT_EQ(s.browse_clicks, 0) << "typing into the field is no browse";

    s.harness.click(browse.centre(), s.body);
    s.draw();
    EXPECT_EQ(s.browse_clicks, 1);
}

TEST(DialogWidgets, PathFieldShowsItsErrorUnderTheRow) {
    struct Case {
        std::optional<std::string_view> error;
    };
    const std::vector<Case> cases{{std::nullopt}, {"The file `plc.der` cannot be read."}};
    for (const Case& c : cases) {
        PathScreen s;
        s.error = c.error;
        s.draw();
        s.draw();
        const tessel_ui::theme::Colours& colours = s.harness.ctx().colours();
        const std::optional<tessel_ui::Response> line = s.harness.item("dialog-hint");
        ASSERT_EQ(line.has_value(), c.error.has_value());
        EXPECT_EQ(tessel_ui::testing::painted_in(s.harness, colours.bad, s.result.field.rect), c.error.has_value())
            << "the field is marked only with an error";
        if (!line) continue;
        EXPECT_GE(line->rect.min.y, s.result.field.rect.max.y) << "below the row, after the ui's own spacing";
        EXPECT_EQ(line->rect.min.x, s.result.field.rect.min.x);
        EXPECT_EQ(line->rect.width(), 500) << "the full width, not the field's";
        const std::string text = s.harness.text_in(line->rect);
        EXPECT_NE(text.find("Thefile"), std::string::npos) << text;
        EXPECT_NE(text.find("plc.der"), std::string::npos) << text;
        EXPECT_EQ(text.find('`'), std::string::npos) << text;
        EXPECT_TRUE(tessel_ui::testing::painted_in(s.harness, colours.bad, line->rect));
    }
}

TEST(DialogWidgets, NodeListEditorTakesLinesInItsColourWithoutAFrame) {
    constexpr tessel_ui::Colour ink = tessel_ui::Colour::rgb(0x3d9a50);
    Harness h;
    std::string text;
    tessel_ui::Response field;
    bool changed = false;
    const auto body = [&](tessel_ui::Ui& ui) {
        ui.child(tessel_ui::Rect({30, 30}, {430, 400}), [&](tessel_ui::Ui& inner) {
            field = opc_ui::dialogs::ui::node_list_editor(inner, text, ink);
            changed = changed || field.changed;
        });
    };
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(field.rect.width(), 400) << "the available width";
    EXPECT_GE(field.rect.height(), 5 * 12.5f) << "five rows at least";
    EXPECT_EQ(h.text_in(field.rect), "ns=2;s=Storage.T301.Level") << "the hint while empty";
    const tessel_ui::theme::Colours& colours = h.ctx().colours();
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, colours.field_border, field.rect.expand(1))) << "no border of its own";
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, colours.field, field.rect)) << "no fill of its own";

    h.click(field.rect.centre(), body);
    h.type_text("ns=2;i=7");
    h.frame(body);
    h.press_key(tessel_ui::Key::Enter);
    h.frame(body);
    h.type_text("i=9");
    h.frame(body);
    h.frame(body);
    EXPECT_TRUE(changed);
    EXPECT_EQ(text, "ns=2;i=7\ni=9") << "Enter starts the next NodeId";
    EXPECT_TRUE(tessel_ui::testing::painted_in(h, ink, field.rect)) << "typed NodeIds in the given colour";
    EXPECT_FALSE(tessel_ui::testing::painted_in(h, colours.accent, field.rect.expand(4))) << "no focus ring of its own";
}

}  // namespace
