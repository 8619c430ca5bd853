// What the plug-in remembers of its tabs from frame to frame: each open tab's view state, made on
// its first draw (from the environment's presets), and the sub-page hint the tab was last opened
// with. A map editor with unsaved edits outlives its tab; everything else goes when its tab closes
// or its connection or unit does. The offline decoder page, drawn outside the tabs, keeps its map
// choice and decoded cache here too.
#pragma once

#include <mb_ui/decoder/page.hpp>
#include <mb_ui/plugin/view_states.hpp>

#include <mb_core/notation.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace mb_ui::plugin {

class ViewMemory {
public:
    // `env` gives a new device view its presets (see `new_device_view`).
    explicit ViewMemory(EnvLookup env) : env_(std::move(env)) {}

    // How a tab's first state reads the environment (the program's, or a test's).
    const EnvLookup& env() const { return env_; }
    // The view state kept for one tab (std::out_of_range when it has none), and whether it has one.
    ViewState& kept(const ViewStateKey& key) { return states_.at(key); }
    const ViewState& kept(const ViewStateKey& key) const { return states_.at(key); }
    bool keeps(const ViewStateKey& key) const { return states_.contains(key); }
    // The kept state of one tab, or null.
    const ViewState* find(const ViewStateKey& key) const;
    std::size_t count() const { return states_.size(); }
    // Keeps `first` as the tab's view state unless it has one; the state kept either way.
    ViewState& keep(ViewStateKey key, ViewState first) {
        return states_.try_emplace(std::move(key), std::move(first)).first->second;
    }
    // True when `hint` differs from the sub-page the tab was last asked for, which it becomes: only
    // then does the hint move the page, so the user's own choice survives the tab opening again.
    bool take_hint(const ViewStateKey& key, const std::string& hint);
    // The tab closed: its state goes unless it is a map editor with unsaved edits; its hint goes.
    void close(const ViewStateKey& key, mb_core::Notation notation);
    // Whether a map editor holds edits not yet saved.
    bool has_unsaved_edits(mb_core::Notation notation) const;
    // Drops the state and the hint of one tab, or of every tab of a connection (a removed unit, a
    // deleted connection).
    void forget(const ViewStateKey& key);
    void forget_of(std::string_view connection);

    // The offline decoder page's map choice and decoded cache, as its last draw left them; the
    // page itself changes them, and the sink's `decode` sets where its registers count from.
    decoder::DecoderState& decoder() { return decoder_; }
    const decoder::DecoderState& decoder() const { return decoder_; }

private:
    EnvLookup env_;
    ViewStates states_;
    std::map<ViewStateKey, std::string> hints_;
    decoder::DecoderState decoder_;
};

}  // namespace mb_ui::plugin
