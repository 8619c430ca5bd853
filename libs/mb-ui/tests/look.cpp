// Renders the offline decoder page with the plug-in's sample frames, and the register inspector's
// decode panel and write entry under the connection notices, through the real window runner (under
// Xvfb with Mesa) into PNGs, in both themes, so that their look can be checked by eye:
//   mb_ui_look <output-stem>   writes <stem>-<sample>.png, the dark and light pictures side by side
#include <mb_ui/decoder/page.hpp>
#include <mb_ui/proto/decoder_samples.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/views/decode_panel.hpp>
#include <mb_ui/views/notices.hpp>

#include <tessel_ui/ui.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tessel_ui_testing/look_pictures.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dec = mb_ui::decoder;

struct Scene {
    const char* name;
    const char* sample;   // none for the inspector scene
    const char* decoder;
};
constexpr Scene scenes[] = {{"mb-rtu-resp", "mb-rtu-resp", "mb-rtu"},
                            {"mb-tcp-resp", "mb-tcp-resp", "mb-tcp"},
                            {"mb-rtu-exc", "mb-rtu-exc", "mb-rtu"},
                            {"mb-rtu-req", "mb-rtu-req", "mb-rtu"},
                            {"panel", nullptr, nullptr}};

// The inspector scene: notices across the top, then two decode panels side by side (a float32 in
// the four word orders with its write entry, and a bits register with its legend and validity).
void panel_scene(tessel_ui::Ui& ui, mb_ui::views::device::WriteEntryMemory& memory) {
    namespace views = mb_ui::views;
    static const mb_engine::ConnectionProfile tcp = [] {
        mb_engine::ConnectionProfile p;
        p.name = "Cold room A";
        p.transport.value = mb_engine::TcpTransport{"10.0.0.5", 502, std::nullopt};
        return p;
    }();
    views::not_connected_notice(ui, tcp.name);
    views::notice_strip(ui, views::Tone::Error, views::connection_error_headline("connection refused", "10.0.0.5:502") + ".",
                        "Last try 12 s ago; nothing is polled until it connects.", views::edit_connection_button());
    views::notice_strip(ui, views::Tone::Error, "Unit 3 is not answering.",
                        "4 timeouts of 300 ms in a row; polling backs off and tries again in 8 s.", views::try_now_button());
    mb_core::Register room;
    room.name = "room_temp";
    room.label = "Room temperature";
    room.type = mb_core::ValueType::F32;
    room.address = 100;
    room.writable = true;
    room.unit = "°C";
    room.min = -40;
    room.max = 60;
    mb_core::Register status;
    status.name = "status";
    status.label = "Status flags";
    status.type = mb_core::ValueType::Bits;
    status.address = 7;
    status.bits = {"compressor", "fan", "probe1_fail", "Door open", "defrost"};
    status.sentinel = {65535};
    status.invalid_when = mb_core::BitRef{7, 2};
    static const std::vector<std::uint16_t> room_words{0x41C8, 0x0000}, status_words{0x000D};
    static bool write = false;
    static const std::string reason = "status bit 2 of register 7 is set";
    const tessel_ui::Rect area({0, ui.cursor().y + 8}, {ui.max_rect().max.x, ui.max_rect().max.y});
    ui.child(tessel_ui::Rect(area.min, {area.min.x + 400, area.max.y}), [&](tessel_ui::Ui& left) {
        views::device::decode_panel(left, {room, room_words, nullptr, mb_core::Notation::ZeroBased,
                                           {&tcp, 1, 0, "cold-room.json", &memory, &write}});
    });
    ui.child(tessel_ui::Rect({area.min.x + 440, area.min.y}, {area.min.x + 840, area.max.y}), [&](tessel_ui::Ui& right) {
        views::device::decode_panel(right, {status, status_words, &reason, mb_core::Notation::ZeroBased, {}});
    });
}

std::vector<std::string> scene_names() {
    std::vector<std::string> names;
    for (const auto& scene : scenes) names.emplace_back(scene.name);
    return names;
}

class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem, const std::filesystem::path& dir, bool& ok)
        : ThemedScenes(ctx, std::move(stem), ok, scene_names(), {1280, 760}),
          store_(mb_ui::store::ConnectionStore::load(dir, dir / "maps", dir / "recordings")),
          samples_(mb_ui::proto::sample_frames(store_)) {}

private:
    void reset(int) override { state_ = {}; }

    void draw(tessel_ui::Ui& ui, int index, int) override {
        const Scene& scene = scenes[index];
        if (!scene.decoder) {
            panel_scene(ui, memory_);
            return;
        }
        const std::vector<std::uint8_t>* bytes = nullptr;
        for (const auto& s : samples_)
            if (s.id == scene.sample) bytes = &s.bytes;
        const dec::DecoderInputs in{&ui.colours(), &store_.maps, mb_core::Notation::ZeroBased};
        if (bytes) dec::show(ui, in, state_, scene.decoder, *bytes);
    }

    mb_ui::store::ConnectionStore store_;
    std::vector<halvex::DecoderSample> samples_;
    dec::DecoderState state_;
    mb_ui::views::device::WriteEntryMemory memory_;
};

}  // namespace

int main(int argc, char** argv) {
    const tessel_ui::look::LookFolder dir("mb-ui-look");
    return tessel_ui::look::run_look(argc, argv, "mb-ui look", 1280, 760,
                                     [&](tessel_ui::Context& ctx, std::string stem, bool& ok) {
                                         return std::make_unique<LookApp>(ctx, std::move(stem), dir.path(), ok);
                                     });
}
