// The OPC UA decoder's built-in examples: five UA TCP chunks a user can decode without a server (a
// PublishResponse with data changes, a ReadRequest, a hello, an error message and a chunk cut
// short), kept as hexadecimal text so that the table reads like a capture; and the hex text a
// sample chip of the decoder page loads.
#pragma once

#include <halvex/records.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::trace {
struct TracePage;
}  // namespace opc_ui::trace

namespace opc_ui::decoder {

struct SampleText {
    std::string_view name;   // "publish"; the application's id is "ua-" and the name
    std::string_view title;  // the chip's text
    std::string_view hex;    // two digits per byte, one blank between bytes
};

// In chip order: publish, read, hello, err, broken.
std::span<const SampleText> decoder_sample_texts();

// The samples as the application's decoder page lists them; a text that is not hex gives no bytes.
std::vector<halvex::DecoderSample> decoder_samples();

// The hex text a sample chip loads. The PublishResponse chip prefers the real thing: the newest
// PublishResponse with notification data in the bench simulator's trace, so that a user sees the
// bench's own values; the built-in sample stands in while there is none.
// `index` counts the chips (0 to 4); one past them gives the empty text.
std::string sample_text(const trace::TracePage& traces, std::size_t index);

}  // namespace opc_ui::decoder
