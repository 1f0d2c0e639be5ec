# Compiler flags shared by every target, in one place.
add_library(varnelo_flags INTERFACE)
add_library(varnelo::flags ALIAS varnelo_flags)
target_compile_options(varnelo_flags INTERFACE -Wall -Wextra -Wshadow)
# GCC 12 reports false -Wrestrict hits inside libstdc++'s std::string at -O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(varnelo_flags INTERFACE -Wno-restrict)
endif()
if(VARNELO_WERROR)
  target_compile_options(varnelo_flags INTERFACE -Werror)
endif()
if(VARNELO_SANITIZE)
  target_compile_options(varnelo_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=all)
  target_link_options(varnelo_flags INTERFACE -fsanitize=address,undefined)
endif()
# ThreadSanitizer, for the tests of the code that runs on more than one thread; it cannot be
# combined with AddressSanitizer.
option(VARNELO_TSAN "Build with ThreadSanitizer" OFF)
if(VARNELO_TSAN)
  if(VARNELO_SANITIZE OR VARNELO_BUILD_FUZZ)
    message(FATAL_ERROR "VARNELO_TSAN cannot be combined with VARNELO_SANITIZE or VARNELO_BUILD_FUZZ")
  endif()
  target_compile_options(varnelo_flags INTERFACE -fsanitize=thread)
  target_link_options(varnelo_flags INTERFACE -fsanitize=thread)
endif()
# Small mesh-record blocks: see support/ObjectPool.h. A sanitizer build can keep the
# production blocks, so that their allocation path and block cache run under the sanitizers.
option(VARNELO_SANITIZE_SMALL_BLOCKS "Sanitizer builds use small mesh-record blocks" ON)
if((VARNELO_SANITIZE AND VARNELO_SANITIZE_SMALL_BLOCKS) OR VARNELO_BUILD_FUZZ)
  target_compile_definitions(varnelo_flags INTERFACE VARNELO_SMALL_POOL_BLOCKS)
endif()
if(VARNELO_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARNELO_BUILD_FUZZ needs clang (libFuzzer)")
  endif()
  # Coverage hooks in every library; fuzz/ links libFuzzer's main into its targets.
  target_compile_options(varnelo_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(varnelo_flags INTERFACE -fsanitize=address,undefined)
endif()

# Geometry and processing decide with tolerance tests on plain doubles: no fused multiply-add,
# so every machine gives the same answers.
add_library(varnelo_exact_fp INTERFACE)
add_library(varnelo::exact_fp ALIAS varnelo_exact_fp)
target_compile_options(varnelo_exact_fp INTERFACE -ffp-contract=off)
