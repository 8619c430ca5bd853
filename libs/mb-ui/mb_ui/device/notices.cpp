/*
 * Turns connection state, unit state and readings into the texts, tones and buttons of device
 * notices; nothing is drawn here. link_notice explains why values may be old, unit_summary reports
 * alarms found in the readings themselves, and cached_summary keeps that result until the revision
 * changes. Reading times are found by stepping back from the local time of day by an age on the
 * engine's clock, so both figures in NoticeClocks should be taken at the same moment.
 */
#include <mb_ui/device/notices.hpp>

#include <mb_ui/device/chart_model.hpp>
#include <mb_ui/views/widgets.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

namespace mb_ui::device {
namespace {

namespace value = mb_core::value;
using mb_engine::conn::ConnState;

constexpr std::int64_t day_seconds = 86'400;

std::optional<std::uint64_t> newest_reading(const mb_engine::model::UnitModel& unit) {
    std::optional<std::uint64_t> newest;
    for (const auto& r : unit.readings)
        if (r && (!newest || r->time_us > *newest)) newest = r->time_us;
    return newest;
}

// " and rising" or " and falling" when the newest of more than 10 values differs from the one 10
// places before it by more than 0.05.
template <class History>
std::string_view trend(const History& values) {
    const std::size_t n = values.size();
    // Eleven values are the least that reach ten places back: with n = 11, index 10 is compared
    // with index 0.
    if (n <= 10) return {};
    const float newest = values[n - 1];
    const float before = values[n - 11];
    if (newest > before + 0.05f) return " and rising";
    if (newest < before - 0.05f) return " and falling";
    return {};
}

}  // namespace

std::int64_t local_day_seconds_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would use shared static storage.
    // A local time of 23:59:55 gives 86395.
    localtime_r(&now, &local);
    return std::int64_t(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string reading_clock(std::optional<std::uint64_t> at_us, const NoticeClocks& clocks) {
    if (!at_us) return "none yet";
    // A reading stamped later than the engine clock counts as age 0; the unsigned subtraction
    // would otherwise wrap to a huge number.
    const std::int64_t age = clocks.engine_us > *at_us ? std::int64_t((clocks.engine_us - *at_us) / 1'000'000) : 0;
    // A C++ remainder keeps the sign, so a day is added before the second one. At 00:00:10 a
    // reading 15 s old gives -5, then 86395, shown as 23:59:55.
    const std::int64_t t = ((clocks.local_day_seconds - age) % day_seconds + day_seconds) % day_seconds;
    return fmt::format("{:02}:{:02}:{:02}", t / 3600, t / 60 % 60, t % 60);
}

// The first match wins: a failed link, a closed one, then a silent unit. A disconnected simulator
// gets no notice of its own and goes on to the unit check.
std::optional<DeviceNotice> link_notice(const mb_engine::ConnectionProfile& profile, const ConnState& link,
                                        const mb_engine::model::UnitModel& unit, const NoticeClocks& clocks) {
    if (const auto* failed = std::get_if<ConnState::Failed>(&link.value)) {
        const std::uint64_t age = clocks.engine_us > failed->at_us ? clocks.engine_us - failed->at_us : 0;
        std::string body = fmt::format("Last try {}; nothing is polled until it connects.", views::age_text(age));
        if (failed->hint) body += " " + *failed->hint;
        return DeviceNotice{NoticeTone::Danger, views::banner_headline(profile, failed->message) + ".", std::move(body),
                            {NoticeButton::EditConnection, NoticeButton::Retry}};
    }
    if (std::holds_alternative<ConnState::Disconnected>(link.value) && !profile.transport.is_simulator())
        return DeviceNotice{NoticeTone::Warning, "Not connected.",
                            fmt::format("{} is not connected: nothing is polled, and the values below are the last read, if any.",
                                        profile.name),
                            {NoticeButton::Connect}};
    const auto* silent = std::get_if<mb_engine::model::UnitStatus::NotAnswering>(&unit.status.value);
    if (!silent) return std::nullopt;
    const std::uint64_t wait_us = silent->retry_at_us > clocks.engine_us ? silent->retry_at_us - clocks.engine_us : 0;
    // Rounds up, so 1.2 s left reads as 2 s, and 0 appears only once the retry is due.
    const std::uint64_t wait_s = (wait_us + 999'999) / 1'000'000;
    return DeviceNotice{NoticeTone::Danger, fmt::format("Unit {} is not answering.", unit.unit),
                        fmt::format("{} timeouts of {} ms in a row; polling backs off and tries again in {} s. Values below "
                                    "are the last good read, {}.",
                                    silent->timeouts, profile.timeout_ms, wait_s, reading_clock(newest_reading(unit), clocks)),
                        {NoticeButton::Bus, NoticeButton::TryNow}};
}

// A warning needs a non-zero alarm_code or a set door_open or alarm bit; the room temperature only
// adds context and raises no notice alone. Registers, readings and histories are matched by index.
std::optional<DeviceNotice> unit_summary(const mb_core::Map& map, const mb_engine::model::UnitModel& unit) {
    std::optional<std::string> alarm;
    std::vector<std::pair<std::size_t, std::string_view>> bits;
    std::string room;
    bool room_seen = false;
    for (std::size_t i = 0; i < map.registers.size(); ++i) {
        const auto& reg = map.registers[i];
        if (i >= unit.readings.size() || !unit.readings[i]) continue;
        const auto formatted = value::format_value(reg, unit.readings[i]->words);
        if (reg.type.tag == mb_core::ValueType::Bits) {
            // A label's position is its bit number: with "alarm" at position 2, the value 5
            // (binary 101) has it set.
            if (const auto* flags = std::get_if<value::Eng::Flags>(&formatted.eng.value))
                for (std::size_t b = 0; b < reg.bits.size() && b < 16; ++b)
                    if ((reg.bits[b] == "door_open" || reg.bits[b] == "alarm") && (flags->value >> b & 1u))
                        bits.emplace_back(b, reg.bits[b]);
        } else if (reg.type.tag == mb_core::ValueType::Enum && reg.name == "alarm_code") {
            // Code 0 raises nothing. A code 7 without a label becomes "alarm_code 7: unknown.",
            // and a later match replaces an earlier one.
            if (const auto* code = std::get_if<value::Eng::Enum>(&formatted.eng.value); code && code->value != 0) {
                const auto label = reg.enum_labels.find(code->value);
                alarm = fmt::format("{} {}: {}.", reg.name, code->value,
                                    label == reg.enum_labels.end() ? std::string("unknown") : label->second);
            }
        }
        // Only the first temp_room with a reading is considered, even when its value turns out not
        // to be numeric.
        if (reg.name == "temp_room" && !room_seen) {
            room_seen = true;
            if (const auto number = formatted.eng.numeric()) {
                std::string_view rising;
                if (i < unit.histories.size()) rising = trend(unit.histories[i].values);
                room = fmt::format("Room at {} {}{}; ", value::format_decimal(*number, chart::register_decimals(reg)),
                                   reg.unit, rising);
            }
        }
    }
    if (!alarm && bits.empty()) return std::nullopt;
    std::string body = room;
    for (const auto& [bit, label] : bits) body += fmt::format("status bit {} {} is set; ", bit, label);
    if (body.ends_with("; ")) body.resize(body.size() - 2);
    body += ".";
    return DeviceNotice{NoticeTone::Warning, alarm.value_or(std::string()), std::move(body), {}};
}

const std::optional<DeviceNotice>& cached_summary(SummaryCache& cache, std::uint64_t revision, const mb_core::Map& map,
                                                  const mb_engine::model::UnitModel& unit) {
    // Only the revision is compared, so it must change whenever the map or the unit passed in
    // does. An empty summary is cached too, which is why `valid` is a separate flag.
    if (!cache.valid || cache.revision != revision) {
        cache.summary = unit_summary(map, unit);
        cache.revision = revision;
        cache.valid = true;
    }
    return cache.summary;
}

DeviceNotice map_note_notice(std::string_view note) { return {NoticeTone::Info, std::string(), std::string(note), {}}; }

DeviceNotice map_load_notice(std::string_view map_file, const std::optional<std::string>& error) {
    return {NoticeTone::Danger, fmt::format("{} could not be loaded.", map_file), error.value_or("not loaded"), {}};
}

}  // namespace mb_ui::device
