#include <hvx_core/spawn.hpp>

#include <hvx_core/log.hpp>

#include <system_error>

namespace hvx_core {

void log_task_end(std::string_view target, std::string_view name, std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::operation_canceled) {
            HVX_DEBUG(target, "task cancelled", {"task", name});
            return;
        }
        HVX_ERROR(target, "task failed", {"task", name}, {"error", e.what()});
    } catch (const std::exception& e) {
        HVX_ERROR(target, "task failed", {"task", name}, {"error", e.what()});
    } catch (...) {
        HVX_ERROR(target, "task failed", {"task", name}, {"error", "an exception of unknown type"});
    }
}

}  // namespace hvx_core
