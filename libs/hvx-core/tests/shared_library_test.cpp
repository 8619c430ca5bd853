#include <hvx_core/shared_library.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SharedLibrary, FindsAFunctionThatWorks) {
    hvx_core::SharedLibrary libc("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    libc.find("strlen", length);
    ASSERT_EQ(libc.error(), "");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("tunnel"), 6u);
}

TEST(SharedLibrary, SaysWhyWhatIsMissingIsMissing) {
    hvx_core::SharedLibrary absent("libhvx-no-such-library.so.7");
    decltype(&std::strlen) length = &std::strlen;
    absent.find("strlen", length);
    EXPECT_EQ(length, nullptr);
    EXPECT_NE(absent.error().find("libhvx-no-such-library.so.7"), std::string::npos) << absent.error();

    // The first missing function is the one named; later finds still work.
    hvx_core::SharedLibrary libc("libc.so.6");
    decltype(&std::strlen) missing = &std::strlen;
    decltype(&std::strlen) present = nullptr;
    libc.find("hvx_no_such_function", missing);
    libc.find("strlen", present);
    libc.find("hvx_another_missing_one", missing);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(present, nullptr);
    EXPECT_EQ(libc.error(), "libc.so.6 has no function hvx_no_such_function");
}

}  // namespace
