/*
 * Parses a subset of YAML into a tree of YamlNode, stopping at the first error, which carries its
 * line number. read_lines reduces the text to non-empty, comment-free lines with their
 * indentation; parse_block and parse_block_sequence then call each other over those lines through
 * one LineCursor, which they move forward. What stands on a single line goes to
 * parse_inline_value, which opens a FlowCursor for bracketed collections and hands it to
 * parse_flow. Input that breaks the grammar gives a syntax error, while YAML features this reader
 * leaves out give an unsupported error.
 */
#include <hvx_core/yaml_reader.hpp>

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <set>
#include <variant>

namespace hvx_core::yaml {
namespace {

using unicode::is_white_space;

// Unlike utf8::Scalar it has no validity flag: an ill-formed byte already carries U+FFFD here, so
// callers can compare `c` directly.
struct Decoded {
    char32_t c;
    std::size_t len;
};

// The scalar value starting at byte `i` (< s.size()) and its length in bytes; a byte that is not
// UTF-8 steps as one U+FFFD, so a walk never reads past the end whatever the input.
Decoded decode(std::string_view s, std::size_t i) {
    const utf8::Scalar step = utf8::scalar_at(s, i);
    return step.valid ? Decoded{step.value, step.length} : Decoded{U'\uFFFD', 1};
}

void encode(char32_t c, std::string& out) { utf8::append(out, c); }

constexpr std::string_view bom = "\xEF\xBB\xBF";

std::string_view trim_start(std::string_view s) {
    while (!s.empty()) {
        auto [c, len] = decode(s, 0);
        if (!is_white_space(c)) break;
        s.remove_prefix(len);
    }
    return s;
}

// Walks back over continuation bytes to the start of the last character, then checks that this
// character really reaches the end. For the bytes 0x20 0x80 the walk stops at the space, whose
// length 1 does not reach the end at 2, so nothing is cut.
std::string_view trim_end(std::string_view s) {
    while (!s.empty()) {
        std::size_t i = s.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
        auto [c, len] = decode(s, i);
        if (!is_white_space(c) || i + len != s.size()) break;
        s.remove_suffix(len);
    }
    return s;
}

std::string_view trim_white_space(std::string_view s) { return trim_end(trim_start(s)); }

// What a key or an inline value may not begin with, and the feature that first character starts.
const char* unsupported_start(char c) {
    switch (c) {
        case '!': return "a tag";
        case '&': return "an anchor";
        case '*': return "an alias";
        case '>':
        case '|': return "a block scalar";
        // Null tells the caller that the character may begin a plain key or value.
        default: return nullptr;
    }
}

// Takes both letter cases; -1 marks any other character, which read_escape treats like the end of
// the text.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escape after a backslash in a double-quoted scalar; `i` is at the escape letter and moves
// past the escape.
ReadResult<std::monostate> read_escape(std::string_view s, std::size_t& i, std::size_t line, std::string& out) {
    // The caller must make sure that `i` is below s.size(); parse_quoted checks this after it
    // steps over the backslash.
    const char letter = s[i];
    int digits = 0;
    switch (letter) {
        case '0': out += '\0'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 't':
        case '\t': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'v': out += '\v'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        case 'e': out += '\x1B'; break;
        case ' ': out += ' '; break;
        case '"': out += '"'; break;
        case '/': out += '/'; break;
        case '\\': out += '\\'; break;
        case 'N': encode(U'\u0085', out); break;
        case '_': encode(U'\u00A0', out); break;
        case 'L': encode(U'\u2028', out); break;
        case 'P': encode(U'\u2029', out); break;
        case 'x': digits = 2; break;
        case 'u': digits = 4; break;
        case 'U': digits = 8; break;
        default: {
            // Decoded so that the message quotes the whole character and not just its first byte.
            auto [c, len] = decode(s, i);
            (void)c;
            return std::unexpected(
                ReadError::syntax(line, ::fmt::format("unknown escape `\\{}`", s.substr(i, len))));
        }
    }
    ++i;
    if (digits == 0) return std::monostate{};
    // Eight digits fill the 32 bits exactly, so the shift loses nothing. For `\x41` the value goes
    // from 4 to 4 << 4 | 1 = 65, which is appended as "A".
    std::uint32_t value = 0;
    for (int k = 0; k < digits; ++k, ++i) {
        const int v = i < s.size() ? hex_value(s[i]) : -1;
        if (v < 0)
            return std::unexpected(
                ReadError::syntax(line, ::fmt::format("`\\{}` needs {} hex digits", letter, digits)));
        value = value << 4 | std::uint32_t(v);
    }
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return std::unexpected(ReadError::syntax(line, ::fmt::format("`\\{}` is not a Unicode scalar", letter)));
    encode(char32_t(value), out);
    return std::monostate{};
}

// Raises a cursor's depth for the lifetime of one nested collection.
class DepthGuard {
public:
    // The count goes up before too_deep is asked, so max_depth levels pass and the next one fails.
    // The destructor lowers it again on every way out, error returns included.
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool too_deep() const { return depth_ > max_depth; }

private:
    int& depth_;
};

ReadError too_deep(std::size_t line) {
    return ReadError::syntax(line, ::fmt::format("the values are nested more than {} levels deep", max_depth));
}

// Flow helpers: the character at the cursor, and skipping white space.
bool flow_at_end(const FlowCursor& c) { return c.pos >= c.text.size(); }

// The cursor must not be at the end, since decode needs a byte to read; callers test flow_at_end
// first.
char32_t flow_peek(const FlowCursor& c) { return decode(c.text, c.pos).c; }

void flow_skip_white(FlowCursor& c) {
    while (!flow_at_end(c)) {
        auto [ch, len] = decode(c.text, c.pos);
        if (!is_white_space(ch)) break;
        c.pos += len;
    }
}

ReadError flow_error(const FlowCursor& c, std::string message) {
    return ReadError::syntax(c.line, std::move(message));
}

// parse_quoted sees only the text from the cursor on, so the end it reports is relative and is
// added to the position. On an error the cursor stays where it was.
ReadResult<std::string> flow_quoted(FlowCursor& c) {
    auto quoted = parse_quoted(c.text.substr(c.pos), c.line);
    if (!quoted) return std::unexpected(std::move(quoted.error()));
    c.pos += quoted->end;
    return std::move(quoted->text);
}

ReadResult<YamlNode> flow_sequence(FlowCursor& c) {
    const std::size_t line = c.line;
    ++c.pos;  // '['
    std::vector<YamlNode> items;
    for (;;) {
        // The closing bracket is looked for before an item, which accepts both `[]` and a trailing
        // comma as in `[a, b,]`. A comma with no item before it, as in `[,]`, fails in
        // read_flow_plain because the value is empty.
        flow_skip_white(c);
        if (flow_at_end(c)) return std::unexpected(flow_error(c, "a flow sequence is not closed"));
        if (flow_peek(c) == U']') {
            ++c.pos;
            return YamlNode::sequence(line, std::move(items));
        }
        auto item = parse_flow(c);
        if (!item) return item;
        items.push_back(std::move(*item));
        flow_skip_white(c);
        if (flow_at_end(c) || (flow_peek(c) != U',' && flow_peek(c) != U']'))
            return std::unexpected(flow_error(c, "`,` or `]` was expected"));
        // A `]` is left in place for the next round, which consumes it and returns.
        if (flow_peek(c) == U',') ++c.pos;
    }
}

ReadResult<YamlNode> flow_mapping(FlowCursor& c) {
    const std::size_t line = c.line;
    ++c.pos;  // '{'
    std::vector<YamlEntry> entries;
    // Holds keys after unquoting, so `{a: 1, "a": 2}` counts as a duplicate.
    std::set<std::string, std::less<>> keys;
    for (;;) {
        flow_skip_white(c);
        if (flow_at_end(c)) return std::unexpected(flow_error(c, "a flow mapping is not closed"));
        if (flow_peek(c) == U'}') {
            ++c.pos;
            return YamlNode::mapping(line, std::move(entries));
        }
        const char32_t first = flow_peek(c);
        // The `true` lets a plain key stop at its colon; a quoted key ends at its closing quote,
        // so colons inside it are plain text.
        auto key = first == U'"' || first == U'\'' ? flow_quoted(c) : read_flow_plain(c, true);
        if (!key) return std::unexpected(std::move(key.error()));
        if (!keys.insert(*key).second)
            return std::unexpected(flow_error(c, ::fmt::format("the key `{}` appears twice", *key)));
        flow_skip_white(c);
        if (flow_at_end(c) || flow_peek(c) != U':') return std::unexpected(flow_error(c, "`:` was expected after a key"));
        ++c.pos;
        // A flow entry must have a value: `{a: }` fails here, whereas a block line `a:` with
        // nothing below it gives a null node.
        auto value = parse_flow(c);
        if (!value) return value;
        entries.push_back(YamlEntry{std::move(*key), std::move(*value), c.line});
        flow_skip_white(c);
        if (flow_at_end(c) || (flow_peek(c) != U',' && flow_peek(c) != U'}'))
            return std::unexpected(flow_error(c, "`,` or `}` was expected"));
        if (flow_peek(c) == U',') ++c.pos;
    }
}

}  // namespace

// Each factory sets the kind, the line and the field that belongs to that kind; the remaining
// fields keep their defaults.
YamlNode YamlNode::null(std::size_t line) {
    YamlNode n;
    n.kind = Kind::Null;
    n.line = line;
    return n;
}

YamlNode YamlNode::scalar(std::size_t line, std::string text) {
    YamlNode n;
    n.kind = Kind::Scalar;
    n.line = line;
    n.text = std::move(text);
    return n;
}

YamlNode YamlNode::mapping(std::size_t line, std::vector<YamlEntry> entries) {
    YamlNode n;
    n.kind = Kind::Mapping;
    n.line = line;
    n.entries = std::move(entries);
    return n;
}

YamlNode YamlNode::sequence(std::size_t line, std::vector<YamlNode> items) {
    YamlNode n;
    n.kind = Kind::Sequence;
    n.line = line;
    n.items = std::move(items);
    return n;
}

// A linear search over the entries in document order. The pointer refers into this node's own
// vector, so it is good only while the node lives and its entries are not changed.
const YamlEntry* YamlNode::find(std::string_view key) const {
    for (const auto& entry : entries)
        if (entry.key == key) return &entry;
    return nullptr;
}

// Compares every member, the line number included, so equal content read from different lines does
// not compare equal.
bool YamlNode::operator==(const YamlNode& other) const = default;

// The dash must stand alone or be followed by a space, so `-5` and `---` are not items. A dash
// with only white space after it has become "-" by the trimming in read_lines.
bool is_sequence_item(std::string_view text) { return text == "-" || text.starts_with("- "); }

// A quote opens only at the start or after white space, a comma or an opening bracket, so the
// apostrophe in "it's" opens nothing.
std::string_view strip_comment(std::string_view s) {
    // Starts as Plain on each call, so an open quote has no effect on the line after it.
    enum class State { Plain, Single, Double } state = State::Plain;
    bool has_prev = false;
    char32_t prev = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        auto [c, len] = decode(s, i);
        switch (state) {
            case State::Plain: {
                // A `#` starts a comment only at the start or after white space: `a #b` is cut to
                // `a `, while `a#b` is kept whole. A comma or bracket before it is not enough,
                // though it is for a quote.
                const bool after_gap = !has_prev || is_white_space(prev);
                const bool opens = after_gap || prev == U',' || prev == U'[' || prev == U'{';
                if (c == U'"' && opens) {
                    state = State::Double;
                } else if (c == U'\'' && opens) {
                    state = State::Single;
                } else if (c == U'#' && after_gap) {
                    return s.substr(0, i);
                }
                break;
            }
            case State::Single:
                if (c == U'\'') {
                    // A doubled quote stands for one quote inside the scalar, so both are stepped
                    // over and the state stays Single.
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        i += 2;
                        prev = U'\'';
                        has_prev = true;
                        continue;
                    }
                    state = State::Plain;
                }
                break;
            case State::Double:
                if (c == U'\\') {
                    // Steps over the backslash and the character after it together, so an escaped
                    // quote does not end the scalar and a `#` behind it is not taken for a
                    // comment.
                    i += len;
                    prev = c;
                    has_prev = true;
                    if (i < s.size()) {
                        auto escaped = decode(s, i);
                        i += escaped.len;
                        prev = escaped.c;
                    }
                    continue;
                }
                if (c == U'"') state = State::Plain;
                break;
        }
        prev = c;
        has_prev = true;
        i += len;
    }
    return s;
}

