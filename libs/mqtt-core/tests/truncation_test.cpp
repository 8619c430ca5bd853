// Every prefix of valid input, and every single-byte change of it, read without throwing and without
// touching a byte past the end: each prefix is copied into a buffer of exactly its size, so an overread
// is caught by AddressSanitizer builds, and every reported offset must lie inside the input.
#include <mqtt_core_testing/pb_builder.hpp>

#include <mqtt_core/errors.hpp>
#include <mqtt_core/property_codec.hpp>
#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace mqtt_core;
using pb_test::Pb;

// Runs `check` on a heap copy of exactly `n` bytes.
template <class F>
void on_exact_copy(const std::vector<std::uint8_t>& source, std::size_t n, F&& check) {
    // For n = 0 one byte is allocated, but the span still has length 0, so the check sees an empty
    // input.
    auto buffer = std::make_unique<std::uint8_t[]>(n ? n : 1);
    std::copy_n(source.begin(), n, buffer.get());
    check(std::span<const std::uint8_t>(buffer.get(), n));
}

// Returns the input followed by four altered copies per byte, 1 + 4 × size in all: 3 bytes give 13
// entries. The values 0x00 and 0x7F clear the top bit and 0x80 and 0xFF set it, so a
// variable-length integer is ended early or made to run on into the bytes after it.
std::vector<std::vector<std::uint8_t>> variants_of(const std::vector<std::uint8_t>& v) {
    std::vector<std::vector<std::uint8_t>> out{v};
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::uint8_t x : {0x00, 0x7F, 0x80, 0xFF}) {
            auto c = v;
            c[i] = x;
            out.push_back(std::move(c));
        }
    return out;
}

TEST(Truncation, PropertyListPrefixes) {
    const std::vector<Property> list{PayloadFormatIndicator{1}, MessageExpiryInterval{60}, ContentType{"json"},
                                     CorrelationData{{1, 2, 3}}, SubscriptionIdentifier{20000},
                                     UserProperty{{"site", "north"}}, TopicAlias{4}};
    FieldWriter w(false);
    ASSERT_TRUE(encode_properties(list, w, "Properties"));
    for (const auto& input : variants_of(w.bytes())) {
        for (std::size_t n = 0; n <= input.size(); ++n) {
            on_exact_copy(input, n, [&](std::span<const std::uint8_t> bytes) {
                // The bounds must hold whether or not the reader is told that its input was cut
                // short.
                for (bool cut : {false, true}) {
                    PacketReader r(bytes, true);
                    r.truncated = cut;
                    auto got = decode_properties(r, "Properties", 3);
                    if (got) {
                        EXPECT_LE(r.position, bytes.size());
                    } else {
                        EXPECT_LE(got.error().offset, bytes.size());
                        EXPECT_FALSE(got.error().message.empty());
                        for (const auto& f : got.error().fields) EXPECT_LE(f.end, bytes.size());
                    }
                    // Failure is demanded only of the unaltered bytes, because a changed length
                    // byte can turn a prefix into a shorter list that is complete.
                    if (n < input.size() && input == w.bytes()) {
                        EXPECT_FALSE(got) << "a cut-short list never reads as complete (" << n << " bytes)";
                    }
                }
            });
        }
    }
}

TEST(Truncation, SparkplugPayloadPrefixes) {
    // Messages end up nested four deep (field 2, then 17, 4 and 1), so cuts and changed bytes also
    // strike lengths that lie inside other lengths.
    Pb ds;
    ds.u(1, 2).str(2, "a").str(2, "b").ld(3, {1, 12}).msg(4, Pb{}.msg(1, Pb{}.u(1, 5)).msg(1, Pb{}.str(6, "x")));
    Pb tmpl;
    tmpl.str(1, "v1").msg(2, Pb{}.str(1, "m").u(10, 1)).msg(3, Pb{}.str(1, "p").u(2, 3).u(3, 9)).u(5, 1);
    Pb p;
    p.u(1, 1700000000000)
        .msg(2, Pb{}.str(1, "t").u(2, 1).u(4, 9).f32(12, 1.5f))
        .msg(2, Pb{}.str(1, "ds").u(4, 16).msg(17, ds))
        .msg(2, Pb{}.str(1, "tp").u(4, 19).msg(18, tmpl))
        .u(3, 7)
        .str(4, "uuid")
        .ld(5, {1, 2});
    for (const auto& input : variants_of(p.bytes)) {
        for (std::size_t n = 0; n <= input.size(); ++n) {
            on_exact_copy(input, n, [&](std::span<const std::uint8_t> bytes) {
                auto r = sparkplug::pb::read_payload(bytes);
                if (r.error) {
                    EXPECT_LE(r.error->at, bytes.size());
                }
                // Rows are checked after a failure too, since those read before the error are
                // still reported.
                for (const auto& f : r.rows) {
                    EXPECT_LE(f.start, f.end);
                    EXPECT_LE(f.end, bytes.size());
                }
                // The two entry points must agree on every input: one decodes exactly when the
                // other reports no error.
                EXPECT_EQ(sparkplug::pb::decode_payload(bytes).has_value(), !r.error);
            });
        }
    }
}

TEST(Truncation, HexTextNeverFailsOtherThanByNone) {
    const std::string text = "0x10, 0X0c:ff-00 1";
    for (std::size_t n = 0; n <= text.size(); ++n) {
        auto got = parse_hex_bytes(std::string_view(text).substr(0, n));
        // Either outcome is accepted, but a byte needs two digits and prefixes or separators only
        // lower the count. At n = 1 the bound is 0, so a lone "0" must not yield a byte.
        if (got) {
            EXPECT_LE(got->size(), n / 2);
        }
    }
}

}  // namespace
