// A reader for the small subset of YAML 1.2 that the program's own files are written in (project
// files, watch lists): block mappings and block sequences indented with spaces, plain,
// single-quoted and double-quoted scalars on one line, flow mappings and flow sequences on one
// line, comments, a document start marker at the top and a byte order mark. Everything else (tab
// indentation, a second document, scalars continued on the next line, block scalars, anchors,
// aliases, tags, unknown escapes) is refused with a message naming the line.
//
// Nothing is typed: numbers and booleans stay text and only a plain `null` or `~` means null. The
// reader knows nothing of any one file format; it gives a tree of nodes that carry their line
// numbers, and each format turns the reader's two kinds of error into its own error type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::yaml {

// Nesting deeper than this (blocks, or flow collections within one value) is refused, so that a
// hostile file cannot exhaust the stack. Real files nest three or four levels.
inline constexpr int max_depth = 64;

// What the reader refuses, on a line counted from 1.
struct ReadError {
    enum class Kind : std::uint8_t {
        Syntax,       // the text is not the subset's syntax; `text` is the message
        Unsupported,  // a YAML feature outside the subset; `text` names it ("an anchor")
    };

    Kind kind = Kind::Syntax;
    std::size_t line = 0;
    std::string text;

    static ReadError syntax(std::size_t line, std::string message) { return {Kind::Syntax, line, std::move(message)}; }
    static ReadError unsupported(std::size_t line, std::string what) {
        return {Kind::Unsupported, line, std::move(what)};
    }
    friend bool operator==(const ReadError&, const ReadError&) = default;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

// One significant line: its content after the indentation, without comment and trailing white
// space (never empty), its number in the document (counting every line from 1) and the number of
// leading spaces.
struct YamlLine {
    std::string text;
    std::size_t number = 0;
    std::size_t indentation = 0;
};

struct YamlEntry;

// A value of the tree with the number of the line it starts on.
struct YamlNode {
    enum class Kind : std::uint8_t { Scalar, Mapping, Sequence, Null };

    Kind kind = Kind::Null;
    std::size_t line = 1;
    std::string text;                // Scalar: the text after quotes and escapes are resolved
    std::vector<YamlEntry> entries;  // Mapping: in file order, keys unique
    std::vector<YamlNode> items;     // Sequence: in file order

    static YamlNode null(std::size_t line);
    static YamlNode scalar(std::size_t line, std::string text);
    static YamlNode mapping(std::size_t line, std::vector<YamlEntry> entries);
    static YamlNode sequence(std::size_t line, std::vector<YamlNode> items);

    bool is_scalar() const { return kind == Kind::Scalar; }
    bool is_mapping() const { return kind == Kind::Mapping; }
    bool is_sequence() const { return kind == Kind::Sequence; }
    bool is_null() const { return kind == Kind::Null; }

    // The entry of `key` in a mapping, or nullptr (also for a node that is no mapping).
    const YamlEntry* find(std::string_view key) const;

    bool operator==(const YamlNode& other) const;
};

struct YamlEntry {
    std::string key;
    YamlNode value;
    std::size_t line = 0;  // the line of the key

    bool operator==(const YamlEntry&) const = default;
};

// The significant lines of a document and the next one to read. Block parsing consumes lines from
// the front; a sequence item's line is rewritten in place to what follows its dash.
struct LineCursor {
    std::vector<YamlLine> lines;
    std::size_t next = 0;
    int depth = 0;

    bool at_end() const { return next >= lines.size(); }
};

// One line's flow value and the position (a byte offset, always at the start of a character) of
// the next unread character; `line` is reported by every error raised inside the collection.
struct FlowCursor {
    std::string_view text;
    std::size_t pos = 0;
    std::size_t line = 0;
    int depth = 0;
};

struct KeySplit {
    std::string key;
    std::string rest;  // what follows the colon, leading white space removed; empty for a nested value
};

struct Quoted {
    std::string text;    // the unquoted text
    std::size_t end = 0; // the byte index just after the closing quote
};

// The document's root; for a document without significant lines, Null on line 1.
ReadResult<YamlNode> parse_document(std::string_view text);

// The significant lines of `text`. Fails on a tab in the indentation, a second document marker or
// bytes that are not UTF-8.
ReadResult<std::vector<YamlLine>> read_lines(std::string_view text);

// The node beginning at the cursor's line, whose indentation is `indentation`.
ReadResult<YamlNode> parse_block(LineCursor& cursor, std::size_t indentation);

// A block sequence whose dashes stand at `indentation`.
ReadResult<YamlNode> parse_block_sequence(LineCursor& cursor, std::size_t indentation);

// The key and the rest of a `key: value` line, or nullopt when the line is no key line.
ReadResult<std::optional<KeySplit>> split_key(std::string_view text, std::size_t line);

// An inline value (the text after a key or a dash): a scalar, a flow collection or null.
ReadResult<YamlNode> parse_inline_value(std::string_view text, std::size_t line);

// The quoted scalar at the start of `text` (which begins with ' or ").
ReadResult<Quoted> parse_quoted(std::string_view text, std::size_t line);

// The flow value at the cursor; the cursor moves past it.
ReadResult<YamlNode> parse_flow(FlowCursor& cursor);

// A plain scalar inside a flow collection; as a key it also ends at a colon followed by white
// space, a comma, a closing bracket or the end.
ReadResult<std::string> read_flow_plain(FlowCursor& cursor, bool as_key);

// The text without its comment: from a `#` that starts the text or follows white space, outside
// quotes, to the end.
std::string_view strip_comment(std::string_view s);

// True for a lone dash or a text that begins with a dash and a space.
bool is_sequence_item(std::string_view text);

}  // namespace hvx_core::yaml
