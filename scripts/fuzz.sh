#!/usr/bin/env bash
# Builds the reply-parser fuzz target with clang and runs it for the given
# number of seconds (default 60). Corpus and crash files go to build-fuzz/.
# Ends non-zero when the target does not build or an input makes it fail
# (.ci/run runs it after the tests).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
BUILD="${QV_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

# The packages the build needs (clang and its fuzzer runtime among them), when missing.
QV_PACKAGES_ONLY=1 bash "$ROOT/scripts/setup.sh"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DQV_BUILD_FUZZ=ON \
    -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target fuzz_reply_parser -j"${QV_FUZZ_JOBS:-4}"

CORPUS="$BUILD/corpus"
ARTIFACTS="$BUILD/artifacts/"
mkdir -p "$CORPUS" "$ARTIFACTS"
# Seeds: a login reply, a SELECT reply with Big5 text and a trailer, two replies at once.
printf '\x00QV71TCPCNT00000000JET_A1\x03' > "$CORPUS/seed-login"
printf '\x05QV71SELECT00000002a\tb;\xa5\xd2\t1;DBType_X;x\t2;RECORD_2\x03' > "$CORPUS/seed-select"
printf '\x11QV71SERVER00\x03QV71SELECT01000000sctime\x03QV7' > "$CORPUS/seed-two"

exec "$BUILD/fuzz/fuzz_reply_parser" "$CORPUS" -artifact_prefix="$ARTIFACTS" \
    -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -print_final_stats=1
