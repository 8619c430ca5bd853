// The map page's comparison: the committed text of a map file asked from git, and the working copy
// against it (or against the file as loaded, when git has nothing) as signed lines.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_ui::map_editor {

// The text of `file_name` in the last commit of the repository that holds `folder`: git is run
// without a shell ("git -C folder show HEAD:./file"), with textconv drivers and fsmonitor hooks of
// the repository switched off, no terminal prompt and standard error discarded. None when git is
// missing, fails in any way, or does not finish within `limit` (it is then killed).
std::optional<std::string> git_show_head(const std::filesystem::path& folder, std::string_view file_name,
                                         std::chrono::milliseconds limit = std::chrono::seconds(5));

struct DiffLine {
    std::string text;
    char sign = '+';  // '-' an old value or a removed register, '+' a new one or an added register
    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

// The lines of `changes` (from `mb_core::Map::diff`) in their order; an empty side reads "—".
std::vector<DiffLine> diff_lines(const std::vector<mb_core::MapChange>& changes, mb_core::Notation notation);

// What the comparison is against: the committed text, the saved file, or nothing.
enum class DiffMode : std::uint8_t { Head = 0, Saved = 1, Nothing = 2 };

// The lines, or the sentence of a committed text that does not parse.
using DiffResult = std::variant<std::vector<DiffLine>, std::string>;

// `head_text`: none when git gave nothing. `file_version`: the map as loaded or last saved.
DiffMode diff_mode(const std::optional<std::string>& head_text, bool unsaved);
DiffResult compare(DiffMode mode, const std::optional<std::string>& head_text, const mb_core::Map* file_version,
                   const mb_core::Map& working, mb_core::Notation notation);

}  // namespace mb_ui::map_editor
