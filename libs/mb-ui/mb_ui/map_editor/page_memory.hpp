// What a register-map tab keeps between frames beyond the working copy: the file dialog it waits
// for, the caches of its checks, comparison, JSON text, used-by lines and address column, and a
// save waiting for the user's consent. Every cache keys on the map's change counter.
#pragma once

#include <mb_ui/plugin/files.hpp>
#include <mb_ui/map_editor/checks.hpp>
#include <mb_ui/map_editor/comparison.hpp>
#include <mb_ui/map_editor/json_spans.hpp>
#include <mb_ui/map_editor/used_by.hpp>

#include <mb_core/notation.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::map_editor {

enum class MapDialogKind : std::uint8_t { Export = 0, Import = 1 };

template <class Key, class Value>
struct Cached {
    std::optional<Key> key;
    Value value{};
    bool fresh(const Key& k) const { return key && *key == k; }
};

struct ChecksKey {
    std::uint64_t revision = 0;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    friend bool operator==(const ChecksKey&, const ChecksKey&) = default;
};
struct DiffKey {
    std::uint64_t revision = 0;
    DiffMode mode = DiffMode::Nothing;
    friend bool operator==(const DiffKey&, const DiffKey&) = default;
};
struct WidthKey {
    std::uint64_t revision = 0;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    std::size_t count = 0;
    friend bool operator==(const WidthKey&, const WidthKey&) = default;
};
struct JsonText {
    std::string text;  // the map file's text, or why it cannot be written
    std::vector<JsonSpan> spans;
};

struct MapPageMemory {
    std::optional<plugin::files::DialogHandle> dialog;
    MapDialogKind dialog_kind = MapDialogKind::Export;
    Cached<ChecksKey, std::vector<MapCheckLine>> checks;
    Cached<DiffKey, DiffResult> diff;
    // Not fetched yet (outer none), git had nothing (inner none), or the committed text.
    std::optional<std::optional<std::string>> head_text;
    Cached<std::uint64_t, JsonText> json;
    Cached<WidthKey, std::string> widest_address;
    UsedByLines used_by;
    // Save was asked for while the map fails its checks or the file changed on disk: the reasons,
    // shown with "Save anyway" until the user answers or the map changes.
    std::optional<std::vector<std::string>> confirm_save;
    std::uint64_t confirm_revision = 0;
};

}  // namespace mb_ui::map_editor
