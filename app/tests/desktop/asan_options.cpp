// The desktop tests allocate inside GLib and libsecret, which keep no frame pointers: under
// AddressSanitizer their allocations' stacks are unwound in full, so that a leak's stack reaches the
// library frames the leak suppressions name. ASAN_OPTIONS still sets everything else.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
