/*
 * Takes apart the variant in a TagReading, once into a display text and once into an optional
 * Reading for the gateway check. Neither function keeps state, and both deal with the states that
 * have no value apart from real readings.
 */
#include "fusion/value_text.hpp"

#include "fmt/display.hpp"

namespace halvex {
namespace {

std::string integer_text(std::int64_t v) {
    // The magnitude as unsigned, so that the most negative value prints too.
    const std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    // For -9223372036854775808 the unsigned subtraction gives 9223372036854775808, which an
    // int64_t cannot hold; the sign is put back here.
    std::string out = v < 0 ? "-" : "";
    out += display::grouped_integer(magnitude);
    return out;
}

}  // namespace

std::string display::value_text(const TagReading& reading) {
    if (std::holds_alternative<tag_state::Offline>(reading)) return "offline";
    if (std::holds_alternative<tag_state::NoValueYet>(reading)) return "\u2014";
    // std::get throws for any other alternative, so both states without a value must have returned
    // above.
    const auto& value = std::get<Reading>(reading).value;
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return integer_text(*i);
    if (const double* f = std::get_if<double>(&value)) return display::number_text(*f);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return display::hex_with_spaces(std::get<std::vector<std::uint8_t>>(value));
}

std::optional<Reading> fusion::comparable_reading(const TagReading& reading, std::int64_t now_ms) {
    if (const auto* r = std::get_if<Reading>(&reading)) return *r;
    if (const auto* offline = std::get_if<tag_state::Offline>(&reading)) {
        Reading idle;
        // Set explicitly, so that the value is a text whichever alternative a new Reading starts
        // with.
        idle.value = std::string();
        idle.detail = offline->message;
        idle.quality = halvex::Quality::Idle;
        idle.stale = false;
        idle.read_at = now_ms;
        return idle;
    }
    return std::nullopt;
}

}  // namespace halvex
