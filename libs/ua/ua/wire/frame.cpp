/*
 * Encodes and decodes OPC UA TCP messages and secure conversation chunks for the None policy.
 * Outgoing data goes through start, which lays down a header with an empty size, then the writers,
 * then finish, which fills the size in. Incoming stream bytes go into ChunkReader, whose whole
 * chunks parse_secure_chunk takes apart; Reassembler then joins their bodies by request id. The
 * handshake decoders want exactly one whole message, while parse_header looks only at the first 8
 * bytes. Failures come back as an Outcome with a status code.
 */
#include <ua/wire/frame.hpp>

#include <hvx_core/utf8.hpp>
#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/writer.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ua::wire {

namespace w = opc_core::codec::writer;
namespace c = opc_core::codec;

namespace {

// The text is three bare characters with no terminating zero, so it is compared and viewed by
// length.
struct TypeName {
    MessageType type;
    std::array<char, 3> text;
};
// The rows must stay in the order of the MessageType enumerators: start and message_type_text use
// the enum value as an index, while parse_header searches by text. A new type needs its row at the
// same position.
constexpr std::array<TypeName, 7> type_names{{
    {MessageType::Hello, {'H', 'E', 'L'}},
    {MessageType::Acknowledge, {'A', 'C', 'K'}},
    {MessageType::Error, {'E', 'R', 'R'}},
    {MessageType::ReverseHello, {'R', 'H', 'E'}},
    {MessageType::Open, {'O', 'P', 'N'}},
    {MessageType::Message, {'M', 'S', 'G'}},
    {MessageType::Close, {'C', 'L', 'O'}},
}};

// Writes the low byte first whatever the host's byte order, so 28 becomes 1C 00 00 00. The four
// bytes from `at` must already exist.
void put_u32_at(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32_at(ByteSpan bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The byte is widened to 32 unsigned bits before the shift; as a plain int, a high bit shifted
    // by 24 would land in the sign.
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// Starts a message: type, chunk type and a size patched by `finish`.
w::Writer start(MessageType type, char chunk_type) {
    w::Writer out;
    const auto& text = type_names[static_cast<std::size_t>(type)].text;
    // Bytes 4 to 7 hold the place of the size, which is known only once the body is written.
    out.bytes = {static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1]),
                 static_cast<std::uint8_t>(text[2]), static_cast<std::uint8_t>(chunk_type), 0, 0, 0, 0};
    return out;
}

Bytes finish(w::Writer& out) {
    // The size counts the header too: an Acknowledge is 8 + 4 + 16 = 28 bytes. Nothing may be
    // appended after this, or the size no longer matches.
    put_u32_at(out.bytes, 4, static_cast<std::uint32_t>(out.bytes.size()));
    return std::move(out.bytes);
}

// The order of these four fields is the wire order and has to match read_limits.
void write_limits(w::Writer& out, const TransportLimits& limits) {
    w::write_uint32(out, limits.receive_buffer_size);
    w::write_uint32(out, limits.send_buffer_size);
    w::write_uint32(out, limits.max_message_size);
    w::write_uint32(out, limits.max_chunk_count);
}

std::unexpected<Error> bad_decode(const c::DecodeError& e) { return failure(status::Bad_DecodingError, e.text()); }

// Turns a decoder result into an Outcome, so that a decoding failure reaches callers as
// Bad_DecodingError with the decoder's text.
template <class T>
Outcome<T> take(c::Decoded<T> value) {
    if (!value) return bad_decode(value.error());
    return std::move(*value);
}

// The decoder spans the whole input and merely starts at `at`, so its position stays an offset
// from the first byte; parse_secure_chunk relies on that for body_start. The clamp keeps the
// position from passing the end of a short input.
c::Decoder body_decoder(ByteSpan bytes, std::size_t at) {
    c::Decoder d(bytes, c::Limits{}, false, true);
    d.position = std::min(at, bytes.size());
    return d;
}

Outcome<TransportLimits> read_limits(c::Decoder& d) {
    TransportLimits limits;
    for (std::uint32_t* field : {&limits.receive_buffer_size, &limits.send_buffer_size, &limits.max_message_size,
                                 &limits.max_chunk_count}) {
        auto v = take(c::read_uint32(d));
        if (!v) return std::unexpected(v.error());
        *field = *v;
    }
    return limits;
}

Outcome<std::string> read_text(c::Decoder& d) {
    auto v = take(c::read_string(d));
    if (!v) return std::unexpected(v.error());
    // A null string and an empty one both come out as empty text here.
    return std::string(v->value_or(""));
}

Outcome<void> expect_type(ByteSpan message, MessageType type) {
    auto header = parse_header(message);
    if (!header) return std::unexpected(header.error());
    // The sizes must be equal, so both a truncated message and one with extra bytes behind it are
    // refused: a declared 28 in a span of 29 fails.
    if (header->type != type || header->size != message.size())
        return failure(status::Bad_TcpMessageTypeInvalid,
                       fmt::format("expected a {} message", message_type_text(type)));
    return {};
}

}  // namespace

