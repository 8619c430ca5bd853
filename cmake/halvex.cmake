# Shared build rules for every Halvex target.

# Warnings and sanitizers for one of our own targets.
function(hvx_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(HVX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # libstdc++ 12's std::stable_sort calls its own deprecated get_temporary_buffer, and clang reports that
    # inside the library's header at each of our calls; g++ builds keep the check for our own code.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
  endif()
  if(HVX_SANITIZE OR HVX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(HVX_FUZZ)
    # libFuzzer's coverage instrumentation on our own code; any sanitizer finding ends the run.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link -fno-sanitize-recover=all)
  endif()
endfunction()

# A libFuzzer target: hvx_fuzz_target(name SOURCES ... DEPS ... [MAX_LEN bytes]); its sources
# define LLVMFuzzerTestOneInput. Built only in a clang build with -DHVX_FUZZ=ON (scripts/fuzz),
# which reads the largest input to try from <build>/fuzz/<name>.max_len.
function(hvx_fuzz_target name)
  if(NOT HVX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(F_MAX_LEN)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.max_len "${F_MAX_LEN}\n")
  else()
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}.max_len)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_DEPS})
  hvx_target_defaults(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Asio 1.22 looks for coroutines under clang only in <experimental/coroutine>; clang has the
# standard ones. For a library whose headers use Asio's coroutines: hvx_asio_coroutines(target)
function(hvx_asio_coroutines target)
  target_compile_definitions(${target} PUBLIC $<$<CXX_COMPILER_ID:Clang>:ASIO_HAS_CO_AWAIT=1>)
endfunction()

# Precompiled headers for the heavy third-party headers a target includes.
# Usage: hvx_precompile(target [ASIO] [JSON] [IMGUI])
function(hvx_precompile target)
  cmake_parse_arguments(PCH "ASIO;JSON;IMGUI" "" "" ${ARGN})
  set(headers <string> <vector> <optional> <expected> <functional> <memory> <filesystem> <fmt/format.h>)
  if(PCH_JSON)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if(PCH_ASIO)
    list(APPEND headers <asio.hpp>)
  endif()
  if(PCH_IMGUI)
    list(APPEND headers <imgui.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# A static library of our own: hvx_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(hvx_library name)
  cmake_parse_arguments(LIB "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${LIB_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${LIB_DEPS} PRIVATE ${LIB_PRIVATE_DEPS})
  hvx_target_defaults(${name})
endfunction()

# Test code is compiled for the compiler's sake more than the processor's: -Og takes about a third less
# compile time than -O2 on a test file, with the same warnings; the libraries under test stay at -O2.
function(hvx_test_optimization target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# A GoogleTest executable registered with CTest: hvx_tests(name SOURCES ... DEPS ... [SERIAL] [UNITY])
function(hvx_tests name)
  if(NOT HVX_TESTS)
    return()
  endif()
  # SERIAL: the tests run alone, never beside others (serial-line timing on pseudo-terminals is at the
  # mercy of a loaded machine's scheduler).
  # UNITY: the sources are compiled a few at a time as one file, for test files that spend most of
  # their time on the same heavy headers (a whole plug-in or the shell). HVX_UNITY_TESTS=OFF turns it
  # off, e.g. while editing one such test file.
  cmake_parse_arguments(T "SERIAL;UNITY" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_UNITY AND HVX_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HVX_UNITY_BATCH})
  endif()
  target_link_libraries(${name} PRIVATE ${T_DEPS} hvx_test GTest::gtest GTest::gmock GTest::gtest_main)
  hvx_target_defaults(${name})
  hvx_test_optimization(${name})
  set(properties TIMEOUT 120)
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
endfunction()
