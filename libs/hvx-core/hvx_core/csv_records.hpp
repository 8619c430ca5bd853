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

}  // namespace hvx_core