std::string_view message_type_text(MessageType type) {
    const auto& text = type_names[static_cast<std::size_t>(type)].text;
    return {text.data(), text.size()};
}

// The declared size is not compared with the bytes at hand, because ChunkReader calls this while
// the rest is still on its way. Callers that hold a whole message compare the two themselves.
Outcome<MessageHeader> parse_header(ByteSpan bytes) {
    if (bytes.size() < header_size) return failure(status::Bad_DecodingError, "the message header is incomplete");
    MessageHeader header;
    const auto found = std::find_if(type_names.begin(), type_names.end(), [&](const TypeName& t) {
        return std::memcmp(t.text.data(), bytes.data(), 3) == 0;
    });
    if (found == type_names.end())
        return failure(status::Bad_TcpMessageTypeInvalid, "the message type is not known");
    header.type = found->type;
    header.chunk_type = static_cast<char>(bytes[3]);
    const bool chunked = header.type == MessageType::Open || header.type == MessageType::Message;
    // For example, MSG with 'A' passes, but CLO with 'C' is refused.
    if (!(header.chunk_type == 'F' || (chunked && (header.chunk_type == 'C' || header.chunk_type == 'A'))))
        return failure(status::Bad_TcpMessageTypeInvalid, "the chunk type is not valid for this message");
    header.size = get_u32_at(bytes, 4);
    // ChunkReader advances by this size, so a size of 0 would make it return empty chunks without
    // ever moving on.
    if (header.size < header_size) return failure(status::Bad_DecodingError, "the message size is too small");
    return header;
}

// The fields are written in the order decode_hello reads them.
Bytes encode_hello(const Hello& hello) {
    auto out = start(MessageType::Hello, 'F');
    w::write_uint32(out, hello.protocol_version);
    write_limits(out, hello.limits);
    (void)w::write_string(out, hello.endpoint_url);
    return finish(out);
}

Bytes encode_acknowledge(const Acknowledge& ack) {
    auto out = start(MessageType::Acknowledge, 'F');
    w::write_uint32(out, ack.protocol_version);
    write_limits(out, ack.limits);
    return finish(out);
}

Bytes encode_error(const ErrorMessage& error) {
    auto out = start(MessageType::Error, 'F');
    w::write_uint32(out, error.status);
    // The reason is at most 4096 bytes; a longer one (it may quote what the peer sent) is cut
    // before the character that would cross the limit.
    (void)w::write_string(out, hvx_core::utf8::take_bytes(error.reason, max_reason_size));
    return finish(out);
}

Outcome<Hello> decode_hello(ByteSpan message) {
    if (auto ok = expect_type(message, MessageType::Hello); !ok) return std::unexpected(ok.error());
    auto d = body_decoder(message, header_size);
    Hello hello;
    auto version = take(c::read_uint32(d));
    if (!version) return std::unexpected(version.error());
    hello.protocol_version = *version;
    auto limits = read_limits(d);
    if (!limits) return std::unexpected(limits.error());
    hello.limits = *limits;
    // The endpoint URL is at most 4096 bytes (OPC 10000-6 §7.1.2.3).
    d.limits.max_byte_len = 4096;
    auto url = read_text(d);
    if (!url) return std::unexpected(url.error());
    hello.endpoint_url = std::move(*url);
    return hello;
}

