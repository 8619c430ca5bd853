/*
 * Resolves addresses of the running process through libdwfl. symbolize() opens a session, reports
 * the process's loaded modules to it and looks up each address. The result has one entry per
 * address in the same order, and whatever cannot be found keeps its "<unknown>" text, so callers
 * can index it without checks.
 */
#include "symbolize.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <fmt/format.h>
#include <memory>
#include <unistd.h>

namespace halvex::crash {
namespace {

std::string demangle(const char* name) {
    if (!name) return "<unknown>";
    int status = 0;
    // __cxa_demangle() returns memory from malloc(), which is why std::free releases it. A name
    // that is not a mangled C++ one fails here and is returned as it stands.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

std::vector<FrameName> symbolize(const std::vector<void*>& addresses) {
    std::vector<FrameName> out(addresses.size(), FrameName{"<unknown>", "<unknown>"});
    // The session keeps pointers to this variable and to `callbacks`. Both are declared before
    // `dwfl`, so they are destroyed after it.
    char* debuginfo_path = nullptr;
    Dwfl_Callbacks callbacks{};
    callbacks.find_elf = dwfl_linux_proc_find_elf;
    callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    callbacks.debuginfo_path = &debuginfo_path;
    std::unique_ptr<Dwfl, void (*)(Dwfl*)> dwfl(dwfl_begin(&callbacks), dwfl_end);
    if (!dwfl) return out;
    dwfl_report_begin(dwfl.get());
    int reported = dwfl_linux_proc_report(dwfl.get(), ::getpid());
    dwfl_report_end(dwfl.get(), nullptr, nullptr);
    if (reported != 0) return out;

    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // A return address points after the call; look up the call instruction itself.
        Dwarf_Addr pc = reinterpret_cast<Dwarf_Addr>(addresses[i]);
        // The first address is taken as it is, because a fault handler passes the faulting
        // instruction itself. For the others, one byte back matters when a call ends its function:
        // the return address may already belong to the next one.
        Dwarf_Addr lookup = i == 0 ? pc : pc - 1;
        Dwfl_Module* module = dwfl_addrmodule(dwfl.get(), lookup);
        if (!module) continue;
        out[i].function = demangle(dwfl_module_addrname(module, lookup));
        Dwarf_Addr start = 0;
        const char* module_name = dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The fallback for modules without line information. The offset counts from the module's
        // start and uses the real address, not the one moved back.
        out[i].location = fmt::format("{} (+{:#x})", module_name ? module_name : "?", pc - start);
        if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
            int lineno = 0;
            if (const char* file = dwfl_lineinfo(line, nullptr, &lineno, nullptr, nullptr, nullptr))
                out[i].location = fmt::format("{}:{}", file, lineno);
        }
    }
    return out;
}

}  // namespace halvex::crash
