#!/usr/bin/env bash
# Starts the program, lets it run for a few seconds, and passes when it was still running when stopped.
set -u
program="$1"
timeout --signal=TERM 5 "$program"
status=$?
if [[ $status -ne 124 ]]; then
    echo "the standalone program ended by itself with status $status" >&2
    exit 1
fi
