/*
 * Turns JSON text into a tree of nodes in one forward pass, by recursive descent. parse_tree runs
 * document, which calls value; value picks a reader by the first character, and the object and
 * array readers call value again for their contents. All of them share one cursor, a byte index
 * and a line and column that advance moves together. A reader that fails leaves its message in
 * error_ and returns false, which travels up to document, where the half-built tree is dropped.
 * The Node methods then turn a finished node into a range-checked integer or into words for a type
 * error.
 */
#include <hvx_core/json_tree.hpp>

#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace hvx_core::json {
namespace {

// The power of ten of the first significant digit of a JSON number text (saturating), to tell a
// number too large for a double from one too small.
long decimal_exponent(std::string_view t) {
    if (t.starts_with('-')) t.remove_prefix(1);
    const std::size_t e = t.find_first_of("eE");
    const std::string_view mantissa = t.substr(0, e);
    const std::size_t dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : mantissa.substr(dot + 1);
    long power = 0;
    // Leading zeros do not count. For 123.4 the whole part has size 3 and k is 0, so the power is
    // 2.
    if (const std::size_t k = whole.find_first_not_of('0'); k != std::string_view::npos) {
        power = static_cast<long>(whole.size() - k - 1);
    } else if (const std::size_t j = fraction.find_first_not_of('0'); j != std::string_view::npos) {
        // For 0.00123 the first significant digit has index 2 in the fraction, so the power is -3.
        power = -static_cast<long>(j + 1);
    } else {
        return -1;  // zero
    }
    if (e != std::string_view::npos) {
        std::string_view exp = t.substr(e + 1);
        const bool minus = exp.starts_with('-');
        if (exp.starts_with('-') || exp.starts_with('+')) exp.remove_prefix(1);
        long value = 0;
        // The cap applies after every digit, so an exponent of any length cannot overflow: the
        // largest intermediate value is 10000009.
        for (char c : exp) value = std::min(value * 10 + (c - '0'), 1000000L);
        // The written exponent shifts the digit's own power: 0.001e5 gives -3 + 5 = 2, and 1e-400
        // gives -400.
        power += minus ? -value : value;
    }
    return power;
}

// Holds only a view, so the text must outlive the parser; the nodes own copies of their strings
// and do not need the text afterwards. The cursor is never reset, so one Parser reads one
// document.
class Parser {
public:
    Parser(std::string_view text, std::size_t max_depth) : s_(text), max_depth_(max_depth) {}

    Result<Node> document() {
        if (s_.starts_with("\xEF\xBB\xBF")) return fail("byte order mark" + at(here()));
        Node root;
        if (!value(root, 0)) return fail(error_);
        // White space may follow the value, but a second value may not: in "1 2" the error points
        // at the 2.
        skip_space();
        if (i_ < s_.size()) return fail("trailing characters" + at(here()));
        return root;
    }

private:
    std::string_view s_;
    std::size_t max_depth_;
    std::size_t i_ = 0;
    Position pos_;
    std::string error_;

    Position here() const { return pos_; }

    // The one place that sets error_. It returns false so that a reader can fail with a single
    // return statement, and it uses the current position, so readers call it before they step over
    // the offending character.
    bool refuse(std::string_view what) {
        error_ = std::string(what) + at(pos_);
        return false;
    }

    // Moves one byte; a byte that starts a character advances the column.
    void advance() {
        // There is no bounds check here, so callers make sure that i_ is below the size first.
        // UTF-8 continuation bytes (10xxxxxx) leave the column alone: a two-byte character moves
        // i_ by 2 and the column by 1.
        const auto c = static_cast<unsigned char>(s_[i_++]);
        if (c == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++pos_.column;
        }
    }

