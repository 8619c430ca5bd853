// The last part of a watch-list page: the file as it lies on disk, one monospace line per line of
// its text, coloured the way an editor colours YAML (keys, strings, numbers, punctuation and
// comments), under a header naming the file.
#pragma once

#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::watch_list {

enum class YamlTone : std::uint8_t { Plain, Comment, Punctuation, Key, String, Number };

struct YamlSpan {
    std::string_view text;
    YamlTone tone = YamlTone::Plain;
    friend bool operator==(const YamlSpan&, const YamlSpan&) = default;
};

// The lines of a text: each ends at "\n", and a "\r" before it is dropped.
std::vector<std::string_view> file_lines(std::string_view text);

// One line cut into coloured pieces: the leading blanks, then a comment, or a list dash, a key, its
// colon and its value (a number when it starts with a digit, punctuation when it starts with "{",
// else a string), or a key alone ending in ":".
std::vector<YamlSpan> yaml_line_spans(std::string_view line);

// The whole text as one monospace 12 px job, its pieces in the palette's code colours.
tessel_ui::TextJob file_text_job(std::string_view text, const tessel_ui::theme::Colours& colours);

// The header's title: the path's last part when that is a normal name, else the path itself.
std::string file_title(std::string_view path);

// The header (the file's name, "the file on disk") and the coloured text in a frame with margins
// of 12 at the sides and 8 above and below, not wrapped.
void file_section(tessel_ui::Ui& ui, std::string_view path, std::string_view text);

}  // namespace opc_ui::watch_list
