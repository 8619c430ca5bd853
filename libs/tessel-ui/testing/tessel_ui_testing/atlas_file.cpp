/*
 * Packs a snapshot behind a header and the atlas's key, and unpacks it after checking both. The
 * encoder and the decoder walk the same fields in the same order, so a change to one needs the
 * same change in the other and a raised atlas_cache_format. Counts read from the body are checked
 * against the bytes left before they size a vector.
 */
#include <tessel_ui_testing/atlas_file.hpp>

#include <tessel_ui_testing/atlas_key.hpp>
#include <tessel_ui_testing/content_hash.hpp>
#include <tessel_ui_testing/packed_bytes.hpp>

#include <span>

namespace tessel_ui::testing {
namespace {

constexpr std::string_view magic = "TSLATLAS";

// Goes to the file as raw bytes, so field order and widths are the format itself.
struct Header {
    char magic[8];
    std::uint32_t format;
    std::uint32_t zero;
    std::uint64_t key_size;
    std::uint64_t body_size;
    std::uint64_t checksum;
};
// 8 + 4 + 4 + 8 + 8 + 8 = 40: `zero` fills the gap that would otherwise be padding before the
// 64-bit fields.
static_assert(sizeof(Header) == 40, "the header has no padding");

std::uint64_t checksum(std::string_view after_header) {
    return content_hash(std::as_bytes(std::span(after_header.data(), after_header.size())));
}

std::string encode_body(const AtlasSnapshot& s) {
    PackedWriter out;
    out.put(s.width);
    out.put(s.height);
    out.put(s.uv_scale.x);
    out.put(s.uv_scale.y);
    out.put_run(std::span(s.custom_rects));
    out.put(std::uint64_t(s.fonts.size()));
    for (const BuiltFont& f : s.fonts) {
        out.put(f.font_size);
        out.put(f.ascent);
        out.put(f.descent);
        out.put(f.metrics_total_surface);
        out.put(f.config_index);
        out.put(f.config_count);
        out.put(f.in_atlas);
        out.put_run(std::span(f.glyphs));
    }
    out.put_run(std::span(s.alpha));
    return out.take();
}

// A run of values whose count comes first; false when the count claims more than is left.
template <class T>
bool get_run(PackedReader& in, std::vector<T>& out) {
    std::uint64_t n = 0;
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause: with
    // 40 bytes left and 8-byte values, at most 5 pass.
    if (!in.get(n) || n > in.remaining() / sizeof(T)) return false;
    out.resize(std::size_t(n));
    return in.get_bytes(out.data(), std::size_t(n) * sizeof(T));
}

std::optional<AtlasSnapshot> decode_body(std::string_view body) {
    PackedReader in(body);
    AtlasSnapshot s;
    if (!in.get(s.width) || !in.get(s.height) || !in.get(s.uv_scale.x) || !in.get(s.uv_scale.y)) return std::nullopt;
    if (!get_run(in, s.custom_rects)) return std::nullopt;
    std::uint64_t fonts = 0;
    // A loose bound, since a font takes far more than one byte, but it ties the resize to the
    // body's length.
    if (!in.get(fonts) || fonts > in.remaining()) return std::nullopt;
    s.fonts.resize(std::size_t(fonts));
    for (BuiltFont& f : s.fonts)
        if (!in.get(f.font_size) || !in.get(f.ascent) || !in.get(f.descent) || !in.get(f.metrics_total_surface) ||
            !in.get(f.config_index) || !in.get(f.config_count) || !in.get(f.in_atlas) || !get_run(in, f.glyphs))
            return std::nullopt;
    // Leftover bytes mean the counts do not describe this body, so it is refused too.
    if (!get_run(in, s.alpha) || in.remaining() != 0) return std::nullopt;
    return s;
}

}  // namespace

std::string encode_atlas_file(std::string_view key, const AtlasSnapshot& snapshot) {
    const std::string body = encode_body(snapshot);
    std::string after_header;
    after_header.reserve(key.size() + body.size());
    after_header.append(key).append(body);
    // Zeroing the header also sets `zero`, which the decoder insists on.
    Header h{};
    magic.copy(h.magic, sizeof h.magic);
    h.format = atlas_cache_format;
    h.key_size = key.size();
    h.body_size = body.size();
    h.checksum = checksum(after_header);
    PackedWriter out;
    out.put(h);
    out.put_bytes(after_header.data(), after_header.size());
    return out.take();
}

std::optional<AtlasSnapshot> decode_atlas_file(std::string_view file, std::string_view key) {
    PackedReader in(file);
    Header h{};
    if (!in.get(h)) return std::nullopt;
    if (std::string_view(h.magic, sizeof h.magic) != magic || h.format != atlas_cache_format || h.zero != 0)
        return std::nullopt;
    const std::string_view after_header = file.substr(sizeof h);
    // The size test comes before the subtraction, which would wrap for a rest shorter than the
    // key. A rest of 100 bytes with a 60-byte key must declare a body of 40.
    if (h.key_size != key.size() || after_header.size() < key.size() || h.body_size != after_header.size() - key.size())
        return std::nullopt;
    if (checksum(after_header) != h.checksum || after_header.substr(0, key.size()) != key) return std::nullopt;
    return decode_body(after_header.substr(key.size()));
}

}  // namespace tessel_ui::testing