    void skip_space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) advance();
    }

    bool eof_in(std::string_view what) { return refuse(fmt::format("EOF while parsing {}", what)); }

    // Fills a node that its caller already owns. The depth is the number of arrays and objects
    // around this value, 0 for the root; only '{' and '[' raise it.
    bool value(Node& out, std::size_t depth) {
        skip_space();
        if (i_ >= s_.size()) return eof_in("a value");
        // Taken after the white space and before any reader moves the cursor, so it names the
        // value's own first character.
        out.position = pos_;
        const char c = s_[i_];
        switch (c) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': out.kind = Node::Kind::String; return string(out.text);
            case 't': out.kind = Node::Kind::Bool; out.boolean = true; return literal("true");
            case 'f': out.kind = Node::Kind::Bool; out.boolean = false; return literal("false");
            case 'n': out.kind = Node::Kind::Null; return literal("null");
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return number(out);
                return refuse("expected value");
        }
    }

    // Compares from the first letter again, since value only looked at it. "tru" at the end of the
    // text is an EOF error, while "trie" is refused at its third character. Whatever follows the
    // word is left for the caller to judge.
    bool literal(std::string_view word) {
        for (char w : word) {
            if (i_ >= s_.size()) return eof_in("a value");
            if (s_[i_] != w) return refuse("expected value");
            advance();
        }
        return true;
    }

    bool object(Node& out, std::size_t depth) {
        // Checked before the brace is consumed, so the error points at it, and before recursing,
        // so the limit also bounds the call stack. With a limit of 1, {} is read but the inner
        // object of {"a":{}} has depth 2 and is refused.
        if (depth > max_depth_) return refuse("recursion limit exceeded");
        out.kind = Node::Kind::Object;
        advance();  // {
        skip_space();
        // An empty object has to be caught here, because the loop below insists on a key.
        if (i_ < s_.size() && s_[i_] == '}') {
            advance();
            return true;
        }
        for (;;) {
            skip_space();
            if (i_ >= s_.size()) return eof_in("an object");
            if (s_[i_] != '"') return refuse("key must be a string");
            // The reference stays valid while the value is read: nested objects grow the member
            // lists of their own nodes, not this one. Members are appended without looking for an
            // equal key, which is how repeats survive.
            Member& m = out.members.emplace_back();
            m.key_position = pos_;
            if (!string(m.key)) return false;
            skip_space();
            if (i_ >= s_.size()) return eof_in("an object");
            if (s_[i_] != ':') return refuse("expected `:`");
            advance();
            if (!value(m.value, depth)) return false;
            skip_space();
            if (i_ >= s_.size()) return eof_in("an object");
            if (s_[i_] == '}') {
                advance();
                return true;
            }
            if (s_[i_] != ',') return refuse("expected `,` or `}`");
            advance();
            skip_space();
            // Looks past the comma so that {"a":1,} gets its own message, not the complaint about
            // a missing key.
            if (i_ < s_.size() && s_[i_] == '}') return refuse("trailing comma");
        }
    }

    bool array(Node& out, std::size_t depth) {
        if (depth > max_depth_) return refuse("recursion limit exceeded");
        out.kind = Node::Kind::Array;
        advance();  // [
        skip_space();
        // Without this test value would meet the ']' of an empty array and refuse it.
        if (i_ < s_.size() && s_[i_] == ']') {
            advance();
            return true;
        }
        for (;;) {
            // The element is created first and filled in place. On failure it stays in the list
            // half filled, which does no harm since document returns no tree then.
            if (!value(out.items.emplace_back(), depth)) return false;
            skip_space();
            if (i_ >= s_.size()) return eof_in("a list");
            if (s_[i_] == ']') {
                advance();
                return true;
            }
            if (s_[i_] != ',') return refuse("expected `,` or `]`");
            advance();
            skip_space();
            if (i_ < s_.size() && s_[i_] == ']') return refuse("trailing comma");
        }
    }

    // Four hex digits of a \u escape.
    bool hex4(unsigned& out) {
        out = 0;
        for (int k = 0; k < 4; ++k) {
            if (i_ >= s_.size()) return eof_in("a string");
            const char c = s_[i_];
            unsigned d;
            if (c >= '0' && c <= '9') d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
            else return refuse("invalid escape");
            // Each digit shifts the earlier ones up by four bits: "00e9" ends as 0xE9.
            out = out << 4 | d;
            advance();
        }
        return true;
    }

    // Appends the unescaped text to `out`, for keys and values alike. The cursor must stand on the
    // opening quote, and on success it ends just past the closing one.
    bool string(std::string& out) {
        advance();  // opening quote
        for (;;) {
            if (i_ >= s_.size()) return eof_in("a string");
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                advance();
                return true;
            }
            if (c < 0x20) return refuse("control character (\\u0000-\\u001F) found while parsing a string");
            if (c >= 0x80) {
                // Multi-byte characters are checked and copied whole, so the text keeps valid
                // UTF-8 and the loop never resumes in the middle of one.
                const utf8::Scalar step = utf8::scalar_at(s_, i_);
                if (!step.valid) return refuse("invalid UTF-8");
                const std::size_t len = step.length;
                out.append(s_.substr(i_, len));
                for (std::size_t k = 0; k < len; ++k) advance();
                continue;
            }
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                advance();
                continue;
            }
            advance();
            if (i_ >= s_.size()) return eof_in("a string");
            const char e = s_[i_];
            switch (e) {
                case '"': case '\\': case '/': out.push_back(e); advance(); break;
                case 'b': out.push_back('\b'); advance(); break;
                case 'f': out.push_back('\f'); advance(); break;
                case 'n': out.push_back('\n'); advance(); break;
                case 'r': out.push_back('\r'); advance(); break;
                case 't': out.push_back('\t'); advance(); break;
                case 'u': {
                    advance();
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    // A trailing surrogate is only legal as the second half of a pair, and the
                    // branch below consumes those, so one met here stands alone.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return refuse("lone trailing surrogate in hex escape");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!s_.substr(i_).starts_with("\\u")) return refuse("lone leading surrogate in hex escape");
                        advance();
                        advance();
                        unsigned low = 0;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return refuse("lone leading surrogate in hex escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    utf8::append(out, cp);
                    break;
                }
                default: return refuse("invalid escape");
            }
        }
    }

    // Returns false when there was no digit but sets no error, so the caller must refuse with a
    // message of its own.
    bool digits() {
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') advance();
        return i_ > start;
    }

    bool number(Node& out) {
        const std::size_t start = i_;
        bool integral = true;
        if (s_[i_] == '-') advance();
        if (i_ >= s_.size()) return eof_in("a value");
        // A leading zero must stand alone: 0 and 0.5 are read, 01 is refused.
        if (s_[i_] == '0') {
            advance();
            if (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') return refuse("invalid number");
        } else if (!digits()) {
            return refuse("invalid number");
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            integral = false;
            advance();
            // A text that ends after the point is cut short and reported as EOF; any other
            // character there makes the number invalid.
            if (!digits()) return i_ >= s_.size() ? eof_in("a value") : refuse("invalid number");
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            integral = false;
            advance();
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) advance();
            if (!digits()) return i_ >= s_.size() ? eof_in("a value") : refuse("invalid number");
        }
        const std::string_view text = s_.substr(start, i_ - start);
        const bool negative = text.starts_with('-');
        if (integral) {
            const std::string_view mag = negative ? text.substr(1) : text;
            std::uint64_t m = 0;
            // The sign is split off because from_chars takes no minus for an unsigned type. A
            // negative number may reach 2^63, the magnitude of INT64_MIN; past that, or past 64
            // bits, it falls through to the float path.
            auto [p, ec] = std::from_chars(mag.data(), mag.data() + mag.size(), m);
            const bool fits = ec == std::errc{} && (!negative || m <= std::uint64_t{1} << 63);
            if (fits) {
                out.kind = Node::Kind::Integer;
                // -0 counts as not negative here, so as_u64 accepts it as 0, while `number` below
                // keeps the sign as -0.0.
                out.negative = negative && m != 0;
                out.magnitude = m;
                out.number = negative ? -static_cast<double>(m) : static_cast<double>(m);
                return true;
            }
        }
        // Fractions, exponents and integers past 64 bits are floats.
        double d = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        // from_chars reports the same error for both ends of the range, and the power of ten
        // separates them: 1e-400 becomes zero, 1e400 is refused.
        if (ec == std::errc::result_out_of_range && decimal_exponent(text) < 0) {
            d = negative ? -0.0 : 0.0;  // too small for a double: zero, as other JSON readers read it
        } else if (ec != std::errc{} || !std::isfinite(d)) {
            return refuse("number out of range");
        }
        out.kind = Node::Kind::Float;
        out.number = d;
        return true;
    }
};

}  // namespace

