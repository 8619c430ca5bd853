// A shared library opened at run time, for what a program needs only on a rare road (naming a
// crash's frames, an SSH tunnel): linked, it and the libraries under it would be loaded and
// relocated at every start.
#pragma once

#include <string>

namespace hvx_core {

class SharedLibrary {
public:
    // Opens the library by its soname; error() says why when it could not be. It stays open until
    // the process ends, so that its functions may be called from anywhere, late exit paths included.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Points `out` at the library's function `name`. A missing one leaves `out` null and, if it is
    // the first failure, becomes error().
    template <typename Function>
    void find(const char* name, Function& out) {
        out = reinterpret_cast<Function>(symbol(name));
    }

    // Empty while the library and every function asked for were found.
    const std::string& error() const { return error_; }

private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace hvx_core
