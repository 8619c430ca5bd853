#include <ua/wire/services.hpp>

#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/writer.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <type_traits>

namespace ua::wire {

namespace w = opc_core::codec::writer;
namespace c = opc_core::codec;

// ---- one field list per structure; `io` is the encoder or the decoder ----

#define UA_FIELDS(Type) \
    template <class IO, class T> \
        requires std::same_as<std::remove_const_t<T>, Type> \
    bool fields(IO& io, T& m)

UA_FIELDS(RequestHeader) {
    return io(m.authentication_token) && io(m.timestamp) && io(m.request_handle) && io(m.return_diagnostics) &&
           io(m.audit_entry_id) && io(m.timeout_hint) && io(m.additional_header);
}
UA_FIELDS(ResponseHeader) {
    return io(m.timestamp) && io(m.request_handle) && io(m.service_result) && io(m.service_diagnostics) &&
           io(m.string_table) && io(m.additional_header);
}
UA_FIELDS(ChannelSecurityToken) {
    return io(m.channel_id) && io(m.token_id) && io(m.created_at) && io(m.revised_lifetime);
}
UA_FIELDS(ApplicationDescription) {
    return io(m.application_uri) && io(m.product_uri) && io(m.application_name) && io(m.application_type) &&
           io(m.gateway_server_uri) && io(m.discovery_profile_uri) && io(m.discovery_urls);
}
UA_FIELDS(UserTokenPolicy) {
    return io(m.policy_id) && io(m.token_type) && io(m.issued_token_type) && io(m.issuer_endpoint_url) &&
           io(m.security_policy_uri);
}
UA_FIELDS(EndpointDescription) {
    return io(m.endpoint_url) && io(m.server) && io(m.server_certificate) && io(m.security_mode) &&
           io(m.security_policy_uri) && io(m.user_identity_tokens) && io(m.transport_profile_uri) &&
           io(m.security_level);
}
UA_FIELDS(ServiceFault) { return io(m.response_header); }
UA_FIELDS(OpenSecureChannelRequest) {
    return io(m.request_header) && io(m.client_protocol_version) && io(m.request_type) && io(m.security_mode) &&
           io(m.client_nonce) && io(m.requested_lifetime);
}
UA_FIELDS(OpenSecureChannelResponse) {
    return io(m.response_header) && io(m.server_protocol_version) && io(m.security_token) && io(m.server_nonce);
}
UA_FIELDS(CloseSecureChannelRequest) { return io(m.request_header); }
UA_FIELDS(CloseSecureChannelResponse) { return io(m.response_header); }
UA_FIELDS(GetEndpointsRequest) {
    return io(m.request_header) && io(m.endpoint_url) && io(m.locale_ids) && io(m.profile_uris);
}
UA_FIELDS(GetEndpointsResponse) { return io(m.response_header) && io(m.endpoints); }
UA_FIELDS(FindServersRequest) {
    return io(m.request_header) && io(m.endpoint_url) && io(m.locale_ids) && io(m.server_uris);
}
UA_FIELDS(FindServersResponse) { return io(m.response_header) && io(m.servers); }

#undef UA_FIELDS

namespace {

struct Encoder {
    w::Writer out;
    std::optional<w::EncodeError> error;

    bool check(const w::Written& written) {
        if (!written) error = written.error();
        return written.has_value();
    }
    bool operator()(std::uint8_t v) { return w::write_byte(out, v), true; }
    bool operator()(std::uint32_t v) { return w::write_uint32(out, v), true; }
    template <class E>
        requires std::is_enum_v<E>
    bool operator()(E v) {
        return w::write_int32(out, static_cast<std::int32_t>(v)), true;
    }
    bool operator()(const DateTime& v) { return w::write_int64(out, v.ticks), true; }
    bool operator()(const NullableString& v) {
        return check(w::write_string(out, v ? std::optional<std::string_view>(*v) : std::nullopt));
    }
    bool operator()(const NullableByteString& v) {
        return check(w::write_byte_string(out, v ? std::optional<std::span<const std::uint8_t>>(*v) : std::nullopt));
    }
    bool operator()(const opc_core::NodeId& v) { return check(w::write_node_id(out, v)); }
    bool operator()(const opc_core::LocalizedText& v) { return check(w::write_localized_text(out, v)); }
    bool operator()(const opc_core::ExtensionObject& v) { return check(w::write_extension_object(out, v)); }
    bool operator()(const opc_core::DiagnosticInfo& v) { return check(w::write_diagnostic_info(out, v)); }
    template <class T>
    bool operator()(const std::vector<T>& items) {
        w::write_int32(out, static_cast<std::int32_t>(items.size()));
        return std::all_of(items.begin(), items.end(), [&](const T& item) { return (*this)(item); });
    }
    template <class T>
        requires std::is_class_v<T>
    bool operator()(const T& structure) {
        return fields(*this, structure);
    }
};

struct Decoder {
    c::Decoder& d;
    std::optional<c::DecodeError> error;

