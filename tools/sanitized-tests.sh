#!/usr/bin/env bash
# Builds the program and its tests with sanitizers, into a folder of their
# own, and runs every test there. A sanitizer report fails the test that made
# it: AddressSanitizer and ThreadSanitizer stop at the first report, and
# undefined behaviour is built not to recover.
# Usage: tools/sanitized-tests.sh address,undefined|thread [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

sanitizers=${1:-}
case "$sanitizers" in
  address,undefined) folder=build-asan ;;
  thread) folder=build-tsan ;;
  *) echo "usage: $0 address,undefined|thread [ctest arguments]" >&2; exit 2 ;;
esac
shift

# The sanitizer runtimes come with g++.
tools/install-deps.sh test

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt is not built with ThreadSanitizer: the memory and locking calls it makes
# itself (its painting threads, its wait conditions) are left unchecked;
# tsan.supp covers the Qt code that its headers put into ours.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$PWD/tools/sanitizers/tsan.supp

cmake -S . -B "$folder" -G Ninja -DQUENMARK_TESTS=ON -DQUENMARK_SANITIZE="$sanitizers"
cmake --build "$folder" --parallel "$(nproc)"
# A browser per test is heavy and checks the page, not our memory: the
# plain pass runs those tests. lintian judges the package of a release
# build, which one of sanitized programs is not. The virtual machine's
# tests (vm) boot slowly and test the kernel's drivers with our program.
ctest --test-dir "$folder" --output-on-failure --parallel "$(nproc)" --label-exclude 'browser|package-check|vm' "$@"
