// The failure of a decode of OPC UA binary (OPC 10000-6 §5.2): what went wrong, in which field
// and at which byte.
#pragma once

#include <opc_core/node_id.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace opc_core::codec {

// What went wrong, with its data. `text()` is the sentence the views show.
struct DecodeErrorKind {
    // The input ended inside a value. `missing` counts the bytes still needed and `window_end` is
    // where the readable bytes stop: a 4-byte read at byte 8 of a window ending at 10 lacks 2.
    struct NeedMore {
        std::uint64_t missing;
        std::uint64_t window_end;
        friend bool operator==(const NeedMore&, const NeedMore&) = default;
    };
    struct NotMessageType {
        std::array<std::uint8_t, 3> bytes;
        friend bool operator==(const NotMessageType&, const NotMessageType&) = default;
    };
    struct UnknownService {
        NodeId type_id;
        friend bool operator==(const UnknownService&, const UnknownService&) = default;
    };
    // Holds its own copy of the name that `structure_by_name` did not find.
    struct NoSchema {
        std::string name;
        friend bool operator==(const NoSchema&, const NoSchema&) = default;
    };
    // Signed, because it reports lengths below -1; -1 itself stands for null and is no error.
    struct InvalidLength {
        std::int32_t length;
        friend bool operator==(const InvalidLength&, const InvalidLength&) = default;
    };
    // The count is above the configured limit. Structure arrays are tested for this before
    // `ArrayDoesNotFit`, so a count that breaks both rules is reported as this one.
    struct ArrayTooLong {
        std::uint64_t length;
        std::uint64_t limit;
        friend bool operator==(const ArrayTooLong&, const ArrayTooLong&) = default;
    };
    // The two numbers have different units: `length` counts elements, `remaining` counts bytes.
    struct ArrayDoesNotFit {
        std::uint64_t length;
        std::uint64_t remaining;
        friend bool operator==(const ArrayDoesNotFit&, const ArrayDoesNotFit&) = default;
    };
    struct TooLong {
        std::uint64_t length;
        std::uint64_t limit;
        friend bool operator==(const TooLong&, const TooLong&) = default;
    };
    struct InvalidUtf8 {
        friend bool operator==(const InvalidUtf8&, const InvalidUtf8&) = default;
    };
    struct BadNodeIdEncoding {
        std::uint8_t encoding;
        friend bool operator==(const BadNodeIdEncoding&, const BadNodeIdEncoding&) = default;
    };
    struct BadVariantMask {
        std::uint8_t mask;
        friend bool operator==(const BadVariantMask&, const BadVariantMask&) = default;
    };
    struct BadExtensionObjectEncoding {
        std::uint8_t encoding;
        friend bool operator==(const BadExtensionObjectEncoding&, const BadExtensionObjectEncoding&) = default;
    };
    // Also used when a null array carries dimensions, with an `element_count` of 0.
    struct DimensionsMismatch {
        std::uint64_t element_count;
        friend bool operator==(const DimensionsMismatch&, const DimensionsMismatch&) = default;
    };
    struct TooDeep {
        std::uint64_t limit;
        friend bool operator==(const TooDeep&, const TooDeep&) = default;
    };
    struct BodyLengthMismatch {
        std::uint64_t declared;
        std::uint64_t used;
        friend bool operator==(const BodyLengthMismatch&, const BodyLengthMismatch&) = default;
    };

    using Data = std::variant<NeedMore, NotMessageType, UnknownService, NoSchema, InvalidLength, ArrayTooLong,
                              ArrayDoesNotFit, TooLong, InvalidUtf8, BadNodeIdEncoding, BadVariantMask,
                              BadExtensionObjectEncoding, DimensionsMismatch, TooDeep, BodyLengthMismatch>;
    Data data;

    template <class T>
    const T* get() const {
        // Null when the failure is of another kind. The pointer leads into this object, so it must
        // not outlive it or be used after `data` is assigned.
        return std::get_if<T>(&data);
    }
    std::string text() const;

    friend bool operator==(const DecodeErrorKind&, const DecodeErrorKind&) = default;
};

// The failure with the dotted path of the failing field ("Results[2].Value") and its byte offset.
// Its display text is the kind's text alone; the views show path and offset beside it.
struct DecodeError {
    // Held as finished text, so it stays valid after the decoder has popped its own path segments.
    std::string path;
    DecodeErrorKind kind;
    // For a named leaf this is the byte where the field starts, not the byte where reading
    // stopped.
    std::uint64_t offset = 0;

    std::string text() const { return kind.text(); }

    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

}  // namespace opc_core::codec
