// Reading back the CSV files our exports and recordings write (the reverse of csv_field.hpp):
// fields split at commas, double-quoted fields with doubled quotes and line breaks inside, records
// ended by a line feed (a carriage return outside quotes is dropped). The text is taken as UTF-8,
// ill-formed bytes replaced by U+FFFD, so that a file cut inside a character by a crash still reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hvx_core {

struct CsvRecord {
    std::size_t line = 1;  // where the record starts, from 1
    std::vector<std::string> fields;
};

struct CsvRecords {
    std::vector<CsvRecord> records;
    // The text ends inside a quoted field; that record is left out.
    bool ends_in_quotes = false;
    // The text does not end with a line feed outside quotes: its last record (kept in `records`
    // unless it ends in quotes) was cut off; it starts at line `cut_line`.
    bool last_unterminated = false;
    std::size_t cut_line = 0;
};

CsvRecords read_csv_records(std::string_view text);

// The same reading for a text that comes in pieces (a file read block by block): it holds only the
// record in progress and the records that ended in the last piece.
class CsvRecordReader {
public:
    // Takes the next piece, which may be cut anywhere, even inside a character; the records that
    // ended in it are in `records()` until the next call.
    void feed(std::string_view piece);
    // After the last piece: the records that ended in what was held back, the cut-off last record
    // as `read_csv_records` gives it, and the flags of the end.
    CsvRecords finish();
    std::vector<CsvRecord>& records() { return done_; }

private:
    // Whole lines (or the end of the text), so that a character is never split.
    void parse(std::string_view text);

    std::string held_;  // the bytes after the last line feed of the pieces so far
    std::vector<CsvRecord> done_;
    CsvRecord record_;
    std::string field_;
    std::size_t line_ = 1;
    bool quoted_ = false;
    bool fresh_line_ = true;
};

}  // namespace hvx_core