ReadResult<std::vector<YamlLine>> read_lines(std::string_view text) {
    std::vector<YamlLine> lines;
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        std::string_view raw = lf == std::string_view::npos ? text.substr(start) : text.substr(start, lf - start);
        start = lf == std::string_view::npos ? text.size() : lf + 1;
        // Counted before any line is skipped, so numbers start at 1 and match the source even
        // after blank lines and comments.
        ++number;
        if (lf != std::string_view::npos && raw.ends_with('\r')) raw.remove_suffix(1);
        // Taken off before the indentation is measured; otherwise the mark would count as text and
        // hide the spaces behind it.
        if (number == 1 && raw.starts_with(bom)) raw.remove_prefix(bom.size());
        // Covers the whole line, so ill-formed bytes inside a comment are an error too.
        if (!utf8::valid(raw)) return std::unexpected(ReadError::syntax(number, "the line is not valid UTF-8"));

        std::size_t indentation = 0;
        while (indentation < raw.size() && raw[indentation] == ' ') ++indentation;
        // Checked before comments are removed: a line of spaces and a tab fails too.
        if (indentation < raw.size() && raw[indentation] == '\t')
            return std::unexpected(ReadError::syntax(number, "a tab is used for indentation; use spaces"));

        const std::string_view content = trim_end(strip_comment(raw.substr(indentation)));
        // Every line that is kept therefore has text, and the block parsers rely on this when they
        // look at its first character.
        if (content.empty()) continue;
        if (indentation == 0) {
            // A `---` ahead of all content is just skipped; after content it would begin another
            // document, which is reported as unsupported.
            if (content == "---" && lines.empty()) continue;
            if (content == "---" || content == "..." || content.starts_with("--- "))
                return std::unexpected(ReadError::unsupported(number, "a second document"));
        }
        lines.push_back(YamlLine{std::string(content), number, indentation});
    }
    return lines;
}

