#include <hvx_core/csv_records.hpp>

#include <hvx_core/utf8.hpp>

#include <iterator>

namespace hvx_core {
namespace {

// (A plain test: find_first_of with a set walks the set for every byte.)
bool special(char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; }

}  // namespace

CsvRecords read_csv_records(std::string_view raw) {
    CsvRecordReader reader;
    reader.feed(raw);
    std::vector<CsvRecord> records = std::move(reader.records());
    CsvRecords out = reader.finish();
    records.insert(records.end(), std::make_move_iterator(out.records.begin()), std::make_move_iterator(out.records.end()));
    out.records = std::move(records);
    return out;
}

void CsvRecordReader::feed(std::string_view piece) {
    done_.clear();
    // A line feed never sits inside a UTF-8 sequence, so whole lines can be checked on their own.
    const auto last_line_feed = piece.rfind('\n');
    if (last_line_feed == std::string_view::npos) {
        held_.append(piece);
        return;
    }
    if (held_.empty()) {
        parse(piece.substr(0, last_line_feed + 1));
    } else {
        held_.append(piece.substr(0, last_line_feed + 1));
        parse(held_);
        held_.clear();
    }
    held_.assign(piece.substr(last_line_feed + 1));
}

CsvRecords CsvRecordReader::finish() {
    done_.clear();
    parse(held_);
    held_.clear();
    CsvRecords out;
    out.records = std::move(done_);
    if (fresh_line_) return out;
    out.last_unterminated = true;
    out.cut_line = record_.line;
    if (quoted_) {
        out.ends_in_quotes = true;
    } else {
        record_.fields.push_back(std::move(field_));
        out.records.push_back(std::move(record_));
    }
    return out;
}

void CsvRecordReader::parse(std::string_view raw) {
    std::string repaired;
    std::string_view text = raw;
    if (!utf8::valid(raw)) text = repaired = utf8::lossy(raw);
    std::size_t i = 0;
    while (i < text.size()) {
        if (quoted_) {
            // Up to the next quote in one step.
            const auto quote = text.find('"', i);
            const auto end = quote == std::string_view::npos ? text.size() : quote;
            for (std::size_t k = i; k < end; ++k)
                if (text[k] == '\n') ++line_;
            field_.append(text.substr(i, end - i));
            fresh_line_ = false;
            if (quote == std::string_view::npos) return;
            if (quote + 1 < text.size() && text[quote + 1] == '"') {
                field_ += '"';
                i = quote + 2;
            } else {
                quoted_ = false;
                i = quote + 1;
            }
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !special(text[end])) ++end;
        const auto special = end < text.size() ? end : std::string_view::npos;
        field_.append(text.substr(i, end - i));
        if (end > i) fresh_line_ = false;
        if (special == std::string_view::npos) return;
        const char c = text[special];
        i = special + 1;
        fresh_line_ = false;
        if (c == '"') {
            quoted_ = true;
        } else if (c == ',') {
            record_.fields.push_back(std::move(field_));
            field_.clear();
        } else if (c == '\n') {
            ++line_;
            record_.fields.push_back(std::move(field_));
            field_.clear();
            done_.push_back(std::move(record_));
            record_ = CsvRecord{line_, {}};
            record_.fields.reserve(done_.back().fields.size());  // records are mostly alike
            fresh_line_ = true;
        }
    }
}

}  // namespace hvx_core
