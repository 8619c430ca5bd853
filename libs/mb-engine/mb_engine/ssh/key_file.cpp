#include <mb_engine/ssh/key_file.hpp>

#include <hvx_core/file_write.hpp>

#include <cstdlib>

namespace mb_engine::ssh {

std::string expand_home(const std::string& path) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return path;
    if (path.starts_with("~/") || path.starts_with("~\\")) return (std::filesystem::path(home) / path.substr(2)).string();
    return path;
}

namespace detail {
namespace {

// libssh asks for a passphrase through this callback only when the key is encrypted and none was
// given; the answer "no passphrase" makes the import fail, and the flag says why.
int note_passphrase_asked(const char*, char*, std::size_t, int, int, void* asked) {
    *static_cast<bool*>(asked) = true;
    return -1;
}

bool is_encrypted(const std::string& text) {
    bool asked = false;
    ssh_key key = nullptr;
    const int rc = libssh().pki_import_privkey_base64(text.c_str(), nullptr, note_passphrase_asked, &asked, &key);
    if (rc == SSH_OK) libssh().key_free(key);
    return asked;
}

}  // namespace

std::expected<Key, SshError> load_private_key(const std::string& path, const std::optional<hvx_core::Secret>& passphrase) {
    const std::string hint = "Key file: " + path;
    auto text = hvx_core::read_file(path);
    if (!text) return std::unexpected(SshError{"failed to load private key: " + text.error(), hint, std::nullopt});
    bool asked = false;
    ssh_key key = nullptr;
    const int rc = libssh().pki_import_privkey_base64(text->c_str(), passphrase ? passphrase->reveal().c_str() : nullptr,
                                                 note_passphrase_asked, &asked, &key);
    if (rc == SSH_OK && key) return Key(key);
    // libssh gives no text for a failed import: what went wrong is told by whether it wanted a
    // passphrase.
    if (!passphrase && asked)
        return std::unexpected(SshError{"The private key is protected by a passphrase: fill in the key passphrase.", hint, std::nullopt});
    if (passphrase && is_encrypted(*text))
        return std::unexpected(SshError{"Couldn't unlock the private key: the passphrase is wrong.", hint, std::nullopt});
    return std::unexpected(SshError{"failed to load private key: the file holds no private key this program can read", hint, std::nullopt});
}

}  // namespace detail
}  // namespace mb_engine::ssh
