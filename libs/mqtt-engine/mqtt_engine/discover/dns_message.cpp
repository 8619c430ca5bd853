// The DNS message codec of the broker search. See dns_message.hpp for what the decoder guards.
#include <mqtt_engine/discover/dns_message.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_engine::discover::dns {
namespace {

constexpr std::size_t header_bytes = 12;
constexpr std::uint16_t class_in = 1;
constexpr std::uint16_t flag_response = 0x8000;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v & 0xFF));
}

void put_name(std::vector<std::uint8_t>& out, const Name& name) {
    for (const std::string& label : name) {
        out.push_back(std::uint8_t(label.size()));
        out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
}

// Reads from one datagram; every read checks the bounds and reports a short read as false.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t at() const { return at_; }
    void seek(std::size_t at) { at_ = at; }
    bool u16(std::uint16_t& v) {
        if (at_ > data_.size() || data_.size() - at_ < 2) return false;
        v = hvx_core::be16(data_, at_);
        at_ += 2;
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint16_t hi = 0, lo = 0;
        if (!u16(hi) || !u16(lo)) return false;
        v = (std::uint32_t(hi) << 16) | lo;
        return true;
    }
    bool bytes(std::size_t n, std::span<const std::uint8_t>& out) {
        if (at_ > data_.size() || data_.size() - at_ < n) return false;
        out = data_.subspan(at_, n);
        at_ += n;
        return true;
    }

    // A possibly compressed name starting here. A pointer must point before the label it replaces,
    // so every jump moves backwards and no chain can loop; the jump count and the wire length are
    // bounded as well. On success the reader stands after the name's first pointer or final zero.
    hvx_core::Result<Name> name() {
        Name out;
        std::size_t pos = at_;
        std::size_t resume = 0;
        std::size_t jumps = 0;
        std::size_t wire = 1;  // the final zero
        for (;;) {
            if (pos >= data_.size()) return hvx_core::fail(fmt::format("name runs past the end at byte {}", pos));
            const std::uint8_t len = data_[pos];
            if ((len & 0xC0) == 0xC0) {
                if (pos + 1 >= data_.size()) return hvx_core::fail(fmt::format("pointer cut short at byte {}", pos));
                const std::size_t target = (std::size_t(len & 0x3F) << 8) | data_[pos + 1];
                if (target >= pos) return hvx_core::fail(fmt::format("pointer at byte {} does not point back", pos));
                if (++jumps > max_pointer_jumps) return hvx_core::fail(fmt::format("too many pointers at byte {}", pos));
                if (jumps == 1) resume = pos + 2;
                pos = target;
                continue;
            }
            if ((len & 0xC0) != 0) return hvx_core::fail(fmt::format("unknown label kind at byte {}", pos));
            if (len == 0) {
                at_ = jumps ? resume : pos + 1;
                return out;
            }
            wire += 1 + len;
            if (wire > max_name_bytes) return hvx_core::fail(fmt::format("name longer than {} bytes", max_name_bytes));
            if (data_.size() - pos - 1 < len) return hvx_core::fail(fmt::format("label cut short at byte {}", pos));
            out.emplace_back(reinterpret_cast<const char*>(data_.data() + pos + 1), len);
            pos += 1 + len;
        }
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

std::vector<std::pair<std::string, std::optional<std::string>>> txt_items(std::span<const std::uint8_t> data) {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t len = data[at++];
        if (len > data.size() - at) break;  // a string cut short ends the list
        std::string_view item(reinterpret_cast<const char*>(data.data() + at), len);
        at += len;
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) out.emplace_back(std::string(item), std::nullopt);
        else if (eq > 0) out.emplace_back(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
    }
    return out;
}

// The record's data, read within its own length; false drops the record.
bool read_data(Reader& whole, std::span<const std::uint8_t> rdata, std::size_t rdata_at, Record& record) {
    switch (record.type) {
    case type_a:
        if (rdata.size() != 4) return false;
        record.address = asio::ip::address_v4(asio::ip::address_v4::bytes_type{rdata[0], rdata[1], rdata[2], rdata[3]});
        return true;
    case type_aaaa: {
        if (rdata.size() != 16) return false;
        asio::ip::address_v6::bytes_type b{};
        for (std::size_t i = 0; i < 16; ++i) b[i] = rdata[i];
        record.address = asio::ip::address_v6(b);
        return true;
    }
    case type_txt:
        if (rdata.size() > max_txt_bytes) return false;
        record.txt = txt_items(rdata);
        return true;
    case type_ptr:
    case type_srv: {
        const std::size_t skip = record.type == type_srv ? 6 : 0;
        if (rdata.size() < skip + 1) return false;
        if (record.type == type_srv) record.port = hvx_core::be16(rdata, 4);
        whole.seek(rdata_at + skip);
        auto target = whole.name();
        if (!target || whole.at() > rdata_at + rdata.size()) return false;
        record.target = std::move(*target);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

std::string name_text(const Name& name) {
    if (name.empty()) return ".";
    std::string out;
    for (const std::string& label : name) {
        out += label;
        out += '.';
    }
    return out;
}

Name name_from_text(std::string_view text) {
    Name out;
    while (!text.empty()) {
        const auto dot = text.find('.');
        out.emplace_back(text.substr(0, dot));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return out;
}

bool same_name(const Name& a, const Name& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!hvx_core::ascii::iequal(a[i], b[i])) return false;
    return true;
}

bool ends_with(const Name& name, const Name& suffix) {
    if (suffix.size() > name.size()) return false;
    const std::size_t off = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (!hvx_core::ascii::iequal(name[off + i], suffix[i])) return false;
    return true;
}

std::vector<std::uint8_t> encode_query(std::uint16_t id, std::span<const Question> questions) {
    std::vector<std::uint8_t> out;
    put16(out, id);
    put16(out, 0);
    put16(out, std::uint16_t(questions.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    for (const Question& q : questions) {
        put_name(out, q.name);
        put16(out, q.type);
        put16(out, std::uint16_t(class_in | (q.unicast_response ? 0x8000 : 0)));
    }
    return out;
}

hvx_core::Result<Message> decode(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < header_bytes) return hvx_core::fail("message shorter than its header");
    Reader in(datagram);
    std::array<std::uint16_t, 6> head{};
    for (auto& v : head) in.u16(v);
    Message out;
    out.id = head[0];
    out.response = (head[1] & flag_response) != 0;
    for (std::uint16_t i = 0; i < head[2]; ++i) {
        auto name = in.name();
        if (!name) return std::unexpected(std::move(name.error()));
        std::uint16_t type = 0, cls = 0;
        if (!in.u16(type) || !in.u16(cls)) return hvx_core::fail("question cut short");
        if (out.questions.size() < max_records)
            out.questions.push_back(Question{std::move(*name), type, (cls & 0x8000) != 0});
    }
    const std::size_t records = std::size_t(head[3]) + head[4] + head[5];
    for (std::size_t i = 0; i < records; ++i) {
        auto name = in.name();
        if (!name) return std::unexpected(std::move(name.error()));
        Record record;
        record.name = std::move(*name);
        std::uint16_t cls = 0, rdlength = 0;
        if (!in.u16(record.type) || !in.u16(cls) || !in.u32(record.ttl) || !in.u16(rdlength))
            return hvx_core::fail("record cut short");
        const std::size_t rdata_at = in.at();
        std::span<const std::uint8_t> rdata;
        if (!in.bytes(rdlength, rdata)) return hvx_core::fail("record data runs past the end");
        const std::size_t next = in.at();
        if (out.records.size() < max_records && (cls & 0x7FFF) == class_in &&
            read_data(in, rdata, rdata_at, record))
            out.records.push_back(std::move(record));
        in.seek(next);
    }
    return out;
}

}  // namespace mqtt_engine::discover::dns