    template <class V, class T>
    bool keep(c::Decoded<V> got, T& into) {
        if (!got) {
            error = std::move(got.error());
            return false;
        }
        into = static_cast<T>(std::move(*got));
        return true;
    }
    bool operator()(std::uint8_t& v) { return keep(c::read_byte(d), v); }
    bool operator()(std::uint32_t& v) { return keep(c::read_uint32(d), v); }
    template <class E>
        requires std::is_enum_v<E>
    bool operator()(E& v) {
        return keep(c::read_int32(d), v);
    }
    bool operator()(DateTime& v) { return keep(c::read_int64(d), v.ticks); }
    bool operator()(NullableString& v) {
        auto got = c::read_string(d);
        if (!got) return error = std::move(got.error()), false;
        v = *got ? NullableString(std::string(**got)) : std::nullopt;
        return true;
    }
    bool operator()(NullableByteString& v) {
        auto got = c::read_byte_string(d);
        if (!got) return error = std::move(got.error()), false;
        v = *got ? NullableByteString(opc_core::ByteString((*got)->begin(), (*got)->end())) : std::nullopt;
        return true;
    }
    bool operator()(opc_core::NodeId& v) { return keep(c::read_node_id(d), v); }
    bool operator()(opc_core::LocalizedText& v) {
        // OPC 10000-6 §5.2.2.14: an encoding mask, then the locale and the text when present.
        std::uint8_t mask = 0;
        if (!(*this)(mask)) return false;
        v = {};
        if ((mask & 0x01) && !(*this)(v.locale)) return false;
        if ((mask & 0x02) && !(*this)(v.text)) return false;
        return true;
    }
    bool operator()(opc_core::ExtensionObject& v) {
        return keep(c::decode_extension_object(d, std::string_view("AdditionalHeader")), v);
    }
    bool operator()(opc_core::DiagnosticInfo& v) {
        return keep(c::decode_diagnostic_info(d, std::string_view("DiagnosticInfo")), v);
    }
    template <class T>
    bool operator()(std::vector<T>& items) {
        // Each element takes at least 4 bytes for strings and 1 for anything else: the count is
        // checked against the bytes left before anything is reserved.
        auto count = c::read_array_length(d, std::is_same_v<T, NullableString> ? 4 : 1);
        if (!count) return error = std::move(count.error()), false;
        items.clear();
        if (!*count) return true;
        items.reserve(**count);
        for (std::size_t i = 0; i < **count; ++i) {
            items.emplace_back();
            if (!(*this)(items.back())) return false;
        }
        return true;
    }
    template <class T>
        requires std::is_class_v<T>
    bool operator()(T& structure) {
        return fields(*this, structure);
    }
};

template <class T>
constexpr MessageKind kind_of() {
    return {T::binary_id, T::name};
}

template <class>
struct Kinds;
template <class... Ts>
struct Kinds<std::variant<Ts...>> {
    static constexpr std::array<MessageKind, sizeof...(Ts)> sorted() {
        std::array<MessageKind, sizeof...(Ts)> all{kind_of<Ts>()...};
        std::sort(all.begin(), all.end(), [](const MessageKind& a, const MessageKind& b) {
            return a.binary_id < b.binary_id;
        });
        return all;
    }
    static Outcome<Message> decode(std::uint32_t id, c::Decoder& d) {
        Outcome<Message> result = failure(status::Bad_ServiceUnsupported,
                                          fmt::format("the message with encoding id {} is not known", id));
        (void)((Ts::binary_id == id ? (result = decode_one<Ts>(d), true) : false) || ...);
        return result;
    }
    template <class T>
    static Outcome<Message> decode_one(c::Decoder& d) {
        T message;
        Decoder io{d, std::nullopt};
        if (!fields(io, message))
            return failure(status::Bad_DecodingError,
                           fmt::format("{} cannot be decoded: {}", T::name, io.error ? io.error->text() : ""));
        return Message(std::move(message));
    }
};

constexpr auto registry = Kinds<Message>::sorted();

}  // namespace

std::span<const MessageKind> message_types() { return registry; }

std::optional<std::string_view> message_name(std::uint32_t binary_id) {
    auto found = std::lower_bound(registry.begin(), registry.end(), binary_id,
                                  [](const MessageKind& k, std::uint32_t id) { return k.binary_id < id; });
    if (found == registry.end() || found->binary_id != binary_id) return std::nullopt;
    return found->name;
}

std::vector<std::uint8_t> encode_message(const Message& message) {
    Encoder io;
    std::visit(
        [&](const auto& m) {
            w::write_node_id(io.out, opc_core::NodeId{0, std::remove_cvref_t<decltype(m)>::binary_id}).value();
            fields(io, m);
        },
        message);
    // The stack builds every message it sends itself: a failure here is a fault of ours.
    if (io.error) return {};
    return std::move(io.out.bytes);
}

std::optional<std::uint32_t> peek_binary_id(std::span<const std::uint8_t> body) {
    c::Decoder d(body, c::Limits{}, false, true);
    auto id = c::read_node_id(d);
    if (!id || id->namespace_index != 0) return std::nullopt;
    if (const auto* numeric = std::get_if<std::uint32_t>(&id->identifier)) return *numeric;
    return std::nullopt;
}

Outcome<Message> decode_message(std::span<const std::uint8_t> body) {
    c::Decoder d(body, c::Limits{}, false, true);
    auto id = c::read_node_id(d);
    if (!id) return failure(status::Bad_DecodingError, id.error().text());
    const auto* numeric = std::get_if<std::uint32_t>(&id->identifier);
    if (id->namespace_index != 0 || !numeric)
        return failure(status::Bad_ServiceUnsupported, "the message's encoding id is not known");
    auto message = Kinds<Message>::decode(*numeric, d);
    if (message && d.position != body.size())
        return failure(status::Bad_DecodingError, fmt::format("{} bytes follow the message", body.size() - d.position));
    return message;
}

const RequestHeader* request_header_of(const Message& message) {
    return std::visit(
        [](const auto& m) -> const RequestHeader* {
            if constexpr (requires { m.request_header; }) return &m.request_header;
            return nullptr;
        },
        message);
}

const ResponseHeader* response_header_of(const Message& message) {
    return std::visit(
        [](const auto& m) -> const ResponseHeader* {
            if constexpr (requires { m.response_header; }) return &m.response_header;
            return nullptr;
        },
        message);
}

}  // namespace ua::wire
