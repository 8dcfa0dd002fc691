#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages), builds everything and runs every
# test, then builds the benchmarks and fuzz targets. Exits non-zero on any failure. Works as root, or
# through sudo as a normal user.
set -euo pipefail
cd "$(dirname "$0")"

tools/install_packages.sh
tools/check_format.sh

build=${KORVI_BUILD_DIR:-build}
jobs=$(nproc)
# Optimised as the program runs, without debug information: on a two-core machine the debug
# information is a large share of the compile time and most of the link time of the test programs.
# Warnings are errors here: the tree builds without any.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKORVI_WERROR=ON ${KORVI_CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" ${KORVI_CTEST_ARGS:-}
# The benchmarks and the fuzz targets are no tests, but they must keep compiling.
cmake --build "$build" -j "$jobs" --target korvi_extras
