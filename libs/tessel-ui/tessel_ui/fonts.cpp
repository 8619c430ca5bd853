#include <tessel_ui/fonts.hpp>

#include <tessel_ui/embedded_fonts.hpp>
#include <tessel_ui/file_pages.hpp>
#include <tessel_ui/font_builder.hpp>
#include <tessel_ui/glyph_ranges.hpp>
#include <tessel_ui/icons.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/utf8.hpp>

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cstring>
#include <bit>
#include <cmath>
#include <cstdio>

namespace tessel_ui {
namespace {

constexpr const char* fonts_log_target = "tessel_ui::fonts";

// The face whose glyphs are icons: it contributes only the icon code points to any family.
constexpr std::string_view icon_face = "lucide";

int hundredths(float size) { return int(std::lround(size * 100)); }

// The atlas starts with the body text only: rasterising every size the program may ever use takes
// most of a start-up, and the first frame's own sizes join before that frame is shown (its first
// pass asks for them and is laid out again). Other sizes join likewise when first used.
struct Preload {
    FontFamily family;
    std::initializer_list<float> sizes;
};
const Preload preload[] = {
    {FontFamily::Proportional, {13}},
};

// The ranges ImGui rasterises a face of a family over: icon faces lend their icons only.
bool icon_ranges_for(FontFamily family, std::string_view face) {
    return family == FontFamily::Icons || face == icon_face;
}

std::uint64_t mix_hash(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
std::uint64_t hash_float(std::uint64_t h, float f) { return mix_hash(h, std::bit_cast<std::uint32_t>(f)); }
std::uint64_t hash_colour(std::uint64_t h, Colour c) {
    return mix_hash(h, std::uint64_t(c.r) | std::uint64_t(c.g) << 8 | std::uint64_t(c.b) << 16 | std::uint64_t(c.a) << 24);
}

std::uint64_t hash_job(const TextJob& job) {
    std::uint64_t h = std::hash<std::string>{}(job.text);
    for (const TextSection& s : job.sections) {
        h = hash_float(h, s.leading_space);
        h = mix_hash(h, s.begin);
        h = mix_hash(h, s.end);
        const TextFormat& f = s.format;
        h = hash_float(h, f.font.size);
        h = mix_hash(h, std::uint64_t(f.font.family));
        h = hash_float(h, f.extra_letter_spacing);
        h = hash_float(h, f.line_height.value_or(-1));
        h = mix_hash(h, f.colour.has_value());
        if (f.colour) h = hash_colour(h, *f.colour);
        h = hash_colour(h, f.background);
        h = mix_hash(h, f.italics);
        h = hash_float(h, f.underline.width);
        h = hash_colour(h, f.underline.colour);
        h = hash_float(h, f.strikethrough.width);
        h = hash_colour(h, f.strikethrough.colour);
    }
    h = hash_float(h, job.wrap.max_width);
    h = mix_hash(h, job.wrap.max_rows);
    h = mix_hash(h, job.wrap.break_anywhere);
    h = mix_hash(h, std::hash<std::string>{}(job.wrap.overflow_character));
    h = mix_hash(h, std::uint64_t(job.halign));
    return h;
}

// Moves an icon-family font's glyphs to their compact code points and indexes it again. ImGui's
// fallback stays the glyph it chose (the last icon: the family holds no U+FFFD, '?' or space).
void index_icons_compactly(ImFont& font) {
    for (ImFontGlyph& g : font.Glyphs) g.Codepoint = compact_icon_code_point(g.Codepoint);
    font.FallbackChar = compact_icon_code_point(font.FallbackChar);
    font.FallbackGlyph = nullptr;
    font.BuildLookupTable();
}

}  // namespace

FontDefinitions FontDefinitions::toolkit_default() {
    FontDefinitions d;
    d.faces.emplace("DejaVuSans", embedded::face("DejaVuSans"));
    d.families[FontFamily::Proportional] = {"DejaVuSans"};
    d.families[FontFamily::Monospace] = {"DejaVuSans"};
    return d;
}

Fonts::Fonts(ImFontAtlas* atlas) : atlas_(atlas) {
    for (const Preload& p : preload)
        for (float size : p.sizes) sizes_.insert({p.family, hundredths(size)});
}

Fonts::~Fonts() = default;

void Fonts::set_definitions(FontDefinitions definitions) {
    definitions_ = std::move(definitions);
    faces_.open(definitions_.faces);
    glyphs_.clear();
    installed_ = true;
    dirty_ = true;
}

void Fonts::set_pixels_per_point(float pixels_per_point) {
    if (!(pixels_per_point > 0)) pixels_per_point = 1;
    if (pixels_per_point == pixels_per_point_) return;
    pixels_per_point_ = pixels_per_point;
    last_id_ = FontId{-1, FontFamily::Proportional};
    dirty_ = true;
}

void Fonts::set_coverage_gamma(float gamma) {
    if (!(gamma > 0)) gamma = 1;
    if (gamma == gamma_) return;
    gamma_ = gamma;
    if (generation_ > 0) texture_changed_ = true;
}

bool Fonts::needs_build() const { return installed_ && dirty_; }

bool Fonts::take_texture_changed() {
    bool changed = texture_changed_;
    texture_changed_ = false;
    return changed;
}

void Fonts::build() {
    atlas_->Clear();
    built_.clear();
    cache_.clear();
    last_id_ = FontId{-1, FontFamily::Proportional};
    atlas_->FontBuilderIO = font_builder();
    atlas_->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    // Each family's ranges, made once per build: ImGui reads them while it builds.
    std::map<FontFamily, std::pair<const ImWchar*, const ImWchar*>> family_ranges;
    for (const auto& [family, size] : sizes_) {
        auto faces = definitions_.families.find(family);
        if (faces == definitions_.families.end()) continue;
        ImFont* first = nullptr;
        const float em_pixels = float(size) / 100 * pixels_per_point_;
        auto [ranges_at, new_family] = family_ranges.try_emplace(family);
        if (new_family) {
            GlyphSet& set = glyphs_of(family);
            ranges_at->second = {set.text_ranges(), set.icon_ranges()};
        }
        const auto [text_ranges, icon_ranges] = ranges_at->second;
        for (const std::string& name : faces->second) {
            auto face = definitions_.faces.find(name);
            if (face == definitions_.faces.end() || face->second.empty()) {
                HVX_WARN(fonts_log_target, "a font family names a face that is not installed",
                         {"family", family_name(family)}, {"face", name});
                continue;
            }
            ImFontConfig config;
            // The bytes are the program's own and never freed. ImGui copies bytes it does not own, a
            // copy of every face for every size; so it is handed them as its own and the entry is
            // marked as borrowed again right after, before anything could free them.
            config.FontDataOwnedByAtlas = true;
            config.MergeMode = first != nullptr;
            std::snprintf(config.Name, sizeof config.Name, "%s %.2f", name.c_str(), double(size) / 100);
            const ImWchar* ranges = icon_ranges_for(family, name) ? icon_ranges : text_ranges;
            const float pixels = em_pixels * faces_.height_per_em(name);
            ImFont* font = atlas_->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(face->second.data()),
                                                        int(face->second.size()), pixels, &config, ranges);
            atlas_->ConfigData.back().FontDataOwnedByAtlas = false;
            if (!first) first = font;
        }
        if (first) built_[{family, size}] = first;
    }
    if (built_.empty() || !atlas_->Build()) {
        HVX_ERROR(fonts_log_target, "the font atlas could not be built; using the toolkit's built-in font");
        atlas_->Clear();
        built_.clear();
        atlas_->FontBuilderIO = nullptr;
        atlas_->AddFontDefault();
        atlas_->Build();
    }
    for (const auto& [key, font] : built_)
        if (key.first == FontFamily::Icons) index_icons_compactly(*font);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas_->GetTexDataAsAlpha8(&pixels, &width, &height);
    texture_changed_ = true;
    give_back_embedded_faces();
    dirty_ = false;
    ++generation_;
    HVX_DEBUG(fonts_log_target, "font atlas built", {"fonts", built_.size()}, {"width", width}, {"height", height});
}

void Fonts::give_back_embedded_faces() {
    // The builder reads a face's bytes only while it builds (it opens the faces and closes them
    // again), and a glyph or size that joins later comes through another build. Once read the
    // built-in faces would stay resident for nothing (1.5 MiB at a start); given back, the next
    // build, or the face table looking up a code point, reads their pages again from the file.
    for (const embedded::Face& face : embedded::faces()) give_back_file_pages(face.bytes);
}

ImWchar ScaledFont::atlas_code_point(char32_t code_point) const {
    if (compact_icons) return compact_icon_code_point(code_point);
    return code_point <= 0xFFFF ? ImWchar(code_point) : ImWchar(0xFFFD);
}

const ImFontGlyph* ScaledFont::glyph(char32_t code_point) const {
    return font && code_point <= 0xFFFF ? font->FindGlyphNoFallback(atlas_code_point(code_point)) : nullptr;
}

float ScaledFont::advance(char32_t code_point) const {
    if (!font) return 0;
    return font->GetCharAdvance(atlas_code_point(code_point)) * scale;
}

FontMetrics ScaledFont::metrics(float size) const {
    if (!font) return {size, 0, size};
    FontMetrics m;
    m.ascent = font->Ascent * scale;
    m.descent = -font->Descent * scale;
    m.row_height = m.ascent + m.descent;
    return m;
}

float ScaledFont::draw_size() const { return font ? font->FontSize * scale : 0; }

ScaledFont Fonts::resolve(FontId id) {
    if (!(id.size > 0) || !std::isfinite(id.size)) id.size = 13;
    if (id == last_id_) return last_;
    ScaledFont found;
    const int key = hundredths(id.size);
    auto it = built_.find({id.family, key});
    if (it != built_.end()) {
        found = {it->second, id.size / (float(key) / 100 * pixels_per_point_), id.family == FontFamily::Icons};
    } else {
        if (installed_ && sizes_.insert({id.family, key}).second) {
            dirty_ = true;
            HVX_DEBUG(fonts_log_target, "a font size joins the atlas at the next build", {"family", family_name(id.family)},
                      {"size", double(id.size)});
        }
        // Until then: the nearest size of the family, else of the proportional family, scaled.
        for (FontFamily family : {id.family, FontFamily::Proportional}) {
            const std::pair<FontFamily, int>* best = nullptr;
            ImFont* best_font = nullptr;
            for (const auto& [k, font] : built_) {
                if (k.first != family) continue;
                if (!best || std::abs(k.second - key) < std::abs(best->second - key)) {
                    best = &k;
                    best_font = font;
                }
            }
            if (best) {
                found = {best_font, id.size / (float(best->second) / 100 * pixels_per_point_),
                         family == FontFamily::Icons};
                break;
            }
        }
        if (!found.font && !atlas_->Fonts.empty()) found = {atlas_->Fonts[0], id.size / atlas_->Fonts[0]->FontSize};
    }
    last_id_ = id;
    last_ = found;
    return found;
}

ScaledFont Fonts::scaled(FontId id) { return resolve(id); }

ImFont* Fonts::font(FontId id) { return resolve(id).font; }

float Fonts::draw_scale(FontId id) { return resolve(id).scale; }

FontMetrics Fonts::metrics(FontId id) { return resolve(id).metrics(id.size); }

float Fonts::advance(FontId id, char32_t code_point) { return resolve(id).advance(code_point); }

bool Fonts::has_glyph(FontId id, char32_t code_point) {
    need_glyph(id, code_point);
    return resolve(id).glyph(code_point) != nullptr;
}

char32_t Fonts::code_point_of(const ImFont& font, const ImFontGlyph& glyph) const {
    for (const auto& [key, built] : built_)
        if (built == &font) return key.first == FontFamily::Icons ? icon_at_compact_code_point(glyph.Codepoint) : glyph.Codepoint;
    return glyph.Codepoint;
}

GlyphSet& Fonts::glyphs_of(FontFamily family) {
    auto [it, added] = glyphs_.try_emplace(family);
    if (added) {
        // ImGui falls back to a font's last glyph when it has none of U+FFFD, '?' and ' ': for the
        // icon family that is the last icon, as when every icon was built.
        if (family == FontFamily::Icons)
            it->second.add(*std::max_element(icons::used_code_points.begin(), icons::used_code_points.end()));
        if (every_glyph_) it->second.add_all();
    }
    return it->second;
}

bool Fonts::family_draws(FontFamily family, char32_t code_point) const {
    auto faces = definitions_.families.find(family);
    if (faces == definitions_.families.end()) return false;
    for (const std::string& name : faces->second) {
        const bool in_ranges =
            icon_ranges_for(family, name) ? in_icon_glyph_ranges(code_point) : in_text_glyph_ranges(code_point);
        if (in_ranges && faces_.has_glyph(name, code_point)) return true;
    }
    return false;
}

void Fonts::need_glyph(FontId id, char32_t code_point) {
    // Until a set is installed ImGui's own font draws; installing one builds and lays out again.
    if (!installed_) return;
    if (code_point >= 0x20 && code_point < 0x7F) return;  // in every family from the start
    if (code_point > 0xFFFF) code_point = 0xFFFD;         // what ImGui draws in its place
    // A family the set does not define draws from the proportional fonts.
    const FontFamily family = definitions_.families.contains(id.family) ? id.family : FontFamily::Proportional;
    GlyphSet& set = glyphs_of(family);
    if (!set.ask(code_point)) return;
    // A code point no face of the family has shows the fallback glyph, U+FFFD where a face has it;
    // U+FFFD joins only then, as a font holding it indexes every code point below it.
    char32_t drawn = code_point;
    if (!family_draws(family, code_point)) {
        if (!family_draws(family, 0xFFFD)) return;
        drawn = 0xFFFD;
    }
    if (set.add(drawn)) {
        dirty_ = true;
        HVX_DEBUG(fonts_log_target, "a code point joins the atlas at the next build", {"family", family_name(family)},
                  {"code_point", unsigned(drawn)});
    }
}

void Fonts::need_glyphs(FontId id, std::string_view text) {
    // Basic Latin is always in the atlas: most texts need no decoding.
    std::size_t i = 0;
    // Eight bytes at a time: a pasted payload of some megabytes is looked through in every frame.
    constexpr std::uint64_t high_bits = 0x8080808080808080ull;
    for (std::uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & high_bits) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    while (i < text.size()) {
        const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(text, i);
        need_glyph(id, step.valid ? step.value : 0xFFFD);
        i += step.length;
    }
}

void Fonts::need_every_glyph() {
    every_glyph_ = true;
    bool added = false;
    for (const auto& [family, faces] : definitions_.families) added |= glyphs_of(family).add_all();
    for (auto& [family, set] : glyphs_) added |= set.add_all();
    if (added && installed_) dirty_ = true;
}

GalleyRef Fonts::layout(const TextJob& job) {
    const std::uint64_t h = hash_job(job);
    auto& bucket = cache_[h];
    for (auto& [cached_job, entry] : bucket)
        if (cached_job == job) {
            entry.used = true;
            return entry.galley;
        }
    auto galley = std::make_shared<const Galley>(tessel_ui::layout(*this, job));
    bucket.push_back({job, CacheEntry{galley, true}});
    return galley;
}

void Fonts::begin_frame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        auto& bucket = it->second;
        std::erase_if(bucket, [](const auto& e) { return !e.second.used; });
        for (auto& e : bucket) e.second.used = false;
        it = bucket.empty() ? cache_.erase(it) : std::next(it);
    }
}

std::size_t Fonts::cached_layouts() const {
    std::size_t n = 0;
    for (const auto& [hash, bucket] : cache_) n += bucket.size();
    return n;
}

std::vector<float> Fonts::sizes(FontFamily family) const {
    std::vector<float> out;
    for (const auto& [k, font] : built_)
        if (k.first == family) out.push_back(float(k.second) / 100);
    return out;
}

}  // namespace tessel_ui

namespace tessel_ui::theme {

void add_font(FontDefinitions& definitions, std::string_view name, std::span<const std::uint8_t> bytes) {
    definitions.faces.insert_or_assign(std::string(name), bytes);
}

}  // namespace tessel_ui::theme
