// The CSV reader of register maps. Rows are split first (quotes may hold delimiters and line
// breaks, and every row remembers the physical line it starts on), then the header names the
// columns, then each data row becomes one register; the first fault ends the import.
#include <mb_ui/map_editor/csv.hpp>


#include <mb_core/map_csv.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/csv_field.hpp>
#include <hvx_core/file_write.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace mb_ui::map_editor {
namespace {

using mb_core::CsvRow;
using mb_core::CsvRowError;
using hvx_core::unicode::trim;

// One split row, before its cells are matched to columns. `line` is the physical line it starts
// on, which error messages report. `delimited` records that an unquoted delimiter was seen, which
// tells a blank line from a row of empty cells.
struct Row {
    std::vector<std::string> cells;
    std::size_t line = 1;
    bool delimited = false;
};

// The file's first line holds more ";" than ",": a semicolon file (and its numbers may use a
// decimal comma).
bool semicolon_file(std::string_view text) {
    std::string_view first = text.substr(0, text.find('\n'));
    if (first.ends_with('\r')) first.remove_suffix(1);
    // "address;name;min" gives 2 against 0 and is a semicolon file. The export's own header has
    // twelve commas and no semicolon. A tie, such as a single column, falls to the comma.
    return std::count(first.begin(), first.end(), ';') > std::count(first.begin(), first.end(), ',');
}

// One pass over the bytes, either inside or outside quotes. Bytes suffice because quotes,
// delimiters and line breaks are ASCII and never occur within a multi-byte UTF-8 character. For
// example, 7,"a ""b"", c" gives two cells: 7 and a "b", c.
hvx_core::Result<std::vector<Row>> split_rows(std::string_view text, char delimiter) {
    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool quoted = false;
    std::size_t line = 1;
    auto end_cell = [&] {
        row.cells.push_back(std::move(cell));
        // A moved-from string has an unspecified value, so it is emptied explicitly before the
        // next cell collects into it.
        cell.clear();
    };
    auto end_row = [&] {
        end_cell();
        // Blank lines are skipped, but a row of bare delimiters such as ",,," is kept and later
        // refused for its empty address.
        const bool blank = !row.delimited && trim(row.cells.front()).empty();
        if (!blank) rows.push_back(std::move(row));
        row = Row{};
        // The main loop counts the line break before it calls `end_row`, so `line` is already the
        // line on which the next row starts.
        row.line = line;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A line break: "\n", "\r" or "\r\n" counts one line.
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        const bool line_break = c == '\n' || c == '\r';
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            // Breaks inside quotes advance the count while `row.line` stays at the row's start, so
            // later rows still report their true physical lines.
            if (line_break) ++line;
            if (crlf) {
                cell += "\r\n";
                ++i;
                continue;
            }
            cell.push_back(c);
            continue;
        }
        // A quote opens only when nothing but blanks precede it, and those blanks are dropped. In
        // 5" pipe the quote is therefore ordinary text. Characters after a closing quote are
        // appended, so "ab"c reads as abc.
        if (c == '"' && trim(cell).empty()) {
            cell.clear();
            quoted = true;
        } else if (c == delimiter) {
            row.delimited = true;
            end_cell();
        } else if (line_break) {
            if (crlf) ++i;
            ++line;
            end_row();
        } else {
            cell.push_back(c);
        }
    }
    // An open quote swallows everything after it, so the line where its row began is reported
    // rather than the last line of the file.
    if (quoted) return hvx_core::fail(fmt::format("line {}: unterminated quote", row.line));
    // Finishes a last row that has no line break. Testing `row.cells` as well keeps the empty last
    // cell of a file ending in "a,b,".
    if (!cell.empty() || !row.cells.empty()) end_row();
    return rows;
}

// Header forms by column, the column's own name first.
struct Column {
    std::string_view name;
    std::array<std::string_view, 4> forms;
};
constexpr std::array<Column, 13> columns{{
    {"address", {"address", "addr", "reg", "register"}},
    {"name", {"name", "id"}},
    {"label", {"label", "desc", "description"}},
    {"kind", {"kind", "table"}},
    {"type", {"type", "dtype", "datatype", "data_type"}},
    {"order", {"order", "endian", "word_order", "byte_order"}},
    {"scale", {"scale", "factor"}},
    {"offset", {"offset"}},
    {"unit", {"unit", "units"}},
    {"writable", {"writable", "rw", "access"}},
    {"min", {"min", "minimum"}},
    {"max", {"max", "maximum"}},
    {"sentinel", {"sentinel", "sentinels"}},
}};

