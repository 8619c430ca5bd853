#include <tessel_ui/widgets/kept_drawing.hpp>

#include <cstring>

namespace tessel_ui::widgets {

bool KeptDrawing::possible(const ImDrawList* list) { return (list->Flags & ImDrawListFlags_AllowVtxOffset) != 0; }

KeptDrawing::Start KeptDrawing::begin(ImDrawList* list) {
    // What ImGui itself does when a command's 16-bit indices run out: a new vertex offset, on the
    // current command when it is still empty, else on a new one.
    list->_CmdHeader.VtxOffset = unsigned(list->VtxBuffer.Size);
    list->_OnChangedVtxOffset();
    return {list->VtxBuffer.Size, list->IdxBuffer.Size, list->CmdBuffer.Size - 1};
}

bool KeptDrawing::keep(const ImDrawList* list, const Start& start) {
    clear();
    if (start.cmd < 0 || start.cmd >= list->CmdBuffer.Size) return false;
    const ImDrawCmd& first = list->CmdBuffer[start.cmd];
    if (first.VtxOffset != unsigned(start.vtx) || first.IdxOffset != unsigned(start.idx)) return false;
    for (int c = start.cmd; c < list->CmdBuffer.Size; ++c) {
        ImDrawCmd cmd = list->CmdBuffer[c];
        if (cmd.UserCallback) {
            clear();
            return false;
        }
        cmd.VtxOffset -= unsigned(start.vtx);
        cmd.IdxOffset -= unsigned(start.idx);
        cmds_.push_back(cmd);
    }
    vtx_.assign(list->VtxBuffer.Data + start.vtx, list->VtxBuffer.Data + list->VtxBuffer.Size);
    idx_.assign(list->IdxBuffer.Data + start.idx, list->IdxBuffer.Data + list->IdxBuffer.Size);
    kept_ = true;
    return true;
}

void KeptDrawing::replay(ImDrawList* list, const Start& start) const {
    if (!kept_) return;
    list->VtxBuffer.resize(start.vtx + int(vtx_.size()));
    list->IdxBuffer.resize(start.idx + int(idx_.size()));
    if (!vtx_.empty()) std::memcpy(list->VtxBuffer.Data + start.vtx, vtx_.data(), vtx_.size() * sizeof(ImDrawVert));
    if (!idx_.empty()) std::memcpy(list->IdxBuffer.Data + start.idx, idx_.data(), idx_.size() * sizeof(ImDrawIdx));
    // The stretch's first command takes the place of the empty one begin() left.
    list->CmdBuffer.resize(start.cmd + int(cmds_.size()));
    for (std::size_t k = 0; k < cmds_.size(); ++k) {
        ImDrawCmd cmd = cmds_[k];
        cmd.VtxOffset += unsigned(start.vtx);
        cmd.IdxOffset += unsigned(start.idx);
        list->CmdBuffer[start.cmd + int(k)] = cmd;
    }
    // The list carries on after the stretch as it did when the stretch was drawn.
    list->_CmdHeader.VtxOffset = list->CmdBuffer.back().VtxOffset;
    list->_VtxCurrentIdx = unsigned(list->VtxBuffer.Size) - list->_CmdHeader.VtxOffset;
    list->_VtxWritePtr = list->VtxBuffer.Data + list->VtxBuffer.Size;
    list->_IdxWritePtr = list->IdxBuffer.Data + list->IdxBuffer.Size;
}

void KeptDrawing::clear() {
    kept_ = false;
    vtx_.clear();
    idx_.clear();
    cmds_.clear();
}

}  // namespace tessel_ui::widgets
