#include <opc_ui/live/notice.hpp>

#include <tessel_ui/icons.hpp>

namespace opc_ui::live {

halvex::request::ShowToast toast_request(ToastNotice notice, ToastTone tone) {
    return {std::move(notice.title), std::move(notice.detail), std::move(notice.icon), tone};
}

void warning_notice(Requests& requests, std::string title, std::string detail) {
    requests.emplace_back(toast_request(
        ToastNotice{std::move(title), std::move(detail), std::string(tessel_ui::icons::alert_triangle)},
        ToastTone::Warning));
}

void move_notices(std::vector<ToastNotice>& notices, Requests& requests) {
    for (auto& notice : notices) requests.emplace_back(toast_request(std::move(notice), ToastTone::None));
    notices.clear();
}

}  // namespace opc_ui::live
