#!/usr/bin/env bash
# Writes docs/mainwindow.png: the main window connected to a demo store,
# rendered offscreen by the screenshot test (which otherwise renders to a
# temporary file on every test run, so the picture never goes stale).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_BUILD_DIR:-$ROOT/build}"
cmake --build "$BUILD" --target main_test_mainwindow_screenshot qv71-storesim
mkdir -p "$ROOT/docs"
QT_QPA_PLATFORM=offscreen QV_SCREENSHOT_OUT="$ROOT/docs/mainwindow.png" \
  "$BUILD/tests/main_test_mainwindow_screenshot" --gtest_brief=1
echo "written: $ROOT/docs/mainwindow.png"
