// The secrets store file and its entries, as another process or a damaged disk may leave them: the
// file's object is read or refused, what is read formats and reads back to the same entries, and
// every entry text is decrypted or refused without a crash.
#include "secrets/encrypted_file.hpp"
#include "secrets/store_file.hpp"

#include <hvx_core/utf8.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvex::secrets;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The key is fixed: the entry parser runs before any authentication can fail.
    static const EncryptedFile store("/nonexistent-halvex-fuzz", Key{1, 2, 3});
    (void)store.decrypt_entry(text);
    // The store reads a file's object only after the file has passed its UTF-8 check, as here.
    if (!hvx_core::utf8::valid(text)) return 0;
    auto entries = parse_store_file(text);
    if (!entries) return 0;
    for (const auto& [name, entry] : *entries) (void)store.decrypt_entry(entry);
    const std::string written = format_store_file(*entries);
    auto again = parse_store_file(written);
    if (!again || format_store_file(*again) != written) std::abort();
    return 0;
}
