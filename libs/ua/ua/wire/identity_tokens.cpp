/*
 * Maps each signature and encryption scheme to the URI that names it on the wire, as a view of a
 * string literal that stays valid for the whole run.
 */
#include <ua/wire/identity_tokens.hpp>

namespace ua::wire {

std::string_view signature_algorithm_uri(sec::AsymmetricSignature scheme) {
    switch (scheme) {
    case sec::AsymmetricSignature::None: return "";
    case sec::AsymmetricSignature::RsaPkcs1v15Sha1: return "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    case sec::AsymmetricSignature::RsaPkcs1v15Sha256: return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
    case sec::AsymmetricSignature::RsaPssSha256: return "http://opcfoundation.org/UA/security/rsa-pss-sha2-256";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new one is not handled.
    return "";
}

std::string_view encryption_algorithm_uri(sec::AsymmetricEncryption scheme) {
    switch (scheme) {
    case sec::AsymmetricEncryption::None: return "";
    case sec::AsymmetricEncryption::RsaPkcs1v15: return "http://www.w3.org/2001/04/xmlenc#rsa-1_5";
    case sec::AsymmetricEncryption::RsaOaepSha1: return "http://www.w3.org/2001/04/xmlenc#rsa-oaep";
    case sec::AsymmetricEncryption::RsaOaepSha256: return "http://opcfoundation.org/UA/security/rsa-oaep-sha2-256";
    }
    return "";
}

}  // namespace ua::wire
