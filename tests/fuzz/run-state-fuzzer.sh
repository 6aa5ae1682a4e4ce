#!/usr/bin/env bash
# Builds the saved-state and MIDI file tests and the saved-state fuzzer with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a second build tree, runs those tests there, then fuzzes
# setStateInformation for a bounded time from a small seed corpus.
# Usage: tests/fuzz/run-state-fuzzer.sh [seconds of fuzzing, default 60]
# VORN_FUZZ_BUILD_DIR chooses the build tree (default build-fuzz in the repository).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
build="${VORN_FUZZ_BUILD_DIR:-build-fuzz}"
jobs=$(nproc)
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# Debian's clang only recommends its sanitizer and libFuzzer runtimes (libclang-rt-14-dev).
runtime="$(/usr/bin/clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a"
if [[ ! -f "$runtime" ]]; then
    echo "run-state-fuzzer: libFuzzer is missing ($runtime); install libclang-rt-14-dev" >&2
    exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=/usr/bin/clang -DCMAKE_CXX_COMPILER=/usr/bin/clang++ \
    -DCMAKE_C_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
    -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --parallel "$jobs" --target \
    vorn_state_fuzzer vorn_saved_state_tests vorn_midi_file_writer_tests vorn_midi_file_case_writer

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

(cd "$build" && ctest --output-on-failure --parallel "$jobs" \
    -R '^(SavedState|MidiFileWriter(Files|TempFiles)?)\.|^vorn_midi_files_read_by_mido$')

# Seeds: a valid state, a truncated one, a wrong magic number, a huge length field, XML with wrong types.
seeds="$build/state-fuzz-seeds"
corpus="$build/state-fuzz-corpus"
artifacts="$build/state-fuzz-artifacts"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
/usr/bin/python3 - "$seeds" <<'PY'
import os, struct, sys

folder = sys.argv[1]
xml = ('<?xml version="1.0" encoding="UTF-8"?> <VornState key="0" scale="0" mood="5" phrasing="2" '
       'lengthBars="8" spice="0.449999988079071" spread="0.4000000059604645" space="0.5" playStyle="1" '
       'arpPattern="0" bassStyle="0" toplineMode="1" energyArc="4" motion="0.5" feel="0.449999988079071" '
       'octaveShift="0" preset="6" bpm="92.0" hostSync="1"/>').encode()
wrong_types = (b'<VornState key="C#" scale="nan" mood="-2147483648" lengthBars="1e9" spice="inf" '
               b'spread="-1e308" space="" motion="1e99999" feel="abc" octaveShift="99999999999" '
               b'preset="x" bpm="-inf" hostSync="maybe"><VornState key="3"/></VornState>')

def blob(text, magic=0x21324356, length=None):
    return struct.pack("<II", magic, len(text) if length is None else length) + text + b"\0"

seeds = {
    "valid": blob(xml),
    "truncated": blob(xml)[:len(xml) // 2],
    "wrong-magic": blob(xml, magic=0x21324357),
    "huge-length": blob(xml, length=0x7fffffff),
    "negative-length": blob(xml, length=0xffffffff),
    "wrong-types": blob(wrong_types),
}
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
PY

"$build/tests/fuzz/vorn_state_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=8192 -dict=tests/fuzz/state.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$corpus" "$seeds"
