// The Modbus decoders of the offline decoder page and its ready-made sample frames, built from the
// example register maps so that byte counts, CRCs and MBAP lengths are those of real frames.
#pragma once

#include <mb_ui/store/connection_store.hpp>

#include <mb_core/map.hpp>

#include <halvex/records.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mb_ui::proto {

// "mb-rtu" (Modbus RTU) and "mb-tcp" (Modbus TCP).
std::vector<halvex::DecoderInfo> decoders();

// One word per address from 0 up to the end of the highest register of `registers`, each register's
// value (by name, 0 when not listed) encoded into it; a value that does not encode leaves 0 words.
std::vector<std::uint16_t> word_image(const std::vector<const mb_core::Register*>& registers,
                                      const std::map<std::string, double>& values);

// The cold-room RTU response, the irrigation TCP response (only while the loaded irrigation map
// has input or holding registers), the exception reply and the clock write request.
std::vector<halvex::DecoderSample> sample_frames(const store::ConnectionStore& store);

}  // namespace mb_ui::proto