// The column name of each header cell; empty for a cell that names none, or a column named already.
std::vector<std::string> header_columns(const std::vector<std::string>& cells) {
    std::vector<std::string> out;
    for (const std::string& raw : cells) {
        // Lower case and underscores bring spellings together: "Data-Type" becomes "data_type" and
        // "Word Order" becomes "word_order", both listed as forms.
        std::string key = hvx_core::ascii::lower(trim(raw));
        std::replace(key.begin(), key.end(), ' ', '_');
        std::replace(key.begin(), key.end(), '-', '_');
        std::string column;
        // Columns with fewer than four forms leave empty strings in the array, so without the
        // `key.empty()` test a blank header cell would match them.
        for (const Column& c : columns)
            if (std::find(c.forms.begin(), c.forms.end(), key) != c.forms.end() && !key.empty()) column = c.name;
        // The first of two cells naming the same column wins: "address,reg" gives "address" and an
        // empty name, and the second cell's values are then ignored.
        if (std::find(out.begin(), out.end(), column) != out.end()) column.clear();
        out.push_back(std::move(column));
    }
    return out;
}

// A column absent from the header, a row too short to reach it and a blank cell all read as empty,
// so callers treat the three alike. The view points into the row's cells and must not outlive
// them.
std::string_view cell_of(const CsvRow& row, std::string_view column) {
    for (std::size_t i = 0; i < row.header.size(); ++i)
        if (row.header[i] == column) return i < row.cells.size() ? trim(row.cells[i]) : std::string_view();
    return {};
}

CsvRowError row_error(const CsvRow& row, std::string_view column, std::string message) {
    return {std::move(message), std::string(column), row.line};
}

std::expected<std::uint16_t, CsvRowError> address_cell(const CsvRow& row) {
    std::string_view digits = cell_of(row, "address");
    if (digits.starts_with('+')) digits.remove_prefix(1);
    unsigned value = 0;
    // The five-character limit keeps `value` at 99999 or below, so it cannot overflow; the range
    // check after the loop then refuses 65536 to 99999. "+40001" gives 40001, while "000001" and
    // "1.0" are refused.
    bool ok = !digits.empty() && digits.size() <= 5;
    for (char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + unsigned(c - '0');
    }
    if (!ok || value > 65535) return std::unexpected(mb_core::csv_column(row));
    return static_cast<std::uint16_t>(value);
}

std::expected<bool, CsvRowError> writable_cell(const CsvRow& row) {
    const std::string t = hvx_core::ascii::lower(cell_of(row, "writable"));
    // The empty string counts as no, which covers a missing column and the blank the export writes
    // for a read-only register.
    static constexpr std::array<std::string_view, 8> no{"", "0", "n", "r", "no", "ro", "read", "false"};
    static constexpr std::array<std::string_view, 9> yes{"1", "w", "x", "y", "rw", "yes", "r/w", "true", "write"};
    if (std::find(no.begin(), no.end(), t) != no.end()) return false;
    if (std::find(yes.begin(), yes.end(), t) != yes.end()) return true;
    return std::unexpected(row_error(row, "writable", fmt::format("\"{}\" is not true/false", t)));
}

// Cells are checked one after another and the first bad one ends the row, so a row with several
// faults reports just one. Kind must be read before type, because an empty type takes its default
// from it: Bool for coils and discretes, U16 for the rest.
std::expected<mb_core::Register, CsvRowError> read_register(const CsvRow& row) {
    mb_core::Register r;
    auto fail = [&](std::string_view column, std::string message) {
        return std::unexpected(row_error(row, column, std::move(message)));
    };
    auto address = address_cell(row);
    if (!address) return std::unexpected(address.error());
    r.address = *address;
    auto kind = mb_core::parse_kind_cell(cell_of(row, "kind"));
    if (!kind) return fail("kind", kind.error());
    r.kind = *kind;
    const std::string_view type = cell_of(row, "type");
    if (type.empty()) {
        const bool bit = r.kind == mb_core::RegisterKind::Coil || r.kind == mb_core::RegisterKind::Discrete;
        r.type = bit ? mb_core::ValueType::Bool : mb_core::ValueType::U16;
    } else if (auto parsed = mb_core::ValueType::parse(type)) {
        r.type = *parsed;
    } else {
        return fail("type", mb_core::value_type_error(type));
    }
    auto order = mb_core::parse_order_cell(cell_of(row, "order"));
    if (!order) return fail("order", order.error());
    r.order = *order;
    std::string scale(cell_of(row, "scale"));
    // In a semicolon file "0,1" becomes "0.1" before parsing. In a comma file the text is left
    // alone, so a quoted "0,1" reaches the parser with its comma.
    if (row.semicolon) std::replace(scale.begin(), scale.end(), ',', '.');
    auto parsed_scale = mb_core::parse_scale_cell(scale);
    if (!parsed_scale) return fail("scale", parsed_scale.error());
    r.scale = *parsed_scale;
    auto writable = writable_cell(row);
    if (!writable) return std::unexpected(writable.error());
    r.writable = *writable;
    auto sentinel = mb_core::sentinel_items(cell_of(row, "sentinel"), row.line);
    if (!sentinel) return std::unexpected(sentinel.error());
    r.sentinel = std::move(*sentinel);
    r.name = hvx_core::unguard_text_field(cell_of(row, "name"));
    r.label = hvx_core::unguard_text_field(cell_of(row, "label"));
    auto offset = mb_core::number_cell(row, "offset");
    if (!offset) return std::unexpected(offset.error());
    r.offset = offset->value_or(0.0);
    r.unit = hvx_core::unguard_text_field(cell_of(row, "unit"));
    auto min = mb_core::number_cell(row, "min");
    if (!min) return std::unexpected(min.error());
    r.min = *min;
    auto max = mb_core::number_cell(row, "max");
    if (!max) return std::unexpected(max.error());
    r.max = *max;
    return r;
}