ReadResult<YamlNode> parse_document(std::string_view text) {
    auto lines = read_lines(text);
    if (!lines) return std::unexpected(std::move(lines.error()));
    if (lines->empty()) return YamlNode::null(1);
    LineCursor cursor{std::move(*lines)};
    // The first line sets the root's indentation, so a document may be indented as a whole.
    auto root = parse_block(cursor, cursor.lines.front().indentation);
    if (!root) return root;
    // parse_block stops without an error at a line it does not own, such as one indented less than
    // the root or a `- ` item after a root mapping. Here nobody is left to take that line, so it
    // is an error.
    if (!cursor.at_end())
        return std::unexpected(ReadError::syntax(cursor.lines[cursor.next].number,
                                                    "unexpected indentation or text after the document"));
    return root;
}

// The cursor must not be at the end. Decides from the first line whether the block is a sequence,
// a lone value or a mapping, and leaves the cursor on the first line that is not part of it.
ReadResult<YamlNode> parse_block(LineCursor& cursor, std::size_t indentation) {
    const YamlLine first = cursor.lines[cursor.next];
    DepthGuard guard(cursor.depth);
    if (guard.too_deep()) return std::unexpected(too_deep(first.number));

    if (is_sequence_item(first.text)) return parse_block_sequence(cursor, indentation);

    // Only a probe to tell a mapping from a lone value; the loop below splits the same line again
    // as its first entry.
    auto split = split_key(first.text, first.number);
    if (!split) return std::unexpected(std::move(split.error()));
    if (!*split) {
        // A lone value: it must end on its own line.
        ++cursor.next;
        if (!cursor.at_end() && cursor.lines[cursor.next].indentation >= indentation)
            return std::unexpected(
                ReadError::unsupported(cursor.lines[cursor.next].number, "a scalar that continues on the next line"));
        return parse_inline_value(first.text, first.number);
    }

    std::vector<YamlEntry> entries;
    std::set<std::string, std::less<>> keys;
    while (!cursor.at_end()) {
        const YamlLine& line = cursor.lines[cursor.next];
        if (line.indentation < indentation) break;
        if (line.indentation > indentation)
            return std::unexpected(ReadError::syntax(line.number, "unexpected indentation"));
        // Ends the mapping and leaves the item to the caller; a sequence that belongs to a key has
        // already been consumed along with that key.
        if (is_sequence_item(line.text)) break;

        auto entry = split_key(line.text, line.number);
        if (!entry) return std::unexpected(std::move(entry.error()));
        if (!*entry) return std::unexpected(ReadError::syntax(line.number, "expected `key: value`"));
        if (!keys.insert((*entry)->key).second)
            return std::unexpected(
                ReadError::syntax(line.number, ::fmt::format("the key `{}` appears twice", (*entry)->key)));
        const std::size_t key_line = line.number;
        ++cursor.next;

        // The pointer stays usable through the calls below because they edit lines in place but
        // never add or remove any.
        const YamlLine* following = cursor.at_end() ? nullptr : &cursor.lines[cursor.next];
        // Stays null when the key has nothing after its colon and no line below belongs to it.
        ReadResult<YamlNode> value = YamlNode::null(key_line);
        if (!(*entry)->rest.empty()) {
            if (following && following->indentation > indentation)
                return std::unexpected(
                    ReadError::unsupported(following->number, "a scalar that continues on the next line"));
            value = parse_inline_value((*entry)->rest, key_line);
        } else if (following && following->indentation > indentation) {
            value = parse_block(cursor, following->indentation);
        } else if (following && following->indentation == indentation && is_sequence_item(following->text)) {
            // A sequence may stand at the same indentation as its key.
            value = parse_block_sequence(cursor, indentation);
        }
        if (!value) return value;
        entries.push_back(YamlEntry{std::move((*entry)->key), std::move(*value), key_line});
    }
    return YamlNode::mapping(first.number, std::move(entries));
}

