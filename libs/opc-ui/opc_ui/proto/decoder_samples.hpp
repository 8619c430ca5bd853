// The OPC UA decoder's built-in examples: five UA TCP chunks a user can decode without a server (a
// PublishResponse with data changes, a ReadRequest, a hello, an error message and a chunk cut
// short), kept as hexadecimal text so that the table reads like a capture.
#pragma once

#include <halvex/records.hpp>

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace opc_ui::proto {

struct SampleText {
    std::string_view name;   // "publish"; the application's id is "ua-" and the name
    std::string_view title;  // the chip's text
    std::string_view hex;    // two digits per byte, one blank between bytes
};

// In chip order: publish, read, hello, err, broken.
std::span<const SampleText> decoder_sample_texts();

// The samples as the application's decoder page lists them; a text that is not hex gives no bytes.
std::vector<halvex::DecoderSample> decoder_samples();

}  // namespace opc_ui::proto