Outcome<Acknowledge> decode_acknowledge(ByteSpan message) {
    if (auto ok = expect_type(message, MessageType::Acknowledge); !ok) return std::unexpected(ok.error());
    auto d = body_decoder(message, header_size);
    Acknowledge ack;
    auto version = take(c::read_uint32(d));
    if (!version) return std::unexpected(version.error());
    ack.protocol_version = *version;
    auto limits = read_limits(d);
    if (!limits) return std::unexpected(limits.error());
    ack.limits = *limits;
    return ack;
}

// The span starts at the status code, with the message or chunk headers already cut off.
Outcome<ErrorMessage> decode_error_body(ByteSpan body) {
    auto d = body_decoder(body, 0);
    ErrorMessage error;
    auto code = take(c::read_uint32(d));
    if (!code) return std::unexpected(code.error());
    error.status = *code;
    // A string inside the body cannot be longer than the body, so this limit lets an overlong
    // reason decode; it can then be dropped below while the status is kept.
    d.limits.max_byte_len = body.size();
    auto reason = read_text(d);
    if (!reason) return std::unexpected(reason.error());
    // A reason longer than an ERR may carry is ignored; the status still counts.
    if (reason->size() <= max_reason_size) error.reason = std::move(*reason);
    return error;
}

Outcome<ErrorMessage> decode_error(ByteSpan message) {
    if (auto ok = expect_type(message, MessageType::Error); !ok) return std::unexpected(ok.error());
    // The subspan is valid because expect_type has already proved there are at least 8 bytes.
    return decode_error_body(message.subspan(header_size));
}

Outcome<TransportLimits> revise_limits(const TransportLimits& server, const Hello& hello) {
    if (hello.limits.receive_buffer_size < min_buffer_size || hello.limits.send_buffer_size < min_buffer_size)
        return failure(status::Bad_TcpInternalError, "the buffer sizes of the Hello are below 8192 bytes");
    TransportLimits revised;
    // The directions cross over, since what the server receives is what the client sends: a server
    // receive buffer of 65536 against a client send buffer of 8192 gives 8192.
    revised.receive_buffer_size = std::min(server.receive_buffer_size, hello.limits.send_buffer_size);
    revised.send_buffer_size = std::min(server.send_buffer_size, hello.limits.receive_buffer_size);
    revised.max_message_size = server.max_message_size;
    revised.max_chunk_count = server.max_chunk_count;
    return revised;
}