// Reads items whose dash stands at exactly `indentation`. A shallower line, or one at the same
// column that is not an item, ends the sequence, which lets the mapping around it go on with its
// next key.
ReadResult<YamlNode> parse_block_sequence(LineCursor& cursor, std::size_t indentation) {
    std::vector<YamlNode> items;
    std::size_t first_line = 0;
    while (!cursor.at_end()) {
        YamlLine& line = cursor.lines[cursor.next];
        if (line.indentation < indentation) break;
        if (line.indentation > indentation)
            return std::unexpected(ReadError::syntax(line.number, "unexpected indentation"));
        if (!is_sequence_item(line.text)) break;
        if (items.empty()) first_line = line.number;

        ReadResult<YamlNode> item = YamlNode::null(line.number);
        if (line.text == "-") {
            const std::size_t dash_line = line.number;
            ++cursor.next;
            if (!cursor.at_end() && cursor.lines[cursor.next].indentation > indentation)
                item = parse_block(cursor, cursor.lines[cursor.next].indentation);
            else
                item = YamlNode::null(dash_line);
        } else {
            // Rewrite the line to what follows the dash, indented to that text's column, so that
            // "- id: a" and the keys aligned under "id" form one mapping.
            std::size_t spaces = 1;
            while (spaces < line.text.size() && line.text[spaces] == ' ') ++spaces;
            // For `- id: a` at indentation 0, `spaces` is 2: the line becomes `id: a` at
            // indentation 2, and a following `name: b` at column 2 joins the same mapping. The
            // cursor is not advanced, so parse_block reads the rewritten line; for `- - a` it
            // finds another item there. Some text is always left, since trailing white space is
            // already gone.
            line.text.erase(0, spaces);
            line.indentation = indentation + spaces;
            item = parse_block(cursor, line.indentation);
        }
        if (!item) return item;
        items.push_back(std::move(*item));
    }
    return YamlNode::sequence(first_line, std::move(items));
}

