// One visitor out of several lambdas, for std::visit over a variant of named structs.
#pragma once

namespace hvx_core {

template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without class template argument deduction for aggregates.
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace hvx_core
