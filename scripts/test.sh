#!/usr/bin/env bash
# Builds Velmora twice (a normal build with g++ and an AddressSanitizer +
# UndefinedBehaviorSanitizer build with clang, warnings as errors in both) and runs the whole test suite under both, installing the normal
# build into a temporary prefix and running it (scripts/install-check.sh); then builds the
# fuzz targets with clang and runs each for 60 seconds (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The tests export whole libraries through the atomic writer, which syncs every file it
# finishes; on a disk, waiting for those syncs is most of their run time. Their scratch
# folders therefore go to a RAM file system when there is one: the same code runs, its
# syncs just return at once.
test_tmp=${TMPDIR:-/tmp}
if [[ -d /dev/shm && -w /dev/shm ]]; then
  test_tmp=$(mktemp -d /dev/shm/velmora-tests-XXXXXX)
  trap 'rm -rf "$test_tmp"' EXIT
fi

# Both builds are made for this run and thrown away, so they are made the quick way: the
# tests and the window precompile the large headers every source of theirs parses
# (GoogleTest, Qt), the tests' own code is not optimised (the code they test is), debug
# information is line tables only (-g1: a sanitizer report or a crash still names
# function, file and line), and lld links when it is there.
quick_build=(-DVELMORA_PRECOMPILED_HEADERS=ON -DVELMORA_UNOPTIMIZED_TEST_CODE=ON)
if command -v ld.lld >/dev/null 2>&1; then
  quick_build+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
fi

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVELMORA_WERROR=ON "${quick_build[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && TMPDIR="$test_tmp" ctest --output-on-failure -j "$jobs")
}

echo "== normal build =="
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
echo "== install into a temporary prefix =="
bash scripts/install-check.sh build/test
# The sanitizer build is made with clang: it compiles sanitized code more than twice as
# fast as g++, and its warnings join g++'s, so the code is kept clean for both compilers
# (the fuzz build below uses clang too).
echo "== sanitizer build (ASan + UBSan, clang) =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF
echo "== fuzz targets (clang, 60 s each from their kept corpus) =="
bash scripts/fuzz.sh 60
echo "All tests passed in both builds, and the fuzz targets found nothing."