// Consumed bytes are dropped here and not in next, so that taking many small chunks does not shift
// the buffer each time. The front is erased only when it is over 65536 bytes and more than half
// the buffer: with 70000 of 130000 consumed, 60000 bytes move down; with 70000 of 200000, nothing
// moves yet.
void ChunkReader::append(ByteSpan bytes) {
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 65536 && start_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

Outcome<std::optional<Bytes>> ChunkReader::next() {
    // This view points into buffer_ and ends with the next append, which is why a chunk is handed
    // out as its own copy.
    const ByteSpan rest(buffer_.data() + start_, buffer_.size() - start_);
    if (rest.size() < header_size) return std::optional<Bytes>{};
    auto header = parse_header(rest);
    // A failure consumes nothing, so the bad header stays at the front and calling again meets it
    // again.
    if (!header) return std::unexpected(header.error());
    if (header->size > max_chunk_size_)
        return failure(status::Bad_TcpMessageTooLarge,
                       fmt::format("the chunk of {} bytes exceeds the receive buffer of {} bytes", header->size,
                                   max_chunk_size_));
    // Nothing is consumed for a partial chunk; its header is parsed afresh on the next call.
    if (rest.size() < header->size) return std::optional<Bytes>{};
    Bytes chunk(rest.begin(), rest.begin() + header->size);
    start_ += header->size;
    return std::optional<Bytes>(std::move(chunk));
}

Outcome<SecureChunk> parse_secure_chunk(ByteSpan chunk) {
    auto header = parse_header(chunk);
    if (!header) return std::unexpected(header.error());
    if (header->size != chunk.size()) return failure(status::Bad_DecodingError, "the chunk size does not match");
    if (header->type != MessageType::Open && header->type != MessageType::Message &&
        header->type != MessageType::Close)
        return failure(status::Bad_TcpMessageTypeInvalid, "not a secure conversation message");
    SecureChunk out;
    out.header = *header;
    auto d = body_decoder(chunk, header_size);
    auto channel = take(c::read_uint32(d));
    if (!channel) return std::unexpected(channel.error());
    out.channel_id = *channel;
    if (header->type == MessageType::Open) {
        // Applies to each of the three fields of the asymmetric header: 65536 bytes at most.
        d.limits.max_byte_len = 1 << 16;
        auto policy = take(c::read_string(d));
        if (!policy) return std::unexpected(policy.error());
        // A null policy becomes empty text, so policy_uri is set for every OPN that parses; the
        // certificate and thumbprint stay null when the sender left them null.
        out.policy_uri = std::string(policy->value_or(""));
        auto cert = take(c::read_byte_string(d));
        if (!cert) return std::unexpected(cert.error());
        if (*cert) out.sender_certificate = opc_core::ByteString((*cert)->begin(), (*cert)->end());
        auto thumb = take(c::read_byte_string(d));
        if (!thumb) return std::unexpected(thumb.error());
        if (*thumb) out.receiver_thumbprint = opc_core::ByteString((*thumb)->begin(), (*thumb)->end());
    } else {
        auto token = take(c::read_uint32(d));
        if (!token) return std::unexpected(token.error());
        out.token_id = *token;
    }
    auto sequence = take(c::read_uint32(d));
    if (!sequence) return std::unexpected(sequence.error());
    auto request = take(c::read_uint32(d));
    if (!request) return std::unexpected(request.error());
    out.sequence_number = *sequence;
    out.request_id = *request;
    // The body begins where the sequence header ends: for MSG and CLO at 8 + 4 + 4 + 8 = 24, for
    // OPN at an offset that varies with the security header.
    out.body_start = d.position;
    return out;
}

// Meant for ChunkPlan::security_header. The two nulls stand for the certificate and thumbprint;
// each takes just a 4-byte length, so the header is 4 + 47 + 4 + 4 = 59 bytes.
Bytes none_asymmetric_header() {
    w::Writer out;
    (void)w::write_string(out, none_policy_uri);
    (void)w::write_byte_string(out, std::nullopt);
    (void)w::write_byte_string(out, std::nullopt);
    return std::move(out.bytes);
}

Bytes symmetric_security_header(std::uint32_t token_id) {
    w::Writer out;
    w::write_uint32(out, token_id);
    return std::move(out.bytes);
}

// 4294966270 is followed by 4294966271, and that by 1; 0 is never returned.
std::uint32_t next_sequence_number(std::uint32_t current) { return current >= 4294966271u ? 1 : current + 1; }

Outcome<std::vector<Bytes>> split_message(const ChunkPlan& plan, ByteSpan body, const SendLimits& limits,
                                          std::uint32_t& sequence, std::uint32_t too_large) {
    // The bytes each chunk spends besides its body: header, channel id, security header, sequence
    // header. For a MSG with a 4-byte token header this is 24.
    const std::size_t overhead = header_size + 4 + plan.security_header.size() + sequence_header_size;
    // Leaves room for at least one body byte, so the subtraction below cannot wrap and the
    // division has no zero divisor.
    if (limits.max_chunk_size <= overhead)
        return failure(status::Bad_TcpInternalError, "the peer's receive buffer is too small");
    if (limits.max_message_size != 0 && body.size() > limits.max_message_size)
        return failure(too_large, fmt::format("the message of {} bytes exceeds the peer's limit of {} bytes",
                                              body.size(), limits.max_message_size));
    const std::size_t per_chunk = limits.max_chunk_size - overhead;
    // Rounds up, and an empty body still gets one chunk. With 8192-byte chunks and 24 bytes of
    // overhead, 8168 fit in each, so 20000 bytes take three: 8168, 8168 and 3664.
    const std::size_t count = std::max<std::size_t>(1, (body.size() + per_chunk - 1) / per_chunk);
    if (limits.max_chunk_count != 0 && count > limits.max_chunk_count)
        return failure(too_large, fmt::format("the message needs {} chunks, more than the peer's limit of {}", count,
                                              limits.max_chunk_count));
    std::vector<Bytes> chunks;
    chunks.reserve(count);
    // Counts on a copy; the caller's number moves only once all chunks are built.
    std::uint32_t number = sequence;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * per_chunk;
        const std::size_t n = std::min(per_chunk, body.size() - std::min(from, body.size()));
        auto out = start(plan.type, i + 1 == count ? 'F' : 'C');
        out.bytes.reserve(overhead + n);
        w::write_uint32(out, plan.channel_id);
        w::write_raw(out, plan.security_header);
        w::write_uint32(out, number);
        w::write_uint32(out, plan.request_id);
        w::write_raw(out, body.subspan(from, n));
        chunks.push_back(finish(out));
        number = next_sequence_number(number);
    }
    sequence = number;
    return chunks;
}

