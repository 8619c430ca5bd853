// ISO 8601 times and status-code texts as filters and recordings hold them: read or refused
// without a crash; a time that is read is shown as a text that reads back to the same ticks, and a
// status code's recording text reads back to the same code.
#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/status.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace text = opc_core::codec::text;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto ticks = text::parse_iso8601_utc(input)) {
        auto shown = text::format_datetime(*ticks);
        if (!shown || text::parse_iso8601_utc(*shown) != ticks) std::abort();
    }
    if (auto code = text::parse_status_code(input)) {
        if (text::parse_status_code(text::status_csv_text(*code).str()) != code) std::abort();
    }
    return 0;
}
