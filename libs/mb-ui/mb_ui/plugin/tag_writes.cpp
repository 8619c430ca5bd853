// The application's tag writes: a write opens the register write dialog on the tag's register.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/writes/open_write.hpp>

namespace mb_ui::plugin {

hvx_core::Status ModbusPlugin::write_tag(halvex::PluginCtx&, const halvex::project::ProjectTag& tag, const halvex::TagValue&) {
    auto view = page_ctx();
    return writes::open_tag_write(view, tag);
}

}  // namespace mb_ui::plugin
