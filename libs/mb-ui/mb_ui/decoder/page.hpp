// The offline decoder page of the Modbus plug-in: pasted bytes, already parsed from hex by the
// application, explained on the page. A request or an exception frame shows its field breakdown
// and hex view; anything else (a read response, a bare block of register words) is decoded against
// a register map chosen on the page, one row per register.
#pragma once

#include <mb_ui/decoder/blob.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::decoder {

// What the cached decoding was computed for.
struct CacheKey {
    std::uint64_t bytes_hash = 0;
    const mb_core::Map* map = nullptr;  // the map object itself: a reloaded map counts as new
    std::uint16_t first_register = 0;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

// The page's memory, kept by the plug-in across frames and pastes.
struct DecoderState {
    std::string map_name;  // a file name of the maps folder; empty without maps
    std::string first_text;  // the first-register field, in the current notation
    std::uint16_t first_register = 0;
    bool first_invalid = false;
    std::optional<mb_core::Notation> first_text_notation;
    std::optional<CacheKey> key;
    BlobDecoding cache;
};

struct DecoderInputs {
    const tessel_ui::theme::Colours* palette = &tessel_ui::theme::DARK;
    const std::map<std::string, store::MapEntry>* maps = nullptr;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
};

// A request or exception frame recognised on the bytes as pasted, with its banner title.
struct RecognisedFrame {
    bool exception = false;
    std::string title;
    friend bool operator==(const RecognisedFrame&, const RecognisedFrame&) = default;
};
std::optional<RecognisedFrame> recognise(std::span<const std::uint8_t> bytes, bool tcp);

// The map to decode against: the chosen one while it is there, else the cold-room example, else
// the first; empty without maps.
std::string choose_map(const std::vector<std::string>& names, const std::string& current);

// Takes an edited first-register text: parses it as a holding-register address in `notation`.
void take_first_text(DecoderState& state, mb_core::Notation notation);

// Brings the cached decoding up to date; true when it was recomputed.
bool refresh(DecoderState& state, std::span<const std::uint8_t> bytes, const mb_core::Map& map,
             mb_core::Notation notation);

// The header band: a pill of the kind's colour with its icon and the title, then the subtitle.
void banner(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& p, BannerKind kind, std::string_view title,
            std::optional<std::string_view> subtitle);
// The map chooser band: the map drop-down, the first-register field and what the map holds.
void map_bar(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& p, mb_core::Notation notation, DecoderState& state,
             const std::vector<std::string>& names, const mb_core::Map* chosen);
// One note as a full-width row; warnings and problems on a tint of their colour.
void note_row(tessel_ui::Ui& ui, const tessel_ui::theme::Colours& p, NoteKind kind, std::string_view text);

void show(tessel_ui::Ui& ui, const DecoderInputs& in, DecoderState& state, std::string_view decoder_id,
          std::span<const std::uint8_t> bytes);

}  // namespace mb_ui::decoder