// Three outcomes: a key with the rest of its line, nullopt when the text is not of the form `key:
// value`, or an error. An empty `rest` means that the value, if there is one, is on the lines
// below.
ReadResult<std::optional<KeySplit>> split_key(std::string_view text, std::size_t line) {
    if (text.empty()) return std::nullopt;
    if (text[0] == '"' || text[0] == '\'') {
        auto quoted = parse_quoted(text, line);
        if (!quoted) return std::unexpected(std::move(quoted.error()));
        const std::string_view after = trim_start(text.substr(quoted->end));
        // The colon must be the last character or have a space after it, the same rule as for
        // plain keys.
        if (!after.starts_with(':') || (after.size() > 1 && after[1] != ' ')) return std::nullopt;
        return KeySplit{std::move(quoted->text), std::string(trim_start(after.substr(1)))};
    }
    // A line that starts with a bracket is a flow collection, so colons inside it must not split
    // it.
    if (text[0] == '[' || text[0] == '{') return std::nullopt;

    // Finds the first colon that ends the text or has a space after it. In `a:b: c` the colon at 1
    // is passed over and the one at 3 splits, giving the key `a:b` and the rest `c`; `12:30` has
    // no such colon and is a lone value.
    std::size_t colon = text.find(':');
    while (colon != std::string_view::npos && colon + 1 < text.size() && text[colon + 1] != ' ')
        colon = text.find(':', colon + 1);
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view key = trim_end(text.substr(0, colon));
    if (key.empty()) return std::unexpected(ReadError::syntax(line, "a key is empty"));
    if (const char* what = unsupported_start(key[0])) return std::unexpected(ReadError::unsupported(line, what));
    return KeySplit{std::string(key), std::string(trim_start(text.substr(colon + 1)))};
}

