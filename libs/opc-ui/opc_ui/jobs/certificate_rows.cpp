#include <opc_ui/jobs/certificate_rows.hpp>

namespace opc_ui::job {

hvx_core::Receiver<CertificateRows> read_certificate_rows(const ThreadStarter& start, std::function<void()> wake,
                                                          std::filesystem::path root,
                                                          std::vector<views::certificates::PresentedCertificate> presented) {
    return spawn<CertificateRows>(start, std::move(wake), [root = std::move(root), presented = std::move(presented)] {
        return views::certificates::folder_rows(root, presented);
    }, certificate_rows_thread);
}

}  // namespace opc_ui::job
