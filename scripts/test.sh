#!/usr/bin/env bash
# Builds everything and runs the whole test suite; the GUI tests get a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

cd build
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
