// The demo decoder's sample frames by id, and rows as "name: value" lines, for the decoder tests.
#pragma once

#include <halvex/demo/decoder/catalogue.hpp>
#include <halvex/demo/decoder/rows.hpp>

#include <hvx_core/hex_text.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo_decoder_test {

inline std::vector<std::uint8_t> sample(std::string_view id) {
    for (const auto& frame : halvex::demo::decode::sample_frames())
        if (frame.id == id) return hvx_core::hex::parse_pasted(frame.hex);
    ADD_FAILURE() << "no sample " << id;
    return {};
}

inline std::vector<std::uint8_t> hex(std::string_view text) { return hvx_core::hex::parse_pasted(text); }

inline std::vector<std::string> lines(const halvex::demo::decode::Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.name + ": " + row.value);
    return out;
}

}  // namespace demo_decoder_test
