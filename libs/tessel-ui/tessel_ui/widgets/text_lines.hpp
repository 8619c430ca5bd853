// The lines of a text as the multi-line text field shows them, found once per text and patched
// around each edit: the field draws the lines in view from them, and finds the line of its caret,
// without reading a text of some megabytes through in every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets {

// The field shows a text up to its first NUL byte, broken at each line feed; a line feed that ends
// the text opens no line of its own, and an empty text is one empty line. The start of every 64th
// line is kept, and of the first line past each further 4 KiB of text: a line is found from the
// one kept before it, crossing a few short lines at most.
class TextLines {
public:
    TextLines() : TextLines(std::string_view()) {}
    explicit TextLines(std::string_view text);

    // Whether `text` is the one these lines were found in (same size and 64-bit fingerprint).
    bool made_of(std::string_view text) const;
    std::size_t count() const { return count_; }
    std::size_t size() const { return size_; }  // of the text they are the lines of
    // The shown part of `text`, the text they were made of, from the start of line `i` (below
    // `count()`) on: the line runs to the first line feed in it. Its end is not looked for, since
    // a line may be megabytes long.
    std::string_view from_line(std::string_view text, std::size_t i) const;

    // The line that byte `offset` of `text` lies on (a line feed belongs to the line it ends), and
    // where line `i` starts; both cross a few short lines at most.
    std::size_t line_of(std::string_view text, std::size_t offset) const;
    std::size_t start_of(std::string_view text, std::size_t i) const;
    // The line feeds in the shown text: the editor shows one line more than that, an empty one
    // after a closing line feed.
    std::size_t line_feeds() const { return line_feeds_; }

    // The same lines after `removed` gave way, at byte `at`, to `inserted` bytes of `text` (the
    // text as it is now): only the stretch between the kept starts around the edit is read again.
    // A fingerprint is not kept up with, so `made_of` is false afterwards.
    void patch(std::string_view text, std::size_t at, std::string_view removed, std::size_t inserted);
    // Takes the fingerprint of `text`, the text these lines were patched to: `made_of` knows it again.
    void adopt(std::string_view text);

    static constexpr std::size_t kept_every = 64;
    static constexpr std::size_t kept_bytes = 4096;

private:
    std::size_t size_ = 0;
    std::uint64_t fingerprint_ = 0;
    std::size_t shown_ = 0;             // the bytes before the first NUL
    void keep_starts(std::string_view shown, std::size_t from_kept, std::size_t until);
    void count_lines(std::string_view shown);

    std::size_t count_ = 1;
    std::size_t line_feeds_ = 0;
    bool fingerprinted_ = true;
    struct Kept {
        std::size_t line, start;
    };
    std::vector<Kept> kept_;            // ascending, line 0 first
};

}  // namespace tessel_ui::widgets
