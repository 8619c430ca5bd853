// Certificates and private keys from peers and PKI folders, DER or PEM: read or refused without a
// crash; a certificate that is read gives its fields and reads back from its own DER.
#include <ua/pki/certificate.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ua::pki;
    const ByteSpan bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto certificate : {Certificate::from_der(bytes), Certificate::from_pem(text)}) {
        if (!certificate) continue;
        (void)certificate->uris();
        (void)certificate->key_bits();
        (void)certificate->thumbprint();
        auto again = Certificate::from_der(certificate->der());
        if (!again || again->der() != certificate->der()) std::abort();
    }
    (void)PrivateKey::from_der(bytes);
    (void)PrivateKey::from_pem(text);
    return 0;
}
