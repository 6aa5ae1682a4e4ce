#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the sanitizer builds (the saved-state fuzzer and
# the thread-safety test), then the unit, GUI and host tests under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

bash tests/fuzz/run-state-fuzzer.sh 60
bash scripts/test-tsan.sh

cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