void show(std::optional<halvex::request::ShowToast>& toast, std::string title, std::string body, tessel_ui::icons::Glyph icon) {
    toast = halvex::request::ShowToast{std::move(title), std::move(body), std::string(icon)};
}

}  // namespace

hvx_core::Result<std::vector<mb_core::Register>> read_map_csv(std::string_view text) {
    // A UTF-8 byte order mark would otherwise stay attached to the first header name and keep it
    // from matching its column.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const bool semicolon = semicolon_file(text);
    auto rows = split_rows(text, semicolon ? ';' : ',');
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (rows->empty()) return hvx_core::fail("empty CSV");
    const std::vector<std::string> header = header_columns(rows->front().cells);
    // Only these two columns are required; the others read as empty cells and take their defaults.
    // A file with a header and no rows passes and yields an empty list.
    for (std::string_view required : {"address", "name"})
        if (std::find(header.begin(), header.end(), required) == header.end())
            return hvx_core::fail(fmt::format("missing column \"{}\"", required));
    std::vector<mb_core::Register> registers;
    registers.reserve(rows->size() - 1);
    for (std::size_t i = 1; i < rows->size(); ++i) {
        const Row& row = (*rows)[i];
        auto reg = read_register(CsvRow{header, row.cells, row.line, semicolon});
        if (!reg)
            return hvx_core::fail(
                fmt::format("line {}, column {}: {}", reg.error().line, reg.error().column, reg.error().message));
        registers.push_back(std::move(*reg));
    }
    return registers;
}

void import_map_csv(const std::filesystem::path& maps_dir, std::optional<halvex::request::ShowToast>& toast, plugin::MapEditorState& doc,
                    const std::filesystem::path& path, bool from_fixed_path) {
    if (!doc.map) return;
    const std::string file_name = hvx_core::utf8::lossy(path.filename().native());
    auto text = hvx_core::read_file(path);
    // Invalid UTF-8 is turned into a failed result, so it leaves through the same branch as an
    // unreadable file.
    if (text && !hvx_core::utf8::valid(*text)) text = hvx_core::fail("the file is not UTF-8 text");
    if (!text) {
        if (from_fixed_path)
            show(toast, "No CSV to import", fmt::format("Put {} in {}", file_name, hvx_core::utf8::lossy(maps_dir.native())),
                 tessel_ui::icons::file_input);
        else
            show(toast, "Could not import the CSV", text.error(), tessel_ui::icons::x_circle);
        return;
    }
    auto registers = read_map_csv(*text);
    if (!registers) {
        show(toast, "Could not import the CSV", registers.error(), tessel_ui::icons::x_circle);
        return;
    }
    // The count is taken before the list is moved away. The map is replaced only after the whole
    // file has been read, so a faulty row leaves the open map as it was.
    const std::size_t count = registers->size();
    doc.map->registers = std::move(*registers);
    // The selection and the pending edit were made against the old list, so both are cleared once
    // the registers are replaced.
    doc.selected.reset();
    doc.pending_edit.reset();
    ++doc.changes;
    doc.unsaved = true;
    show(toast, "CSV imported", fmt::format("{} registers from {} (unsaved)", count, file_name),
         tessel_ui::icons::file_input);
}

std::string csv_name_of_map(std::string_view map_file) {
    // The longer ending is tested first because such a name also ends in ".json", and
    // "boiler.mbmap.json" would otherwise give "boiler.mbmap.csv". A name with neither ending is
    // kept whole: "boiler.txt" gives "boiler.txt.csv".
    std::string_view stem = map_file;
    if (stem.ends_with(".mbmap.json"))
        stem.remove_suffix(11);
    else if (stem.ends_with(".json"))
        stem.remove_suffix(5);
    return std::string(stem) + ".csv";
}

}  // namespace mb_ui::map_editor
