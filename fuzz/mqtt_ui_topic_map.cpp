// Topic-map files (".mqmap.yaml") a user wrote by hand or was sent: any text is read or refused
// with an error on a line the text has, and whatever is read writes a file that reads back to the
// same map and writes the same text again.
#include "property.hpp"

#include <mqtt_ui/topic_maps/file.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

using namespace mqtt_ui::topic_maps;

std::size_t line_count(std::string_view text) {
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    return lines;
}

// The line an error such as "line 4: unknown key brokr" names, if it names one. An entry's own
// error starts with its tag, which may itself read "line 7".
std::optional<std::size_t> error_line(std::string_view error) {
    constexpr std::string_view prefix = "line ";
    if (!error.starts_with(prefix) || error.ends_with(": give a metric or a path")) return std::nullopt;
    std::size_t line = 0;
    const auto* begin = error.data() + prefix.size();
    if (std::from_chars(begin, error.data() + error.size(), line).ec != std::errc{}) return std::nullopt;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto doc = parse_map(text);
    if (!doc) {
        if (const auto line = error_line(doc.error())) check(*line >= 1 && *line <= line_count(text), "an error names a line of the text");
        return 0;
    }
    const std::string written = write_map(*doc, "plant.mqmap.yaml", "Plant broker");
    const auto back = parse_map(written);
    check(back.has_value(), "a written map reads back");
    check(*back == *doc, "a written map reads back unchanged");
    check(write_map(*back, "plant.mqmap.yaml", "Plant broker") == written, "writing is stable");
    return 0;
}
