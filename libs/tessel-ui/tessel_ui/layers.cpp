#include <tessel_ui/layers.hpp>

#include <imgui.h>

namespace tessel_ui {

BackLayer::BackLayer(const Ui& ui) : list_(ui.painter().draw_list()) {
    list_->ChannelsSplit(2);
    list_->ChannelsSetCurrent(1);
}

BackLayer::~BackLayer() { list_->ChannelsMerge(); }

void BackLayer::to_back() { list_->ChannelsSetCurrent(0); }

}  // namespace tessel_ui
