// A user's private key file for a certificate login, as the user picked it: PKCS#8 or PKCS#1, plain,
// in the older encrypted PEM form or as encrypted PKCS#8. Any file is read into a key or refused
// with a key error, with the passphrase the seeds were encrypted with and without one; a key that
// loads has bits, and a plain text that needs no passphrase reads the same with one.
#include "property.hpp"

#include <opc_engine/userkey/user_key.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

namespace fs = std::filesystem;
using namespace opc_engine::userkey;

const fs::path& key_file() {
    static const fs::path path = fuzz::scratch_folder("opc-user-key-fuzz") / "key.pem";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(key_file(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        if (!out) std::abort();
    }
    const std::optional<std::string> passphrase = std::string("fuzz-passphrase");
    if (auto key = load_user_key(key_file(), passphrase)) check(key->bits() > 0, "a loaded key has bits");
    else (void)key.error().text();

    const auto without = to_plain_pem(text, std::nullopt);
    if (without) {
        const auto with = to_plain_pem(text, passphrase);
        check(with && *with == *without, "a plain key reads the same with a passphrase");
    }
    return 0;
}
