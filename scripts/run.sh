#!/usr/bin/env bash
# Builds everything and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
exec build/processor/Vorn_artefacts/Release/Standalone/Vorn
