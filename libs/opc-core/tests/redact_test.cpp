// Masking the recorded copies: an ActivateSession request's clear-text secret in one chunk or
// spread over several, tokens that carry none, bodies that do not decode, and the nonces of
// OpenSecureChannel requests and responses under any policy.
#include <opc_core_testing/chunk_samples.hpp>

#include <opc_core/recording/redact.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace opc_core;
using namespace opc_core::recording::redact;
using chunk_samples::Bytes;

Variant signature() { return Variant{samples::make("SignatureData", {{"Algorithm", Variant{NullableString{}}}, {"Signature", Variant{NullableByteString{}}}})}; }

// `token_id` must be the binary encoding id that belongs to the structure in `identity`, such as
// 324 for a user name token, or the request would not decode as intended. The user token signature
// follows the token, so the secret is never the last thing in the chunk.
Bytes activate_session(std::uint16_t token_id, const Structure& identity) {
    const Structure request = samples::make(
        "ActivateSessionRequest", {{"RequestHeader", Variant{samples::request_header()}},
                                   {"ClientSignature", signature()},
                                   {"ClientSoftwareCertificates", samples::list({})},
                                   {"LocaleIds", samples::list({samples::text("en")})},
                                   {"UserIdentityToken", samples::boxed(ExtensionObject{NodeId{0, std::uint32_t{token_id}}, identity})},
                                   {"UserTokenSignature", signature()}});
    return chunk_samples::symmetric("MSG", 'F', 4, 4, chunk_samples::service(467, request));
}

// Eleven ASCII bytes; the split test below relies on there being more than four.
const std::string password = "s3cret-Pa55";

// Without an algorithm the token carries its password in clear text. Naming one marks the password
// as encrypted, although the fixture's bytes stay the same.
Bytes with_password(const char* algorithm = nullptr) {
    return activate_session(
        324, samples::make("UserNameIdentityToken",
                           {{"PolicyId", samples::text("username")},
                            {"UserName", samples::text("operator")},
                            {"Password", Variant{NullableByteString{ByteString(password.begin(), password.end())}}},
                            {"EncryptionAlgorithm", algorithm ? samples::text(algorithm) : Variant{NullableString{}}}}));
}

// Gives the haystack's size when the needle is absent, so the result needs a check before it is
// used as a position. The needle must be ASCII: where char is signed, a byte of 0x80 or more would
// compare as a negative number and never match.
std::size_t find(const Bytes& haystack, std::string_view needle) {
    return std::size_t(std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) - haystack.begin());
}

// `original` with the bytes of [start, end) replaced by the mask.
Bytes masked(Bytes original, std::size_t start, std::size_t end) {
    // Needs start <= end <= the size of `original`, which is the function's own copy, so the
    // caller's bytes stay as they were.
    std::fill(original.begin() + std::ptrdiff_t(start), original.begin() + std::ptrdiff_t(end), mask_byte);
    return original;
}

TEST(Redact, ThePasswordOfOneChunkIsMaskedInPlace) {
    const Bytes original = with_password();
    ASSERT_TRUE(starts_activate_session(original));
    const std::size_t at = find(original, password);
    ASSERT_LT(at, original.size());
    // Ranges are half-open and count from the start of the chunk, headers included.
    EXPECT_EQ(activate_session_secrets(original), (std::vector<ByteRange>{{at, at + password.size()}}));

    Bytes copy = original;
    // The masking works through pointers to the caller's chunks and changes them in place. It
    // returns one flag per chunk, in order, telling whether that chunk was changed.
    std::vector<Bytes*> chunks{&copy};
    EXPECT_EQ(mask_activate_session(chunks), std::vector<bool>{true});
    EXPECT_EQ(copy, masked(original, at, at + password.size()));
}

