// The OPC UA decoder page with a pasted session in both themes, rendered under Xvfb into PNGs for a
// person to look at; it is no test. Scenes: the session with the read response and its first
// timestamp selected, and a read cut after 70 bytes.
#include "ua_session_chunks.hpp"

#include <opc_ui/decoder/view.hpp>
#include <opc_ui/decoder/page.hpp>

#include <tessel_ui_testing/look_pictures.hpp>

#include <memory>

namespace {

namespace session = opc_ui_test::session;

const std::vector<std::string> scene_names{"session", "truncated"};

class LookApp final : public tessel_ui::look::ThemedScenes {
public:
    LookApp(tessel_ui::Context& ctx, std::string stem, bool& ok) : ThemedScenes(ctx, std::move(stem), ok, scene_names, {1400, 820}) {}

private:
    void reset(int scene) override {
        kept_.reset();
        state_ = {};
        if (scene == 0) {
            bytes_ = session::whole_session();
        } else {
            const auto read = session::read();
            bytes_.assign(read.begin(), read.begin() + 70);
        }
    }
    void draw(tessel_ui::Ui& ui, int scene, int frame) override {
        opc_ui::decoder::show_decoder_page(ui, kept_, state_, bytes_);
        if (scene == 0 && frame == 0) {
            opc_ui::decoder::select_message(state_, 4);
            opc_ui::decoder::select_field(state_, 13);  // the response's Timestamp
        }
    }

    opc_ui::decoder::KeptBytes kept_;
    opc_core::codec::paste::PasteState state_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

int main(int argc, char** argv) {
    return tessel_ui::look::run_look(argc, argv, "opc-ui decoder look", 1400, 820, [](tessel_ui::Context& ctx, std::string stem, bool& ok) {
        return std::make_unique<LookApp>(ctx, std::move(stem), ok);
    });
}
