// Whether this build runs under a sanitizer, whose shadow memory, redzones and quarantine make the
// process's own memory figures no measure of the code's: such a test reads the code's own count.
#pragma once

namespace hvx_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool under_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool under_sanitizer = true;
#else
inline constexpr bool under_sanitizer = false;
#endif
#else
inline constexpr bool under_sanitizer = false;
#endif

}  // namespace hvx_test