// `bytes` must be the chunk that `chunk` was parsed from, as body_start is an offset into it.
// Channel id and sequence number are not looked at here.
Outcome<Reassembler::Event> Reassembler::add(const SecureChunk& chunk, ByteSpan bytes) {
    const ByteSpan body = bytes.subspan(chunk.body_start);
    auto entry = std::find_if(partials_.begin(), partials_.end(),
                              [&](const Entry& e) { return e.request_id == chunk.request_id; });
    // Handled before the limits, so an abort gets through even with the table full, and one for an
    // unknown request is still reported.
    if (chunk.header.chunk_type == 'A') {
        if (entry != partials_.end()) {
            held_ -= entry->body.size();
            partials_.erase(entry);
        }
        auto reason = decode_error_body(body);
        // An abort body that does not decode still ends just this request, with the decoding error
        // as its reason.
        if (!reason) return Event{Aborted{chunk.request_id, reason.error()}};
        return Event{Aborted{chunk.request_id, error(reason->status, reason->reason)}};
    }
    if (entry == partials_.end()) {
        if (partials_.size() >= max_unfinished)
            return failure(status::Bad_TcpMessageTooLarge,
                           fmt::format("more than {} messages are unfinished", max_unfinished));
        partials_.push_back(Entry{chunk.request_id, chunk.header.type, 0, {}});
        // push_back may move the entries, so the iterator is taken anew.
        entry = partials_.end() - 1;
    } else if (entry->type != chunk.header.type) {
        return failure(status::Bad_TcpMessageTypeInvalid, "the chunks of one request have different types");
    }
    entry->chunks += 1;
    if (max_chunk_count_ != 0 && entry->chunks > max_chunk_count_)
        return failure(status::Bad_TcpMessageTooLarge,
                       fmt::format("the message has more than {} chunks", max_chunk_count_));
    // held_ spans all unfinished messages: with a limit of 1000, and 600 and 300 bytes held for
    // two requests, a chunk of 200 for either fails.
    if (max_message_size_ != 0 && held_ + body.size() > max_message_size_)
        return failure(status::Bad_TcpMessageTooLarge,
                       fmt::format("the message exceeds {} bytes", max_message_size_));
    entry->body.insert(entry->body.end(), body.begin(), body.end());
    held_ += body.size();
    if (chunk.header.chunk_type == 'C') return Event{Partial{}};
    Complete done{entry->type, entry->request_id, std::move(entry->body)};
    // Counted from the moved body, because the entry's own is no longer reliable after the move;
    // held_ already includes this last chunk.
    held_ -= done.body.size();
    partials_.erase(entry);
    return Event{std::move(done)};
}

}  // namespace ua::wire
