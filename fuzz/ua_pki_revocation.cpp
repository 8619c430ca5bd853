// Revocation lists in a PKI folder, DER or PEM, as anyone who can write there may leave them: a
// list that cannot be read or whose signature does not verify is skipped, without a crash.
#include <ua/pki/revocation.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct Fixture {
    std::filesystem::path folder;
    ua::pki::Identity issuer;
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const Fixture& fixture() {
    static const Fixture f = [] {
        ua::pki::SelfSignedRequest request;
        request.key_bits = 2048;
        request.validity_days = 30;
        request.common_name = "fuzz issuer";
        auto made = ua::pki::create_self_signed(request);
        if (!made) std::abort();
        auto folder = std::filesystem::temp_directory_path() / ("halvex-fuzz-crl-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return Fixture{folder, std::move(*made)};
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fixture& f = fixture();
    {
        std::ofstream out(f.folder / "list.crl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::filesystem::path folders[] = {f.folder};
    // A list not signed by the issuer's key never revokes.
    (void)ua::pki::revoked(f.issuer.certificate, f.issuer.certificate, folders);
    return 0;
}
