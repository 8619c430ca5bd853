/*
 * Walks DER one element at a time over borrowed bytes, copying no content. A nested reader starts
 * at its parent's content offset, so faults at any depth give positions in the whole document.
 * Encodings that DER forbids, such as indefinite or padded lengths, are refused. unsigned_of and
 * oid_of then decode single elements that a reader has returned.
 */
#include <opc_engine/userkey/der_reader.hpp>

#include <fmt/format.h>

namespace opc_engine::userkey::der {

std::string Fault::text() const { return fmt::format("{} at DER byte {}", what, offset); }

std::optional<std::uint8_t> Reader::peek() const {
    if (done()) return std::nullopt;
    return data_[at_];
}

Read<Element> Reader::next() {
    const std::size_t start = at_;
    auto fault = [&](const char* what) { return std::unexpected(Fault{what, base_ + start}); };
    // An element needs at least a tag byte and a length byte.
    if (data_.size() - at_ < 2) return fault("truncated element");
    Element e;
    e.tag = data_[at_];
    e.offset = base_ + at_;
    // All five low bits set means that the tag number continues in further bytes.
    if ((e.tag & 0x1F) == 0x1F) return fault("unsupported high tag number");
    std::size_t at = at_ + 1;
    std::size_t length = data_[at++];
    if (length & 0x80) {
        // In the long form the low seven bits count the length bytes that follow: 82 01 0A means
        // two bytes, a length of 266.
        const std::size_t count = length & 0x7F;
        if (count == 0) return fault("indefinite length");
        if (count > 4) return fault("length too large");
        if (data_.size() - at < count) return fault("truncated length");
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = length << 8 | data_[at++];
        // Lengths below 128 must use the short form, and a leading zero byte is refused: 82 00 90
        // should be 81 90.
        if (length < 0x80 || (count > 1 && (length >> (8 * (count - 1))) == 0)) return fault("non-minimal length");
    }
    // Subtracting keeps the comparison from overflowing, as at + length might.
    if (data_.size() - at < length) return fault("truncated element");
    e.content = data_.subspan(at, length);
    e.content_offset = base_ + at;
    // The position moves only on success, so after a fault the reader still stands at the bad
    // element.
    at_ = at + length;
    return e;
}

Read<Element> Reader::expect(std::uint8_t expected, const char* what) {
    // Saved first, because next moves past the element even when its tag then proves wrong.
    const std::size_t start = offset();
    if (done()) return std::unexpected(Fault{fmt::format("missing {}", what), start});
    auto e = next();
    if (!e) return e;
    if (e->tag != expected) return std::unexpected(Fault{fmt::format("expected {}", what), start});
    return e;
}

Read<void> Reader::finish() const {
    if (!done()) return std::unexpected(Fault{"unexpected data after the element", offset()});
    return {};
}

Read<std::uint64_t> unsigned_of(const Element& e) {
    auto fault = [&](const char* what) { return std::unexpected(Fault{what, e.offset}); };
    if (e.tag != tag::integer) return fault("expected INTEGER");
    auto bytes = e.content;
    if (bytes.empty()) return fault("empty INTEGER");
    if (bytes[0] & 0x80) return fault("negative INTEGER");
    // A leading zero is allowed only where it keeps the number positive: 00 80 is 128, but 00 7F
    // is refused.
    if (bytes.size() > 1 && bytes[0] == 0 && !(bytes[1] & 0x80)) return fault("non-minimal INTEGER");
    // Dropped before the size test so that a full 64-bit value, nine bytes with its zero, still
    // fits. A lone 00 becomes empty and yields 0.
    if (bytes[0] == 0) bytes = bytes.subspan(1);
    if (bytes.size() > 8) return fault("INTEGER too large");
    std::uint64_t value = 0;
    for (auto b : bytes) value = value << 8 | b;
    return value;
}

Read<std::string> oid_of(const Element& e) {
    auto fault = [&](const char* what) { return std::unexpected(Fault{what, e.offset}); };
    if (e.tag != tag::oid) return fault("expected OBJECT IDENTIFIER");
    if (e.content.empty() || (e.content.back() & 0x80)) return fault("malformed OBJECT IDENTIFIER");
    std::string out;
    std::uint64_t arc = 0;
    bool first = true;
    for (std::size_t i = 0; i < e.content.size(); ++i) {
        const std::uint8_t b = e.content[i];
        // An arc may not begin with a padding byte that adds nothing to its value.
        if (arc == 0 && b == 0x80) return fault("malformed OBJECT IDENTIFIER");
        // Below 2^56 there is room for seven more bits.
        if (arc >> 56) return fault("OBJECT IDENTIFIER arc too large");
        arc = arc << 7 | (b & 0x7F);
        if (b & 0x80) continue;
        if (first) {
            // The first number packs two arcs as 40 * top + second: 42 becomes "1.2", and 85
            // becomes "2.5".
            const std::uint64_t top = arc < 40 ? 0 : arc < 80 ? 1 : 2;
            out = fmt::format("{}.{}", top, arc - 40 * top);
            first = false;
        } else {
            out += fmt::format(".{}", arc);
        }
        arc = 0;
    }
    return out;
}

bool single_sequence(std::span<const std::uint8_t> data) {
    Reader reader(data);
    auto e = reader.next();
    return e && e->tag == tag::sequence && reader.done();
}

}  // namespace opc_engine::userkey::der
