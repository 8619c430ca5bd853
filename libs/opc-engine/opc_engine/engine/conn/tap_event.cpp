/*
 * Turns raw channel chunks into TapEvents. For each chunk, event_of copies the bytes and reads the
 * facts from the original, then read decides whether the event leaves at once through pass or
 * waits in held_ until release_held. Masking touches the event's copy and comes after the facts
 * are read. State kept between chunks is the held queue and the open PublishRequests by request
 * id, so chunks must arrive in channel order.
 */
#include <opc_engine/engine/conn/tap_event.hpp>

#include <opc_core/codec/chunk.hpp>
#include <opc_core/recording/redact.hpp>

#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <opc_core/codec/text/datetime_scale.hpp>

namespace opc_engine::engine::conn {
namespace {

namespace reassemble = opc_core::codec::reassemble;
namespace redact = opc_core::recording::redact;

// Null and empty byte strings both become an empty vector.
std::vector<std::uint8_t> copy(const std::optional<opc_core::ByteString>& bytes) {
    if (!bytes) return {};
    return {bytes->begin(), bytes->end()};
}

// Expects captured_wall to be set already, as the clock offset is computed from it. The sender
// certificate is taken in both directions; the token and the offset come from a received final
// chunk that decodes as a response.
void read_open_channel(TapEvent& event, const ua::wire::SecureChunk& secure, std::span<const std::uint8_t> body) {
    OpenChannelFacts facts;
    facts.received = event.direction == ua::wire::Direction::Received;
    facts.certificate = copy(secure.sender_certificate);
    if (facts.received && secure.header.chunk_type == 'F') {
        auto message = ua::wire::decode_message(body);
        if (message)
            if (auto* response = std::get_if<ua::wire::OpenSecureChannelResponse>(&*message)) {
                const auto& token = response->security_token;
                event.security_token = shared::SecurityToken{token.channel_id, token.token_id, token.revised_lifetime};
                const std::int64_t ticks = response->response_header.timestamp.ticks;
                // Zero ticks stand for a null timestamp, which would yield a meaningless offset.
                if (ticks > 0) {
                    const std::int64_t server_ms = opc_core::codec::text::unix_ms_of_ticks(ticks);
                    const std::int64_t local_ms = event.captured_wall.seconds * 1000 + event.captured_wall.nanos / 1'000'000;
                    // Positive when the server's clock is ahead: server time 12,500 ms against a
                    // capture at 12 s and 0 ns gives 500. The time the response spent on its way
                    // is included.
                    facts.clock_offset_ms = server_ms - local_ms;
                }
            }
    }
    event.open_channel = std::move(facts);
}

}  // namespace

std::vector<TapEvent> TapReader::read(const ua::client::TapChunk& chunk) {
    std::vector<TapEvent> out;
    TapEvent event = event_of(chunk);
    const bool sent_message = chunk.direction == ua::wire::Direction::Sent && reassemble::message_type_of(chunk.bytes) == reassemble::MessageType::Message;
    // The fourth byte of a chunk header is its chunk type: 'C' announces further chunks, 'F' and
    // 'A' end the message.
    const bool more = chunk.bytes.size() > 3 && chunk.bytes[3] == 'C';
    if (held_.empty()) {
        if (!sent_message || !redact::starts_activate_session(chunk.bytes)) {
            pass(std::move(event), out);
            return out;
        }
        held_.push_back({std::move(event), true});
        if (!more) release_held(out);
        return out;
    }
    if (chunk.direction != ua::wire::Direction::Sent) {
        pass(std::move(event), out);
        return out;
    }
    // The front of the queue is the request's first chunk, so its request id identifies the
    // following ones. Another sent chunk in between is masked now, because release_held masks just
    // the parts.
    const bool part = sent_message && chunk.request_id == held_.front().event.request_id;
    if (!part) event.redacted = redact::mask(event.bytes, redact::open_channel_nonces(event.bytes));
    held_.push_back({std::move(event), part});
    if ((part && !more) || held_.size() >= max_held) release_held(out);
    return out;
}

void TapReader::pass(TapEvent event, std::vector<TapEvent>& out) {
    event.redacted = redact::mask(event.bytes, redact::open_channel_nonces(event.bytes));
    out.push_back(std::move(event));
}

// Hands all parts to the masking in one go, since a secret may begin in one chunk and end in the
// next. The pointers refer into held_, so nothing may be added to or moved out of it before the
// flags are set.
void TapReader::release_held(std::vector<TapEvent>& out) {
    std::vector<std::vector<std::uint8_t>*> copies;
    std::vector<TapEvent*> parts;
    for (auto& held : held_)
        if (held.part) {
            copies.push_back(&held.event.bytes);
            parts.push_back(&held.event);
        }
    const std::vector<bool> changed = redact::mask_activate_session(copies);
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i]->redacted = changed[i];
    for (auto& held : held_) out.push_back(std::move(held.event));
    held_.clear();
}

