// The "File" segment of the tags page: the project as its file would hold it, read-only, with its
// YAML coloured: keys, the punctuation after them and before list items, comments, quoted strings
// and numbers. Flow mappings and sequences ("{", "[") stay plain; only block keys are coloured.
#pragma once

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/docview.hpp>

#include <string_view>
#include <vector>

namespace halvex::fusion {

// Takes the ui's whole available area and shows `text` (the project file's YAML, lines ended by
// "\n" or "\r\n") in it, scrolling both ways; only the lines in view are laid out.
void project_file_preview(tessel_ui::Ui& ui, std::string_view text);

// The coloured parts of one line (without its line end), in order, as byte ranges of `line`:
// leading white space plain; a rest starting with "#" a comment; otherwise an item's "- " as
// punctuation, then "key: value" (the key holding neither "{" nor a double quote; the value a
// quoted string, a number or plain) or "key:", else plain text.
void yaml_line_tokens(std::string_view line, std::vector<tessel_ui::widgets::docview::Token>& out);

}  // namespace halvex::fusion