std::string at(Position position) { return fmt::format(" at line {} column {}", position.line, position.column); }

std::optional<std::int64_t> Node::as_i64() const {
    if (kind != Kind::Integer) return std::nullopt;
    if (!negative) {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    // 2^63 has no positive int64_t counterpart to negate, so the lowest value is returned
    // directly. The parser stores no larger magnitude for a negative integer.
    if (magnitude == std::uint64_t{1} << 63) return INT64_MIN;
    return -static_cast<std::int64_t>(magnitude);
}

std::optional<std::uint64_t> Node::as_u64() const {
    if (kind != Kind::Integer || negative) return std::nullopt;
    return magnitude;
}

std::string Node::describe() const {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return fmt::format("boolean `{}`", boolean);
        case Kind::Integer: return fmt::format("integer `{}{}`", negative ? "-" : "", magnitude);
        case Kind::Float: {
            // Keep the point of a whole number, so 1.0 does not read like the integer 1.
            std::string shown = fmt::format("{}", number);
            // The search also finds the e of an exponent and the n of inf and nan, since ".0"
            // after those would be no number.
            if (shown.find_first_of(".en") == std::string::npos) shown += ".0";
            return fmt::format("floating point `{}`", shown);
        }
        case Kind::String: return fmt::format("string \"{}\"", text);
        case Kind::Array: return "sequence";
        case Kind::Object: return "map";
    }
    return "value";
}

Result<Node> parse_tree(std::string_view text, std::size_t max_depth) { return Parser(text, max_depth).document(); }

}  // namespace hvx_core::json
