// The value texts of the decoded field tree: one line per node telling what its bytes say. Two
// families: compact texts of values inside a Variant (`variant_text`, `value_text`) and hinted
// texts of schema fields (`hinted_text`), which know the field's display hint and say more about
// null strings and byte counts. Character limits count Unicode scalar values, not bytes.
#pragma once

#include <opc_core/codec/schema.hpp>
#include <opc_core/codec/text/attributes.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_core::codec::text {

// Texts are cut after this many characters, Variant arrays show this many elements.
inline constexpr std::size_t max_text_chars = 256;
inline constexpr std::size_t max_preview_bytes = 32;
inline constexpr std::size_t max_array_texts = 32;

std::string variant_text(const Variant& variant);
std::string value_text(const Value& value);
// "Int32 null", "Int32 [2x3] 1, 2, 3, 4, 5, 6", "Int32 [100] 0, 1, …, 31, …".
std::string array_text(BuiltinType element_type, bool present, std::size_t count,
                       const std::optional<std::vector<std::int32_t>>& dimensions, std::span<const std::string> texts);
std::string hinted_text(const Variant& variant, DisplayHint hint);
std::string hinted_number_text(std::int64_t number, bool is_unsigned, DisplayHint hint);
// Double-quoted, cut after 256 characters with the whole byte length; `null_text` for null.
std::string quoted_text(std::optional<std::string_view> text, std::string_view null_text);
std::string truncated_text(std::string_view text);
// The first 32 bytes in upper-case hex; past that "… ({} bytes)" with the whole length.
std::string hex_preview(std::span<const std::uint8_t> bytes);
std::string qualified_name_text(const QualifiedName& name);
// "2024-03-01 12:00:00.000Z", "null (0)", "before 1601 (ticks {})", "after 9999 (ticks {})".
std::string date_time_text(std::int64_t ticks);
// The schema name when the TypeId is a known encoding id, else the TypeId as NodeId text.
std::string extension_object_type_text(const NodeId& type_id);
// The 36-character upper-case GUID form.
std::string guid_text(const Guid& guid);

}  // namespace opc_core::codec::text