TEST(Redact, ThePasswordIsMaskedInWhicheverChunksItFallsInto) {
    const Bytes whole = with_password();
    const std::size_t at = find(whole, password);
    // Three chunks: the second one ends in the middle of the password.
    const Bytes body(whole.begin() + 24, whole.end());
    // `at` counts from the start of the whole message, while the cuts count within the body, hence
    // the 24 taken off. The 4 added leaves four password bytes in the second chunk: a password at
    // 124 would start at body offset 100 and be cut at 104.
    const std::size_t cut1 = 20, cut2 = at - 24 + 4;
    Bytes c1 = chunk_samples::symmetric("MSG", 'C', 4, 4, Bytes(body.begin(), body.begin() + std::ptrdiff_t(cut1)));
    Bytes c2 = chunk_samples::symmetric("MSG", 'C', 5, 4, Bytes(body.begin() + std::ptrdiff_t(cut1), body.begin() + std::ptrdiff_t(cut2)));
    Bytes c3 = chunk_samples::symmetric("MSG", 'F', 6, 4, Bytes(body.begin() + std::ptrdiff_t(cut2), body.end()));
    // Copies must be taken before the masking, which overwrites the chunks.
    const Bytes o1 = c1, o2 = c2, o3 = c3;
    std::vector<Bytes*> chunks{&c1, &c2, &c3};
    EXPECT_EQ(mask_activate_session(chunks), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(c1, o1);
    // The secret is found in the joined message and mapped back to each chunk. Four bytes are
    // masked at the end of the second chunk, and the other 11 - 4 = 7 at offsets 24 to 30 of the
    // third, right after its headers.
    EXPECT_EQ(c2, masked(o2, c2.size() - 4, c2.size()));
    EXPECT_EQ(c3, masked(o3, 24, 24 + password.size() - 4));
}

// An anonymous token has no secret, an encrypted password is not readable, and an X.509 token
// holds only a public certificate.
TEST(Redact, TokensWithoutAClearSecretStayAsTheyAre) {
    const Bytes anonymous = activate_session(321, samples::make("AnonymousIdentityToken", {{"PolicyId", samples::text("anonymous")}}));
    const Bytes encrypted = with_password("http://www.w3.org/2001/04/xmlenc#rsa-oaep");
    const Bytes x509 = activate_session(
        327, samples::make("X509IdentityToken", {{"PolicyId", samples::text("x509")},
                                                 {"CertificateData", Variant{NullableByteString{ByteString(40, 0x30)}}}}));
    for (const Bytes* original : {&anonymous, &encrypted, &x509}) {
        // An empty list means that the request decoded and holds nothing to mask. It must stay
        // distinct from nullopt, which stands for a request that could not be decoded and leads to
        // masking the body.
        EXPECT_EQ(activate_session_secrets(*original), std::vector<ByteRange>{});
        Bytes copy = *original;
        std::vector<Bytes*> chunks{&copy};
        EXPECT_EQ(mask_activate_session(chunks), std::vector<bool>{false});
        EXPECT_EQ(copy, *original);
    }
}

// The token data of an issued token gets the same treatment as a password, and the range covers
// the data without its length prefix.
TEST(Redact, IssuedTokenDataIsMasked) {
    const std::string data = "<saml>ticket</saml>";
    const Bytes original = activate_session(
        940, samples::make("IssuedIdentityToken", {{"PolicyId", samples::text("issued")},
                                                   {"TokenData", Variant{NullableByteString{ByteString(data.begin(), data.end())}}},
                                                   {"EncryptionAlgorithm", samples::text("")}}));
    const std::size_t at = find(original, data);
    EXPECT_EQ(activate_session_secrets(original), (std::vector<ByteRange>{{at, at + data.size()}}));
}

TEST(Redact, ARequestThatDoesNotDecodeIsMaskedAfterItsTypeId) {
    Bytes original = with_password();
    // The cut falls in the user token signature, so the password is still there in full when
    // decoding fails. Leaving such a request alone would record it in clear text.
    original.resize(original.size() - 6);  // the last field cut short
    Bytes copy = original;
    std::vector<Bytes*> chunks{&copy};
    EXPECT_EQ(activate_session_secrets(original), std::nullopt);
    EXPECT_EQ(mask_activate_session(chunks), std::vector<bool>{true});
    // The first 28 bytes stay readable: 24 of headers and 4 of type id. The rest is masked, since
    // the place of the secret is unknown.
    EXPECT_EQ(copy, masked(original, 28, original.size()));
}

TEST(Redact, OpenSecureChannelNoncesUnderAnyPolicy) {
    const Bytes nonce = chunk_samples::client_nonce();
    for (const char* policy : {"http://opcfoundation.org/UA/SecurityPolicy#None", "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256"}) {
        const Bytes opn = chunk_samples::opn(policy);
        // The policy URI stands in the headers before the nonce and differs in length, so the
        // expected position is searched for and not fixed.
        const auto at = std::size_t(std::search(opn.begin(), opn.end(), nonce.begin(), nonce.end()) - opn.begin());
        ASSERT_LT(at, opn.size());
        EXPECT_EQ(open_channel_nonces(opn), (std::vector<ByteRange>{{at, at + nonce.size()}})) << policy;
    }

    Bytes response_body = chunk_samples::service(
        449, samples::make("OpenSecureChannelResponse",
                           {{"ResponseHeader", Variant{samples::response_header()}},
                            {"ServerProtocolVersion", samples::u32(0)},
                            {"SecurityToken", Variant{samples::make("ChannelSecurityToken", {{"ChannelId", samples::u32(5)},
                                                                                             {"TokenId", samples::u32(7)},
                                                                                             {"CreatedAt", Variant{DateTime{1}}},
                                                                                             {"RevisedLifetime", samples::u32(600'000)}})}},
                            {"ServerNonce", Variant{NullableByteString{ByteString(32, 0x5A)}}}}));
    const Bytes request = chunk_samples::opn();
    // The response under the same security and sequence headers as the request fixture.
    const std::size_t header_end = 8 + 4 + 4 + codec::reassemble::security_policy_none.size() + 4 + 4 + 8;
    // Starts at byte 8 because `chunk_samples::chunk` puts a message header of its own in front.
    const Bytes headers(request.begin() + 8, request.begin() + std::ptrdiff_t(header_end));
    Bytes rest = headers;
    rest.insert(rest.end(), response_body.begin(), response_body.end());
    const Bytes response = chunk_samples::chunk("OPN", 'F', rest);
    // The server nonce is the last field of the response, so its 32 bytes end the chunk.
    EXPECT_EQ(open_channel_nonces(response), (std::vector<ByteRange>{{response.size() - 32, response.size()}}));

    Bytes garbage = chunk_samples::chunk("OPN", 'F', headers);
    // The body starts with a four-byte type id whose number is 0x03E7, or 999, which is neither
    // the request nor the response. All six bytes are masked; unlike for ActivateSession, the type
    // id is not kept.
    garbage.insert(garbage.end(), {0x01, 0x00, 0xE7, 0x03, 9, 9});
    EXPECT_EQ(open_channel_nonces(garbage), (std::vector<ByteRange>{{garbage.size() - 6, garbage.size()}}));
    EXPECT_TRUE(open_channel_nonces(chunk_samples::msg()).empty());
    // Twenty bytes end four characters into the policy URI, so no body can be located and nothing
    // is reported.
    EXPECT_TRUE(open_channel_nonces(Bytes(request.begin(), request.begin() + 20)).empty());
}

}  // namespace
