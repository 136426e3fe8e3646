# Warnings and sanitizers, set on each of Velmora's own targets (velmora_build_flags(<target>))
# rather than on the whole tree, so that what is found with find_package builds as its
# authors meant.
add_library(velmora_build_flags INTERFACE)
target_compile_options(velmora_build_flags INTERFACE -Wall -Wextra $<$<BOOL:${VELMORA_WERROR}>:-Werror>)
# The sanitizer build is compiled with -O1: unoptimised, ASan and UBSan make the tests that
# export whole libraries several times slower, while -O1 keeps every check, line numbers
# and usable stacks (frame pointers kept).
if(VELMORA_SANITIZE)
  target_compile_options(velmora_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                       -O1 -fno-omit-frame-pointer)
  target_link_options(velmora_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# velmora_build_flags(<target> [SHADOW]): SHADOW adds -Wshadow, on the targets whose code
# has been cleared of names that hide others (the core, the demo, the command line and the
# fuzz targets so far).
function(velmora_build_flags target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SHADOW" "" "")
  target_link_libraries(${target} PRIVATE velmora_build_flags)
  if(arg_SHADOW)
    target_compile_options(${target} PRIVATE -Wshadow)
  endif()
endfunction()