ReadResult<YamlNode> parse_inline_value(std::string_view text, std::size_t line) {
    const std::string_view value = trim_white_space(text);
    if (value.empty()) return YamlNode::scalar(line, "");
    const char first = value[0];
    if (first == '"' || first == '\'') {
        auto quoted = parse_quoted(value, line);
        if (!quoted) return std::unexpected(std::move(quoted.error()));
        // Only white space may follow the closing quote, so `"a" b` is refused.
        if (!trim_start(value.substr(quoted->end)).empty())
            return std::unexpected(ReadError::syntax(line, "text after a quoted scalar"));
        return YamlNode::scalar(line, std::move(quoted->text));
    }
    if (first == '[' || first == '{') {
        // The depth starts at 0 for each inline value, so flow nesting is counted apart from block
        // nesting.
        FlowCursor cursor{value, 0, line, 0};
        auto node = parse_flow(cursor);
        if (!node) return node;
        flow_skip_white(cursor);
        if (!flow_at_end(cursor)) return std::unexpected(ReadError::syntax(line, "text after a flow collection"));
        return node;
    }
    if (const char* what = unsupported_start(first)) return std::unexpected(ReadError::unsupported(line, what));
    // Only these exact spellings give null. A quoted "null" has returned above as text, and `Null`
    // stays a scalar.
    if (value == "null" || value == "~") return YamlNode::null(line);
    return YamlNode::scalar(line, std::string(value));
}

