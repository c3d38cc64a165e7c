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

# hx_add_library(NAME SOURCES... [DEPS ...])
# A static library with public headers in <folder>/include, registered for the benchmarks and the app.
function(hx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC hx_options ${ARG_DEPS})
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
