/*
 * Turns a file's text into a coloured block under a title. The text is cut into lines, each line
 * into toned spans, and the spans are joined again into one text job that is laid out and painted.
 * Lines and spans are views into the caller's text, which must outlive them; the colouring goes
 * line by line and carries no state from one to the next.
 */
#include <opc_ui/watch_list/file_section.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <filesystem>

namespace opc_ui::watch_list {
namespace {

constexpr float text_size = 12;
constexpr float margin_x = 12;
constexpr float margin_y = 8;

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

YamlTone value_tone(std::string_view value) {
    // An empty value has no first character to look at, so this test must come before the calls to
    // front().
    if (value.empty()) return YamlTone::String;
    if (value.front() >= '0' && value.front() <= '9') return YamlTone::Number;
    if (value.front() == '{') return YamlTone::Punctuation;
    return YamlTone::String;
}

void push(std::vector<YamlSpan>& out, std::string_view text, YamlTone tone) {
    if (!text.empty()) out.push_back({text, tone});
}

}  // namespace

std::vector<std::string_view> file_lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        // The text "a\n\nb" gives "a", an empty line and "b", while a final "\n" adds no empty
        // line after it. Without a "\n", end is npos and the rest of the text is the last line.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::vector<YamlSpan> yaml_line_spans(std::string_view line) {
    std::vector<YamlSpan> out;
    // A line of blanks only gives npos, which min turns into the line's length; the whole line is
    // then one plain span and the rest is empty.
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
    if (const std::size_t colon = rest.find(": "); colon != std::string_view::npos) {
        push(out, rest.substr(0, colon), YamlTone::Key);
        push(out, ":", YamlTone::Punctuation);
        const std::string_view value = rest.substr(colon + 1);
        // The value keeps its leading space so that the spans add up to the full line; only the
        // tone is judged without it.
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
        // Line breaks go between lines only, so the last line does not add an empty one to the
        // height.
        if (i + 1 < lines.size())
            job.append("\n", 0, tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(text_size), colours.text));
    }
    return job;
}

std::string file_title(std::string_view path) {
    const std::filesystem::path name = std::filesystem::path(path).filename();
    // A path such as "lists/" has an empty last part and keeps its full text as the title.
    if (name.empty() || name == "." || name == "..") return std::string(path);
    return name.string();
}

void file_section(tessel_ui::Ui& ui, std::string_view path, std::string_view text) {
    tessel_ui::widgets::section_header(ui, file_title(path), "the file on disk", false);
    // The layout comes before the visibility test because its height decides how much space the
    // section takes, even when scrolled out of view.
    const auto galley = ui.fonts().layout(file_text_job(text, ui.colours()));
    const tessel_ui::Response frame =
        ui.allocate({ui.available_width(), galley->size.y + 2 * margin_y}, tessel_ui::Sense::Hover, "watch-file-text");
    if (ui.is_rect_visible(frame.rect))
        ui.painter().galley({frame.rect.min.x + margin_x, frame.rect.min.y + margin_y}, *galley, ui.colours().text);
}

}  // namespace opc_ui::watch_list
