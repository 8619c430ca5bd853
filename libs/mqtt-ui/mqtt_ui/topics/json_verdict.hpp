// Whether a payload is a JSON document the publish form sends as JSON (an object or an array, as
// `views::parse_json` reads it), kept across edits of a payload of some megabytes: the reader
// notes where it stood after a comma every few kilobytes, and an edit is read again from the note
// before it until the reader stands after a comma the earlier reading noted past the edit, in the
// same nesting. From there on both readings see the same bytes, so the earlier verdict holds.
#pragma once

#include <mqtt_ui/topics/text_edit.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

class JsonVerdict {
public:
    // Reads `text` through.
    explicit JsonVerdict(std::string_view text);

    // Brings the verdict to `text`, which is the text of the last reading changed by `edit`.
    void update(std::string_view text, const TextEdit& edit);

    bool valid() const { return valid_; }

    // A note is taken at the first comma past each further this many bytes.
    static constexpr std::size_t note_every = 4096;

private:
    struct Note {
        std::size_t at = 0;  // just past the comma
        std::string open;    // the containers open there, outermost first: '{' or '['
    };

    // Reads from `from` (the start, or a note) on; with `earlier` (notes of the reading before the
    // edit, none of them before the edit's end), stops where it meets one of them.
    void read(std::string_view text, Note from, const std::vector<Note>& earlier, std::ptrdiff_t shift,
              std::size_t edit_end, bool earlier_valid, std::size_t earlier_seen);

    std::vector<Note> notes_;
    bool valid_ = false;
    // One past the last byte the verdict depends on (the size plus one when the end of the text
    // counts): an invalid text edited past it stays invalid.
    std::size_t seen_ = 0;
};

}  // namespace mqtt_ui::topics
