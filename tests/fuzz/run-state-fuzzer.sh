#!/usr/bin/env bash
# Builds the saved-state, MIDI file and update-state tests and the two fuzzers with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in a second build tree, runs those tests there, then fuzzes
# setStateInformation, and the update state file and release manifest, each for a bounded time from a small
# seed corpus.
# Usage: tests/fuzz/run-state-fuzzer.sh [seconds of saved-state fuzzing, default 60] [seconds of update fuzzing, default 30]
# VORN_FUZZ_BUILD_DIR chooses the build tree (default build-fuzz in the repository).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
update_seconds="${2:-30}"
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
    vorn_state_fuzzer vorn_saved_state_tests vorn_midi_file_writer_tests vorn_midi_file_case_writer \
    vorn_update_document_fuzzer vorn_update_state_tests

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

(cd "$build" && ctest --output-on-failure --parallel "$jobs" \
    -R '^(SavedState|MidiFileWriter(Files|TempFiles)?|UpdateState|VersionCompare|UpdateUrls|Sha512)\.|^vorn_midi_files_read_by_mido$')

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

# Update documents: a saved state, a manifest, hostile versions and URLs, deep nestings, wrong types, and
# single quotes, which JSON does not allow, in front of deep nestings and overflowing numbers.
update_seeds="$build/update-fuzz-seeds"
update_corpus="$build/update-fuzz-corpus"
rm -rf "$update_seeds"
mkdir -p "$update_seeds" "$update_corpus"
/usr/bin/python3 - "$update_seeds" <<'PY'
import os, sys

folder = sys.argv[1]
seeds = {
    "state": '{"auto_check_updates": true, "latest_version": "1.1.0", "latest_build": 40, "release_notes": "n", '
             '"download_url": "https://dl.zolva-audio.example/Vorn.exe", "direct_installer_url": "", "direct_installer_sha512": ""}',
    "manifest": '{"ok":true,"latest_version":"1.2.0-beta","latest_build":45,"release_notes":"x",'
                '"download_url_win":"https://dl.zolva-audio.example/Vorn.EXE","sha512_win":"' + "ab" * 64 + '"}',
    "hostile": '{"latest_version":"../../../etc/passwd","latest_build":-1,"download_url_win":"http://evil/\"$(id)\".exe",'
               '"direct_installer_url":"file:///etc/passwd","download_url":"https://x/../../a.exe?b=/../.exe"}',
    "types": '{"auto_check_updates":"maybe","latest_version":1e400,"latest_build":"99999999999999999999",'
             '"release_notes":{"a":[1,2]},"download_url_win":null,"sha512_win":[]}',
    "deep": "[" * 5000,
    "deep-objects": '{"a":' * 5000,
    "array": '[{"latest_version":"2.0.0"}]',
    "single-quoted": '{"auto_check_updates":false,"latest_version":\'2.0.0\',"release_notes":\'it\\\'s "new"\'}',
    "single-quote-deep-manifest": '[\'"\',' + "[" * 500000,
    "single-quote-deep-state": '{"auto_check_updates": true, "x": \'"\', "y": ' + "[" * 500000,
    "single-quote-long-build": '{"a":\'"\',"latest_build":18446744073709551654,"latest_version":"1.0.0"}',
    "apostrophes": '{"latest_version":"1.1.0","latest_build":40,"release_notes":"It\'s \'new\'","x":"\'\\"\'"}',
    "longest-version": '{"auto_check_updates":false,"latest_version":"1.1.0-rc.1+build.20270104.abcdef","latest_build":40}',
    "version-too-long": '{"auto_check_updates":false,"latest_version":"1.1.0-rc.1+build.20270104.abcdef0","latest_build":40}',
    "long-notes": '{"latest_version":"1.1.0","release_notes":"' + "a" * 999 + r"\u00fc\u20ac\ud83c\udfb9" * 500 + '"}',
    "long-texts": '{"latest_version":"1.1.0","download_url_win":"https://dl.zolva-audio.example/' + "a" * 9000 + '.exe",'
                  '"sha512_win":"' + "ab" * 65 + '"}',
    "many-keys": "{" + "".join('"k%d":{"a":[%d]},' % (i, i) for i in range(20000)) + '"latest_version":"1.1.0"}',
}
for name, text in seeds.items():
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)
PY

# Every seed once at its full size first: fuzzing cuts inputs to -max_len.
"$build/tests/fuzz/vorn_update_document_fuzzer" -rss_limit_mb=4096 "$update_seeds"/*
"$build/tests/fuzz/vorn_update_document_fuzzer" -max_total_time="$update_seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=4096 -dict=tests/fuzz/update.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$update_corpus" "$update_seeds"
