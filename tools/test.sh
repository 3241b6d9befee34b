#!/bin/sh
# Installs what is needed, builds twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test on both; runs the calendar
# bridge's tests again under ThreadSanitizer, and each fuzz target briefly.
set -eu
cd "$(dirname "$0")/.."
sh tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZUNA_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUNA_SANITIZE_THREAD=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target calendar_tests calendar_e2e_tests zuna-calendar disclaim_shim

status=0
ctest --test-dir build -j "$jobs" --output-on-failure || status=1

# A sanitizer finding in a child process shows as exit status 99, which no test expects.
ASAN_OPTIONS=detect_leaks=1:exitcode=99 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
# Not the Evolution Data Server tests, nor the bridge's run with GLib's
# debug messages on: GLib's own locking is invisible to an uninstrumented
# GLib, so ThreadSanitizer reports races inside it.
TSAN_OPTIONS="halt_on_error=1:exitcode=99:suppressions=$(pwd)/tests/tsan.supp" \
  ctest --test-dir build-tsan -j "$jobs" -L calendar \
    -E 'calendar_eds_tests|BridgeTest.LibraryLogsStayOffStderr' --output-on-failure || status=1
sh tools/fuzz.sh "${ZUNA_FUZZ_SECONDS:-15}" || status=1
sh tools/package_check.sh || status=1
exit $status
