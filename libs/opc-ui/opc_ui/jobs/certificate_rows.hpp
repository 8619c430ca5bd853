// The rejected, trusted and issuer certificates of the PKI folder read off the window's thread:
// reading and parsing every certificate file is file work the frame must not wait for.
#pragma once

#include <opc_ui/jobs/spawn.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/views/certificates/folder_rows.hpp>

#include <hvx_core/channel.hpp>

#include <filesystem>
#include <functional>
#include <vector>

namespace opc_ui::job {

using CertificateRows = std::vector<live::CertRow>;

// The thread's name: the certificate folders are read apart from the files the user opens.
inline constexpr std::string_view certificate_rows_thread = "opc-cert-rows";

// Starts one "opc-cert-rows" thread that sends the folder rows under `root`, each tied to the
// connection whose server presented it. When no thread starts, the receiver reports a closed
// channel.
hvx_core::Receiver<CertificateRows> read_certificate_rows(const ThreadStarter& start, std::function<void()> wake,
                                                          std::filesystem::path root,
                                                          std::vector<views::certificates::PresentedCertificate> presented);

}  // namespace opc_ui::job
