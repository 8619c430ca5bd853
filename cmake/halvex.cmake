# Shared build rules for every Halvex target.

# Warnings and sanitizers for one of our own targets.
function(hvx_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(HVX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if((HVX_SANITIZE OR HVX_SANITIZE_THREADS) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ runs its flow-based warnings after the sanitizer has instrumented the code, and then reports
      # paths of the instrumentation (a string's length "may be used uninitialized", a memcpy of 2^63
      # bytes); the build without a sanitizer keeps them as errors for the code itself.
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized -Wno-error=restrict
        -Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread
        -Wno-error=free-nonheap-object -Wno-error=use-after-free -Wno-error=dangling-pointer
        -Wno-error=nonnull)
    endif()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # libstdc++ 12's std::stable_sort calls its own deprecated get_temporary_buffer, and clang reports that
    # inside the library's header at each of our calls; g++ builds keep the check for our own code.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
    # The few lines that silence a false positive of g++ 12 name its warning groups
    # ("-Wmaybe-uninitialized"), which clang does not have.
    target_compile_options(${target} PRIVATE -Wno-unknown-warning-option)
  endif()
  if((HVX_SANITIZE OR HVX_SANITIZE_THREADS) AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    # The sanitizers' own advice: -O1 compiles an instrumented library batch about a quarter faster
    # than -O2 and keeps every check; test code goes on to -Og (hvx_test_optimization).
    target_compile_options(${target} PRIVATE -O1)
  endif()
  if(HVX_SANITIZE OR HVX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(HVX_SANITIZE)
    # UBSan's first finding ends the test's process, as ASan's does: no test passes over one.
    target_compile_options(${target} PRIVATE -fno-sanitize-recover=all)
  endif()
  if(HVX_SANITIZE_THREADS)
    # Asio's handler calls are fenced with std::atomic_thread_fence, which the sanitizer does not model
    # (their order comes from the scheduler's mutex); g++ would say so at each one.
    target_compile_options(${target} PRIVATE -fsanitize=thread $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
    target_link_options(${target} PRIVATE -fsanitize=thread)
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
# Usage: hvx_precompile(target [ASIO] [JSON] [IMGUI] [GTEST])
function(hvx_precompile target)
  cmake_parse_arguments(PCH "ASIO;JSON;IMGUI;GTEST" "" "" ${ARGN})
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
  if(PCH_GTEST)
    list(APPEND headers <gmock/gmock.h> <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Compiles a target's sources HVX_UNITY_BATCH at a time (HVX_UNITY=ON): each batch is one generated file
# that includes them, so the headers they share are read and instantiated once per batch instead of once
# per file. The batches are written here rather than by CMake's UNITY_BUILD because they name their
# sources relative to the checkout (found through the checkout as the batch's include folder): a batch
# then reads the same in every clone, and the compiler cache serves it to all of them. A source with
# settings of its own (compile definitions or options, no precompiled header) is compiled alone. The
# batching runs once the calling CMakeLists.txt is read, after the properties it sets on its sources.
function(hvx_unity target)
  if(HVX_UNITY)
    # A deferred call reads its arguments when it runs: the target's name is written into it now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL hvx_unity_batches [[${target}]])")
  endif()
endfunction()

function(hvx_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(kept)
  set(batches)
  set(batch)
  set(count 0)
  foreach(source IN LISTS sources)
    set(alone OFF)
    if(NOT source MATCHES "[.]cpp$")
      set(alone ON)
    else()
      foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS SKIP_PRECOMPILE_HEADERS SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(value ${source} ${property})
        if(value)
          set(alone ON)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
    string(APPEND batch "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR filled "${count} % ${HVX_UNITY_BATCH}")
    if(filled EQUAL 0)
      math(EXPR index "${count} / ${HVX_UNITY_BATCH}")
      hvx_unity_write(${batch_dir}/batch_${index}.cpp "${batch}")
      list(APPEND batches ${batch_dir}/batch_${index}.cpp)
      set(batch)
    endif()
  endforeach()
  if(NOT batch STREQUAL "")
    math(EXPR index "${count} / ${HVX_UNITY_BATCH} + 1")
    hvx_unity_write(${batch_dir}/batch_${index}.cpp "${batch}")
    list(APPEND batches ${batch_dir}/batch_${index}.cpp)
  endif()
  if(batches)
    set_property(SOURCE ${batches} APPEND PROPERTY INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
    # g++ warns when a type with linkage (a coroutine's frame, say) holds a member of a type from an
    # anonymous namespace in an included file, taking it for a header; a batch includes its sources.
    set_property(SOURCE ${batches} APPEND PROPERTY COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# Writes a batch only when its text changed, so that configuring again rebuilds nothing.
function(hvx_unity_write path text)
  file(CONFIGURE OUTPUT ${path} CONTENT "// Generated by hvx_unity: one translation unit for these sources.\n${text}")
endfunction()

# A static library of our own: hvx_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [UNITY])
# UNITY: the sources are compiled a few at a time (hvx_unity), for a library of many small files.
function(hvx_library name)
  cmake_parse_arguments(LIB "UNITY" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${LIB_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${LIB_DEPS} PRIVATE ${LIB_PRIVATE_DEPS})
  hvx_target_defaults(${name})
  if(LIB_UNITY)
    hvx_unity(${name})
  endif()
endfunction()

# Test code is compiled for the compiler's sake more than the processor's: -Og takes about a third less
# compile time than -O2 on a test file, with the same warnings; the libraries under test stay at -O2
# (-O1 under a sanitizer).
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
  # UNITY: the sources are compiled a few at a time as one file (hvx_unity), for test files that
  # spend most of their time on the same heavy headers (a whole plug-in or the shell).
  cmake_parse_arguments(T "SERIAL;UNITY" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY HVX_TEST_BINARIES ${name})
  if(T_UNITY)
    hvx_unity(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${T_DEPS} hvx_test GTest::gtest GTest::gmock GTest::gtest_main)
  hvx_target_defaults(${name})
  hvx_test_optimization(${name})
  # Each test is labelled with its binary's name, so that a run can choose binaries (ctest -L). Under a
  # sanitizer a test runs a few times slower (ThreadSanitizer most), and its limit grows with it.
  if(HVX_SANITIZE_THREADS)
    set(timeout 600)
  elseif(HVX_SANITIZE)
    set(timeout 300)
  else()
    set(timeout 120)
  endif()
  set(properties TIMEOUT ${timeout} LABELS ${name})
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
endfunction()

# hvx_headless_tests: a target that builds every test binary of hvx_tests, what the sanitizer passes run
# (scripts/sanitize --headless), and none of the look programs or the tests that open a window. Called
# once every folder is read.
function(hvx_test_groups)
  get_property(binaries GLOBAL PROPERTY HVX_TEST_BINARIES)
  add_custom_target(hvx_headless_tests)
  add_dependencies(hvx_headless_tests ${binaries})
endfunction()

# hvx_link_order(<target> <symbol list>...): a Release link under lld lays out the functions the lists
# name side by side at the front of the text, in the lists' order (a name keeps its first place; lld
# takes one list per link, so they are joined here). A stale list costs memory or processor time,
# never behaviour: names no longer in the program are skipped.
function(hvx_link_order target)
  if(NOT HVX_HAS_LLD)
    return()
  endif()
  set(names)
  foreach(list IN LISTS ARGN)
    file(STRINGS ${list} lines)
    list(APPEND names ${lines})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "\n" order)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_symbol_order.txt)
  file(GENERATE OUTPUT ${file} CONTENT "${order}\n")
  target_link_options(${target} PRIVATE $<$<CONFIG:Release>:LINKER:--symbol-ordering-file=${file}>
                                        $<$<CONFIG:Release>:LINKER:--no-warn-symbol-ordering>)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()
