// The paragraph markup of the OPC UA dialogs: which runs become code, which emphasis, which stay
// plain, and what is left of the delimiters.
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::dialogs::ui::code_spans_job;

// The two colours must differ, because spans tells marked text from plain text by colour as well
// as by font. Code and emphasis share one colour and differ by font alone.
constexpr tessel_ui::Colour normal = tessel_ui::Colour::rgb(0x111111);
constexpr tessel_ui::Colour emphasis = tessel_ui::Colour::rgb(0x999999);

enum class Style { Plain, Code, Emphasis };

struct Span {
    std::string text;
    Style style;
    friend bool operator==(const Span&, const Span&) = default;
};

// Turns each section back into its text and a style. The offsets are half-open, from begin up to
// but not including end. A section that is neither code nor emphasis must match the plain format
// exactly; otherwise the expectation fails, though the span is still listed as Plain.
std::vector<Span> spans(const tessel_ui::TextJob& job) {
    std::vector<Span> out;
    for (const tessel_ui::TextSection& s : job.sections) {
        const tessel_ui::TextFormat& f = s.format;
        Style style = Style::Plain;
        // For the text size 12 that the test passes, code is expected in monospace at 12.5.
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
    // A single asterisk is plain text, and asterisks inside code stay literal. Code within bold
    // splits the emphasis into two runs around it. An unclosed backtick runs to the end, and an
    // empty pair of delimiters leaves no section at all.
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
    // Even a job without sections must carry the wrap width.
    EXPECT_EQ(code_spans_job("", 12, normal, emphasis, 300).wrap.max_width, 300);
}

}  // namespace