TapEvent TapReader::event_of(const ua::client::TapChunk& chunk) {
    TapEvent event;
    event.bytes.assign(chunk.bytes.begin(), chunk.bytes.end());
    event.secure_channel_id = chunk.secure_channel_id;
    event.token_id = chunk.token_id.value_or(0);
    event.sequence_number = chunk.sequence_number;
    event.request_id = chunk.request_id;
    event.direction = chunk.direction;
    event.captured_at = now_();
    event.captured_wall = WallTime::now();

    auto secure = ua::wire::parse_secure_chunk(chunk.bytes);
    if (!secure) return event;
    const std::size_t end = std::min(chunk.body_end, chunk.bytes.size());
    // Both bounds are clamped to the chunk: with 100 bytes, a start of 120 and an end of 150 give
    // an empty body at 100 instead of an invalid span.
    const auto body = chunk.bytes.subspan(std::min(chunk.body_start, end), end - std::min(chunk.body_start, end));
    if (secure->header.type == ua::wire::MessageType::Open) {
        read_open_channel(event, *secure, body);
        return event;
    }
    if (secure->header.type != ua::wire::MessageType::Message) return event;

    const auto answered = publishes_.find(chunk.request_id);
    // Stands before the final-chunk test so that the first chunk of a longer answer ends the wait.
    // The entry is then erased, and later chunks of that answer count as nothing. An answer of
    // another type, such as a ServiceFault, is OtherAnswer.
    if (event.direction == ua::wire::Direction::Received && answered != publishes_.end()) {
        event.publish_role = PublishRole::OtherAnswer;
        if (ua::wire::peek_binary_id(body) == ua::wire::PublishResponse::binary_id) {
            event.publish_role = PublishRole::AnsweredWithWait;
            event.publish_wait = event.captured_at - answered->second;
        }
        publishes_.erase(answered);
        event.publishes_awaiting = static_cast<std::uint32_t>(publishes_.size());
    }
    // A chunk that is not final is not decoded further, as its message is incomplete or aborted.
    if (secure->header.chunk_type != 'F') return event;
    const auto id = ua::wire::peek_binary_id(body);
    if (id == ua::wire::PublishRequest::binary_id && event.direction == ua::wire::Direction::Sent) {
        publishes_[chunk.request_id] = event.captured_at;
        // Runs after the insertion; the new entry has age zero and stays. A request sent at 0 s is
        // dropped by one sent at 300 s, but not by one at 299 s.
        std::erase_if(publishes_, [&](const auto& p) { return event.captured_at - p.second >= publish_forgotten_after; });
        event.publish_role = PublishRole::RequestSent;
        event.publishes_awaiting = static_cast<std::uint32_t>(publishes_.size());
        return event;
    }
    if (id != ua::wire::CreateSessionRequest::binary_id && id != ua::wire::CreateSessionResponse::binary_id) return event;
    auto message = ua::wire::decode_message(body);
    if (!message) return event;
    if (auto* request = std::get_if<ua::wire::CreateSessionRequest>(&*message)) {
        event.session_name = request->session_name.value_or("");
    } else if (auto* response = std::get_if<ua::wire::CreateSessionResponse>(&*message)) {
        event.revised_session_timeout_ms = response->revised_session_timeout;
        event.session_id = response->session_id;
        CreateSessionFacts facts;
        facts.server_certificate = copy(response->server_certificate);
        for (const auto& e : response->server_endpoints) {
            // On the wire the modes None, Sign and SignAndEncrypt are 1 to 3 and 0 is invalid,
            // while SecurityMode counts from 0: 3 becomes 2. Endpoints outside that range are left
            // out.
            const auto mode = static_cast<int>(e.security_mode);
            if (mode < 1 || mode > 3) continue;
            facts.endpoints.push_back(
                {e.security_policy_uri.value_or(""), copy(e.server_certificate), static_cast<SecurityMode>(mode - 1)});
        }
        event.create_session = std::move(facts);
    }
    return event;
}

}  // namespace opc_engine::engine::conn
