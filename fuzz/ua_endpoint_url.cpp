// Endpoint URLs from users, discovery answers and project files: read or refused without a crash;
// one that is read is written as a URL that reads back to the same parts.
#include <ua/wire/url.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto url = ua::wire::parse_endpoint_url(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!url) return 0;
    auto again = ua::wire::parse_endpoint_url(ua::wire::endpoint_url_text(url->host, url->port, url->path));
    if (!again || !(*again == *url)) std::abort();
    return 0;
}
