#!/usr/bin/env bash
# Builds the concurrency tests with ThreadSanitizer on every target, JUCE included, into build-tsan/ and
# runs them: one thread plays blocks while another edits, and three update managers share the state file
# while their checks and saves run, so any unguarded access is reported.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# -O1 stands alone: the build type's own flags are emptied and JUCE adds its -O3 only to Release builds.
tsan_flags="-fsanitize=thread -g -O1"
jobs=$(nproc)
cmake -S . -B build-tsan -G Ninja \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-DNDEBUG" \
    -DCMAKE_C_FLAGS="$tsan_flags" -DCMAKE_CXX_FLAGS="$tsan_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DVORN_ENGINE_ONLY=OFF
cmake --build build-tsan --parallel "$jobs" --target vorn_concurrency_tests vorn_update_concurrency_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
build-tsan/tests/processor/vorn_concurrency_tests
build-tsan/tests/updates/vorn_update_concurrency_tests
