#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo folder and starts QV71SQ in it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/scripts/setup.sh"
DEMO="${QV_DEMO_DIR:-$ROOT/demo}"
mkdir -p "$DEMO"
cp "$BUILD/src/app/QV71SQ" "$DEMO/QV71SQ"
if [ ! -f "$DEMO/QV71SQ.INI" ]; then
  # The settings file is Big5, as the program expects.
  printf '[PARAM]\r\nCustName=%s\r\nAPID=QV71\r\nPORTNO=3501\r\n' "示範餐飲股份有限公司" | iconv -f UTF-8 -t CP950 > "$DEMO/QV71SQ.INI"
fi
cd "$DEMO"
exec ./QV71SQ
