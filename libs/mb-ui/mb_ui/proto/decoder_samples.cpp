/*
 * Supplies the decoder page with its two decoder names and its sample frames. sample_frames asks
 * cold_room_response and irrigation_response for frames built from register maps: each picks
 * registers and example values, word_image lays the values out by address, read_reply_pdu turns
 * the words into a reply, and the mb_core framing call wraps it. The exception and the clock write
 * are fixed bytes instead. Nothing is kept between calls, so the irrigation sample follows the map
 * loaded at that moment.
 */
#include <mb_ui/proto/decoder_samples.hpp>

#include <mb_core/examples.hpp>
#include <mb_core/frame.hpp>
#include <mb_core/value.hpp>

#include <algorithm>

namespace mb_ui::proto {
namespace {

constexpr std::string_view irrigation_file = "irrigation-plc.mbmap.json";

// A read-holding-registers reply PDU carrying `words` high byte first.
std::vector<std::uint8_t> read_reply_pdu(const std::vector<std::uint16_t>& words) {
    // The byte count has one byte to fit in, so `words` may hold at most 127 entries; five words
    // give a count of 10.
    std::vector<std::uint8_t> pdu{0x03, static_cast<std::uint8_t>(words.size() * 2)};
    for (auto w : words) {
        pdu.push_back(static_cast<std::uint8_t>(w >> 8));
        pdu.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return pdu;
}

std::vector<std::uint8_t> cold_room_response() {
    const mb_core::Map map = mb_core::examples::cold_room_map();
    // Keys must equal the register names of the map: word_image encodes 0 for a register it finds
    // no key for and ignores a key that no register has, so a renamed register turns to 0 without
    // an error.
    const std::map<std::string, double> values{
        {"temp_room", -18.4},       {"temp_evaporator", -25.0}, {"temp_aux", 3276.7},          {"setpoint", -18.0},
        {"differential", 2.0},      {"status", 3},              {"alarm_code", 0},             {"defrost_interval", 6},
        {"defrost_end_temp", 8},    {"defrost_max_time", 30},   {"compressor_hours", 18342},   {"energy_total", 4152.439453125},
        {"time_of_day", 0},         {"clock_day", 13},          {"clock_month", 10},           {"clock_year", 26},
        {"clock_hour", 0},          {"clock_minute", 55}};
    std::vector<const mb_core::Register*> all;
    for (const auto& r : map.registers) all.push_back(&r);
    return mb_core::frame::rtu_frame(10, read_reply_pdu(word_image(all, values)));
}

std::optional<std::vector<std::uint8_t>> irrigation_response(const store::ConnectionStore& store) {
    const auto it = store.maps.find(std::string(irrigation_file));
    if (it == store.maps.end()) return std::nullopt;
    const auto* loaded = std::get_if<std::shared_ptr<const mb_core::Map>>(&it->second);
    // The entry may hold something other than a map, or a null pointer; both count as not loaded,
    // and the sample is left out.
    if (!loaded || !*loaded) return std::nullopt;
    std::vector<const mb_core::Register*> words;
    for (const auto& r : (*loaded)->registers)
        if (r.kind == mb_core::RegisterKind::Input || r.kind == mb_core::RegisterKind::Holding) words.push_back(&r);
    if (words.empty()) return std::nullopt;
    const std::map<std::string, double> values{{"ec", 1840.0},        {"ph", 6.12},       {"flow", 184.2},
                                               {"program", 3},        {"tank_level", 71.4}, {"next_start", 1260},
                                               {"line_pressure", 2.35}};
    return mb_core::frame::mbap_frame(42, 1, read_reply_pdu(word_image(words, values)));
}

}  // namespace

std::vector<halvex::DecoderInfo> decoders() { return {{"mb-rtu", "Modbus RTU"}, {"mb-tcp", "Modbus TCP"}}; }

std::vector<std::uint16_t> word_image(const std::vector<const mb_core::Register*>& registers,
                                      const std::map<std::string, double>& values) {
    std::size_t end = 0;
    // A two-word register at address 5 raises `end` to 7, so addresses below the first register
    // are part of the image too, as zeros.
    for (const auto* r : registers) end = std::max<std::size_t>(end, std::size_t(r->address) + r->word_count());
    std::vector<std::uint16_t> image(end, 0);
    for (const auto* r : registers) {
        const auto value = values.find(r->name);
        auto words = mb_core::value::encode_value(*r, value == values.end() ? 0.0 : value->second);
        if (!words) continue;
        // `end` covers every register's address, so the subtraction can't wrap. The minimum keeps
        // the copy inside the image should the encoder return more words than word_count()
        // promised.
        const std::size_t n = std::min(words->size(), image.size() - r->address);
        std::copy_n(words->begin(), n, image.begin() + r->address);
    }
    return image;
}

std::vector<halvex::DecoderSample> sample_frames(const store::ConnectionStore& store) {
    std::vector<halvex::DecoderSample> out;
    out.push_back({"mb-rtu-resp", "RTU response, unit 10 cold room", cold_room_response()});
    if (auto tcp = irrigation_response(store)) out.push_back({"mb-tcp-resp", "TCP response, unit 1 irrigation PLC", *tcp});
    // This frame and the next are literals with their last two bytes written out, so a change to
    // their content needs a new CRC by hand; the frames above get theirs from the framing call.
    out.push_back({"mb-rtu-exc", "RTU exception 02, unit 30", {0x1E, 0x83, 0x02, 0xF1, 0x37}});
    out.push_back({"mb-rtu-req", "RTU request FC16, controller clock",
                   {0x0A, 0x10, 0x00, 0x0F, 0x00, 0x05, 0x0A, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x1A, 0x00, 0x0E, 0x00, 0x17,
                    0xF3, 0x5A}});
    return out;
}

}  // namespace mb_ui::proto
