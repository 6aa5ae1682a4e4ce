#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the sanitizer builds (the saved-state and update
# fuzzers and the thread-safety tests), then the unit, GUI and host tests under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

# The tests run in a home of their own: nothing reads or writes the user's files. The caches keep their
# real place, so the sanitizer builds below reuse JUCE's download and the compiler cache.
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}"
export CCACHE_DIR="${CCACHE_DIR:-$XDG_CACHE_HOME/ccache}"
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config"

bash tests/fuzz/run-state-fuzzer.sh 60 30
bash scripts/test-tsan.sh

cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
