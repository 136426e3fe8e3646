# Warnings and sanitizers, set on each of Velmora's own targets (velmora_build_flags(<target>))
# rather than on the whole tree, so that what is found with find_package builds as its
# authors meant.
add_library(velmora_build_flags INTERFACE)
target_compile_options(velmora_build_flags INTERFACE -Wall -Wextra $<$<BOOL:${VELMORA_WERROR}>:-Werror>)
# The sanitizer build is compiled with -O1 (velmora_build_flags() below): unoptimised, ASan
# and UBSan make the tests that export whole libraries several times slower, while -O1
# keeps every check, line numbers and usable stacks (frame pointers kept).
if(VELMORA_SANITIZE)
  target_compile_options(velmora_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                       -fno-omit-frame-pointer)
  target_link_options(velmora_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The fuzz build (clang only) instruments every target for coverage and runs it under
# ASan and UBSan, so that the fuzz targets link the very libraries the front ends use; the
# fuzz targets themselves add libFuzzer (fuzz/CMakeLists.txt). While a known fault awaits
# its fix, its check can be left out to look for others, e.g.
# -DVELMORA_FUZZ_SKIP_CHECKS=pointer-overflow.
if(VELMORA_BUILD_FUZZ)
  set(VELMORA_FUZZ_SKIP_CHECKS "" CACHE STRING "Sanitizer checks left out of the fuzz build")
  set(VELMORA_FUZZ_SANITIZERS address,undefined)
  target_compile_options(velmora_build_flags INTERFACE -fsanitize=fuzzer-no-link,${VELMORA_FUZZ_SANITIZERS}
                         -fno-sanitize-recover=all -fno-omit-frame-pointer
                         -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt
                         $<$<BOOL:${VELMORA_FUZZ_SKIP_CHECKS}>:-fno-sanitize=${VELMORA_FUZZ_SKIP_CHECKS}>)
  target_link_options(velmora_build_flags INTERFACE -fsanitize=${VELMORA_FUZZ_SANITIZERS})
endif()

# A build made to run the tests once (scripts/test.sh) compiles the tests' own code without
# optimisation: it is most of what such a build compiles, optimising it takes the compiler
# about twice as long, and the tests spend their time in the code they test, which keeps
# the build's optimisation (and, in the sanitizer build, every check either way).
option(VELMORA_UNOPTIMIZED_TEST_CODE "Compile the tests' own code (not the code they test) with -O0" OFF)

# velmora_build_flags(<target> [SHADOW] [TEST_CODE]): SHADOW adds -Wshadow, on the targets
# whose code has been cleared of names that hide others (every target of Velmora's own but
# the fuzz corpus makers); TEST_CODE marks the test binaries and their support libraries.
function(velmora_build_flags target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SHADOW;TEST_CODE" "" "")
  target_link_libraries(${target} PRIVATE velmora_build_flags)
  if(arg_SHADOW)
    target_compile_options(${target} PRIVATE -Wshadow)
  endif()
  if(arg_TEST_CODE AND VELMORA_UNOPTIMIZED_TEST_CODE)
    target_compile_options(${target} PRIVATE -O0)
  elseif(VELMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()
