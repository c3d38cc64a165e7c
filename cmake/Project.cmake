# Shared build settings: warnings, sanitizers and the helpers every module uses.

add_library(hx_options INTERFACE)
target_compile_options(hx_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  # Same floating-point results on every build: no fused multiply-add contraction.
  -ffp-contract=off)
if(HX_WERROR)
  target_compile_options(hx_options INTERFACE -Werror)
endif()
if(HX_SANITIZE)
  target_compile_options(hx_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(hx_options INTERFACE -fsanitize=address,undefined)
  # The sanitizers' per-check data makes every test program several hundred megabytes, most of it
  # relocations and debug sections; packed relocations and compressed debug sections halve that, and a
  # dozen build folders side by side fit on the disk.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" HX_LINKER_HAS_RELR)
  if(HX_LINKER_HAS_RELR)
    target_link_options(hx_options INTERFACE -Wl,-z,pack-relative-relocs)
  endif()
  check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" HX_LINKER_HAS_ZDEBUG)
  if(HX_LINKER_HAS_ZDEBUG)
    target_link_options(hx_options INTERFACE -Wl,--compress-debug-sections=zlib)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot emit the function check around coroutine frames ("Cannot represent a difference
    # across sections"); the other checks stay.
    target_compile_options(hx_options INTERFACE -fno-sanitize=function)
  endif()
endif()
if(HX_FUZZ)
  # Coverage feedback in every library; only the fuzz targets link the fuzzer's own main.
  target_compile_options(hx_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
target_compile_definitions(hx_options INTERFACE HX_ASSETS_DIR="${HX_ASSETS_DIR}")

# Precompiled headers. Almost every source includes the JSON library (through the field registry) and every
# test the test framework; under the sanitizers parsing those alone takes longer than compiling most sources.
# Two hosts compile them once: one for every library and program, one for every test program (the test
# framework adds its own definitions). The header set is outside libraries and the standard library only, so
# editing the project's headers never rebuilds it.
option(HX_PCH "Precompile the outside and standard headers" ON)
set(HX_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <filesystem> <fstream> <functional> <limits> <map>
  <memory> <optional> <sstream> <string> <string_view> <type_traits> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)
if(HX_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/hx_pch_host.cpp "// Compiles the shared precompiled header.\n")
  add_library(hx_pch_host OBJECT ${CMAKE_BINARY_DIR}/hx_pch_host.cpp)
  target_link_libraries(hx_pch_host PRIVATE hx_options nlohmann_json::nlohmann_json)
  target_precompile_headers(hx_pch_host PRIVATE ${HX_PCH_HEADERS})
endif()

# Unity builds: a library's sources compile a few at a time as one unit, so the templates they share
# (the JSON library, the engine's and the framework's headers) are instantiated and compiled once a unit
# rather than once a source; a clean build takes well under half the processor time. File-local names must
# therefore be unique within a library.
option(HX_UNITY "Compile each library's sources in batches" ON)
function(hx_use_unity target)
  if(HX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A unit includes its sources as headers would be, so the compiler takes their file-local types for
    # types a header leaks into other files and warns about each; the warning means nothing here.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# hx_use_pch(TARGET [TESTS]): the target compiles with the shared precompiled header (the test one with TESTS).
function(hx_use_pch target)
  if(NOT HX_PCH)
    return()
  endif()
  if("TESTS" IN_LIST ARGN)
    if(NOT TARGET hx_test_pch_host)
      add_library(hx_test_pch_host OBJECT ${CMAKE_BINARY_DIR}/hx_pch_host.cpp)
      target_link_libraries(hx_test_pch_host PRIVATE hx_options nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
      target_precompile_headers(hx_test_pch_host PRIVATE ${HX_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${target} REUSE_FROM hx_test_pch_host)
  else()
    target_precompile_headers(${target} REUSE_FROM hx_pch_host)
  endif()
endfunction()

# hx_add_library(NAME SOURCES... [DEPS ...])
# A static library with public headers in <folder>/include, registered for the benchmarks and the app.
function(hx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC hx_options ${ARG_DEPS})
  hx_use_pch(${name})
  hx_use_unity(${name})
  set_property(GLOBAL APPEND PROPERTY HX_LIBRARIES ${name})
endfunction()

# hx_add_tests(NAME SOURCES... DEPS ...)
# One GoogleTest binary, linked with the test support (testing/); every test is discovered for ctest.
function(hx_add_tests name)
  if(NOT HX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE hx_options hx_test_support ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  hx_use_pch(${name} TESTS)
  hx_use_unity(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "HX_ASSETS_DIR=${HX_ASSETS_DIR}")
endfunction()

# hx_glob_library(NAME DIR DEPS ...): a library of every .cpp below DIR (recursively); nothing when empty.
function(hx_glob_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    hx_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()

# hx_glob_tests(NAME DIR DEPS ...): one test binary of every .cpp in DIR; nothing when empty.
function(hx_glob_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    hx_add_tests(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()
