// Register-map CSV cells, as a spreadsheet leaves them: every cell reader returns a value or a
// sentence, a value means what the reader promises, and an exported cell reads back as its text.
#include <mb_core/map_csv.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The text of one exported cell, without its quotes.
std::string unquote(std::string_view cell) {
    if (!cell.starts_with('"')) return std::string(cell);
    check(cell.size() >= 2 && cell.ends_with('"'));
    std::string out;
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        out.push_back(cell[i]);
        if (cell[i] == '"') {
            check(cell[i + 1] == '"');
            ++i;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string cell;
    mb_core::csv_write_cell(text, cell);
    check(unquote(cell) == text);

    if (auto kind = mb_core::parse_kind_cell(text); !kind) check(!kind.error().empty());
    if (auto order = mb_core::parse_order_cell(text); !order) check(!order.error().empty());
    if (auto scale = mb_core::parse_scale_cell(text)) {
        check(std::isfinite(scale->value) && scale->value != 0.0);
    } else {
        check(!scale.error().empty());
    }

    const std::vector<std::string> header{"address", "offset"};
    const std::vector<std::string> cells{std::string(text), std::string(text)};
    for (bool semicolon : {false, true}) {
        const mb_core::CsvRow row{header, cells, 7, semicolon};
        if (auto n = mb_core::number_cell(row, "offset"); !n) check(n.error().column == "offset" && n.error().line == 7);
        check(mb_core::csv_column(row).column == "address");
    }

    if (auto items = mb_core::sentinel_items(text, 3)) {
        std::string joined;
        for (std::int64_t v : *items) joined += std::to_string(v) + ";";
        auto again = mb_core::sentinel_items(joined, 3);
        check(again && *again == *items);
    } else {
        check(items.error().column == "sentinel" && !items.error().message.empty());
    }
    return 0;
}
