#include <hvx_core/csv_records.hpp>

#include <hvx_core/utf8.hpp>

namespace hvx_core {

CsvRecords read_csv_records(std::string_view raw) {
    const std::string text = utf8::lossy(raw);
    CsvRecords out;
    CsvRecord record;
    std::string field;
    std::size_t line = 1;
    bool quoted = false;
    bool fresh_line = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        fresh_line = false;
        if (c == '\n') ++line;
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else
                quoted = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            record.fields.push_back(std::move(field));
            field.clear();
            out.records.push_back(std::move(record));
            record = CsvRecord{line, {}};
            fresh_line = true;
        } else if (c != '\r') {
            field += c;
        }
    }
    if (fresh_line) return out;
    out.last_unterminated = true;
    out.cut_line = record.line;
    if (quoted) {
        out.ends_in_quotes = true;
    } else {
        record.fields.push_back(std::move(field));
        out.records.push_back(std::move(record));
    }
    return out;
}

}  // namespace hvx_core
