#include <opc_engine/userkey/user_key.hpp>

#include <opc_engine/engine/long_jobs.hpp>
#include <opc_engine/userkey/decrypt.hpp>
#include <opc_engine/userkey/der_reader.hpp>
#include <opc_engine/userkey/pem_block.hpp>
#include <opc_engine/userkey/wiped.hpp>

#include <hvx_core/utf8.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace opc_engine::userkey {

namespace {

// The block that begins first among the three labels.
std::optional<PemBlock> first_key_block(std::string_view text) {
    std::optional<PemBlock> chosen;
    for (const auto label : key_labels) {
        auto block = find_block(text, label);
        if (block && (!chosen || block->position < chosen->position)) chosen = std::move(block);
    }
    return chosen;
}

// Whether a PrivateKeyInfo names rsaEncryption.
bool names_rsa(std::span<const std::uint8_t> info) {
    der::Reader top(info);
    auto outer = top.expect(der::tag::sequence, "SEQUENCE");
    if (!outer || !top.done()) return false;
    auto inner = der::inside(*outer);
    if (!inner.expect(der::tag::integer, "INTEGER")) return false;
    auto alg = inner.expect(der::tag::sequence, "SEQUENCE");
    if (!alg) return false;
    auto alg_inner = der::inside(*alg);
    auto id = alg_inner.next();
    if (!id) return false;
    auto oid = der::oid_of(*id);
    return oid && *oid == rsa_encryption_oid;
}

// The key of a plain PEM text read strictly (no header lines): PKCS#8 for "PRIVATE KEY" (RSA
// only), else PKCS#1 for "RSA PRIVATE KEY".
std::optional<ua::pki::PrivateKey> rsa_key_of(std::string_view pem, std::string_view label) {
    auto block = find_block(pem, label);
    if (!block || block->has_headers || block->position != 0) return std::nullopt;
    auto der = decode_body(block->body);
    if (!der) return std::nullopt;
    if (label == pkcs8_label && !names_rsa(der->bytes)) return std::nullopt;
    if (label == pkcs1_label && !der::single_sequence(der->bytes)) return std::nullopt;
    auto key = ua::pki::PrivateKey::from_der(der->bytes);
    if (!key || key->bits() == 0) return std::nullopt;
    return std::move(*key);
}

// The whole file into one buffer sized up front, so that no copy of the key is left behind by a
// growing string. Opened without waiting, so that a FIFO or a device at the path is refused at
// once instead of holding the load (and the exit) until something writes to it; the flag changes
// nothing for the regular file that is read.
std::expected<std::string, KeyError> read_key_file(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(KeyError::unreadable(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(KeyError::unreadable(std::strerror(error)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(
            KeyError::unreadable(S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "it is not a regular file"));
    }
    std::string out(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < out.size()) {
        const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            wipe(out);
            return std::unexpected(KeyError::unreadable(std::strerror(error)));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(filled);
    return out;
}

}  // namespace

std::expected<std::string, KeyError> to_plain_pem(std::string_view text, const std::optional<std::string>& passphrase) {
    auto block = first_key_block(text);
    if (!block) return std::unexpected(KeyError::no_pem_key());
    if (block->label == encrypted_pkcs8_label) {
        if (!passphrase) return std::unexpected(KeyError::needs_passphrase());
        return decrypt_pkcs8(*block, *passphrase);
    }
    if (!block->dek_info) return std::move(block->block_text);
    if (block->label == pkcs8_label) return std::unexpected(KeyError::no_pem_key());
    if (!passphrase) return std::unexpected(KeyError::needs_passphrase());
    return decrypt_legacy(*block, *passphrase);
}

std::expected<ua::pki::PrivateKey, KeyError> load_user_key(const std::filesystem::path& path,
                                                           const std::optional<std::string>& passphrase) {
    auto bytes = read_key_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    std::string file = std::move(*bytes);
    WipeOnExit wipe_file(file);
    if (!hvx_core::utf8::valid(file)) return std::unexpected(KeyError::no_pem_key());
    auto plain = to_plain_pem(file, passphrase);
    wipe(file);
    if (!plain) return std::unexpected(plain.error());
    WipeOnExit wipe_plain(*plain);
    if (auto key = rsa_key_of(*plain, pkcs8_label)) return std::move(*key);
    if (auto key = rsa_key_of(*plain, pkcs1_label)) return std::move(*key);
    return std::unexpected(KeyError::unsupported("it is not an RSA key"));
}

asio::awaitable<std::expected<ua::pki::PrivateKey, KeyError>> load_user_key_off_thread(
    std::filesystem::path path, std::optional<std::string> passphrase) {
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    auto job = [path = std::move(path), passphrase = std::move(passphrase)]() mutable {
        auto key = load_user_key(path, passphrase);
        if (passphrase) wipe(*passphrase);
        return key;
    };
    auto loaded = co_await engine::run_long_job(std::move(job));
    co_return loaded;
}

}  // namespace opc_engine::userkey
