# Compiler, linker, sanitizer and output settings shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Shared libraries export only what the system names (NST_EXPORT); every static copy of the data
# library inside a shared library stays private to it.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Deliverables in build/bin, shared libraries in build/lib, test binaries in build/tests;
# all of them find the libraries through $ORIGIN/../lib.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive)
set(NST_TEST_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "\$ORIGIN/../lib")
set(CMAKE_INSTALL_RPATH "\$ORIGIN/../lib")

# Our own flags only: no CMAKE_BUILD_TYPE flags get in the way.
set(CMAKE_BUILD_TYPE "" CACHE STRING "" FORCE)

add_compile_options(-Wall -Wextra -fno-omit-frame-pointer)
add_compile_definitions(_FILE_OFFSET_BITS=64)

if(NST_PROFILE STREQUAL "check")
  # Product code at -Og rather than -O1: a fifth less compile CPU, and the tests that run it are
  # no slower (the README's figures); at -O0 the suite runs a seventh longer.
  set(NST_PRODUCT_OPT -Og -g1)
  set(NST_TEST_OPT -O0 -g1)
  # GCC's undefined-behaviour set leaves out real-to-integer conversions; the readers convert
  # reals from files, so that check is on too.
  set(NST_SANITIZE -fsanitize=address,undefined,float-cast-overflow
                    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_compile_options(${NST_SANITIZE})
  add_link_options(${NST_SANITIZE})
elseif(NST_PROFILE STREQUAL "release")
  set(NST_PRODUCT_OPT -O2 -g1 -DNDEBUG)
  set(NST_TEST_OPT -O2 -g1 -DNDEBUG)
else()
  message(FATAL_ERROR "NST_PROFILE must be check or release, not ${NST_PROFILE}")
endif()

# The fuzz build: every target carries libFuzzer's coverage instrumentation; the harnesses link
# the fuzzer itself (fuzz/CMakeLists.txt).
if(NST_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT NST_PROFILE STREQUAL "check")
    message(FATAL_ERROR "NST_FUZZ needs clang and the check profile (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# GNU ar writes the symbol index as it creates an archive; CMake's ranlib after it read every
# object of the archive a second time for the same index.
set(CMAKE_C_ARCHIVE_FINISH "")
set(CMAKE_CXX_ARCHIVE_FINISH "")

# lld links faster than bfd; fall back quietly where it is missing.
find_program(NST_LLD ld.lld)
if(NST_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# ccache with the source folder as base, so a fresh clone elsewhere still hits the cache.
find_program(NST_CCACHE ccache)
if(NST_USE_CCACHE AND NST_CCACHE)
  # The sloppiness lets ccache cache compiles that use precompiled headers (the Qt targets).
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
                CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                ${NST_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# The records are packed little-endian structs; the host must be little-endian.
include(TestBigEndian)
test_big_endian(NST_BIG_ENDIAN)
if(NST_BIG_ENDIAN)
  message(FATAL_ERROR "The data files are little-endian; this host is not.")
endif()
