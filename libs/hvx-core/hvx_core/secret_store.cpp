#include <hvx_core/secret_store.hpp>

#include <hvx_core/debug_quoted.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace hvx_core {

std::shared_ptr<SecretStore> share_store(SecretStore& store) {
    if (auto shared = store.weak_from_this().lock()) return shared;
    return std::shared_ptr<SecretStore>(std::shared_ptr<SecretStore>{}, &store);  // not shared-owned: pointed at only
}

bool SecretCell::set(SecretStore* store) { return set(store ? share_store(*store) : Value{}); }

void MemorySecrets::fmt(std::string& out) const {
    std::vector<std::string> names;
    {
        std::lock_guard lock(mutex_);
        names.reserve(entries_.size());
        for (const auto& [name, value] : entries_) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    out += "MemorySecrets { keys: [";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += debug_quoted(names[i]);
    }
    out += "] }";
}

Result<std::optional<Secret>> MemorySecrets::read(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return std::optional<Secret>{};
    return std::optional<Secret>{it->second};
}

Status MemorySecrets::write(std::string_view name, const Secret& value) {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::string(name), value);
    return ok();
}

Status MemorySecrets::erase(std::string_view name) {
    std::lock_guard lock(mutex_);
    entries_.erase(std::string(name));
    return ok();
}

}  // namespace hvx_core