// `text` must begin with the quote. The returned `end` is the offset just past the closing quote;
// what follows it is left for the caller to judge.
ReadResult<Quoted> parse_quoted(std::string_view text, std::size_t line) {
    if (text.empty() || (text[0] != '"' && text[0] != '\''))
        return std::unexpected(ReadError::syntax(line, "a quoted scalar was expected"));
    std::string out;
    if (text[0] == '\'') {
        // A doubled quote yields one quote and backslashes are plain text. `'it''s'` gives `it's`
        // with `end` 7.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] != '\'') {
                out += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                out += '\'';
                ++i;
            } else {
                return Quoted{std::move(out), i + 1};
            }
        }
        return std::unexpected(ReadError::syntax(line, "a single-quoted scalar is not closed"));
    }
    // Copying byte by byte keeps longer characters whole, because no byte of a multi-byte UTF-8
    // sequence equals a quote or a backslash.
    std::size_t i = 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') return Quoted{std::move(out), i + 1};
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // A backslash as the last byte has nothing to escape, so the scalar is reported as not
        // closed.
        if (i >= text.size()) break;
        auto escaped = read_escape(text, i, line, out);
        if (!escaped) return std::unexpected(std::move(escaped.error()));
    }
    return std::unexpected(ReadError::syntax(line, "a double-quoted scalar is not closed"));
}

// Reads one value at the cursor and stops right behind it, leaving commas and closing brackets to
// flow_sequence or flow_mapping, which call back here for nested values.
ReadResult<YamlNode> parse_flow(FlowCursor& cursor) {
    flow_skip_white(cursor);
    if (flow_at_end(cursor)) return std::unexpected(flow_error(cursor, "a value was expected"));
    const char32_t first = flow_peek(cursor);
    if (first == U'"' || first == U'\'') {
        auto text = flow_quoted(cursor);
        if (!text) return std::unexpected(std::move(text.error()));
        return YamlNode::scalar(cursor.line, std::move(*text));
    }
    if (first == U'[' || first == U'{') {
        // Lives until the nested collection has been read, so the depth counts open brackets and
        // not the collections met so far.
        DepthGuard guard(cursor.depth);
        if (guard.too_deep()) return std::unexpected(too_deep(cursor.line));
        return first == U'[' ? flow_sequence(cursor) : flow_mapping(cursor);
    }
    auto text = read_flow_plain(cursor, false);
    if (!text) return std::unexpected(std::move(text.error()));
    // Indexing the first character is sound because read_flow_plain reports an empty text as an
    // error.
    if (const char* what = unsupported_start((*text)[0])) return std::unexpected(ReadError::unsupported(cursor.line, what));
    if (*text == "null" || *text == "~") return YamlNode::null(cursor.line);
    return YamlNode::scalar(cursor.line, std::move(*text));
}

ReadResult<std::string> read_flow_plain(FlowCursor& cursor, bool as_key) {
    const std::size_t start = cursor.pos;
    // A colon ends a key only before white space, a comma, a closing bracket or the end of the
    // text, so `{a:b: c}` has the key `a:b`. With `as_key` false colons are ordinary text, and
    // `[12:30]` holds the one scalar `12:30`.
    auto ends_key = [&](std::size_t after_colon) {
        if (after_colon >= cursor.text.size()) return true;
        const char32_t next = decode(cursor.text, after_colon).c;
        return is_white_space(next) || next == U',' || next == U']' || next == U'}';
    };
    while (!flow_at_end(cursor)) {
        const char32_t c = flow_peek(cursor);
        if (c == U',' || c == U']' || c == U'}') break;
        if (as_key && c == U':' && ends_key(cursor.pos + 1)) break;
        cursor.pos += decode(cursor.text, cursor.pos).len;
    }
    // Trimmed after the scan, since white space inside the text belongs to it: `[a b , c]` gives
    // `a b` and `c`.
    const std::string_view text = trim_white_space(cursor.text.substr(start, cursor.pos - start));
    if (text.empty()) return std::unexpected(flow_error(cursor, "a value was expected"));
    return std::string(text);
}

}  // namespace hvx_core::yaml
