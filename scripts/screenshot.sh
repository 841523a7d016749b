#!/usr/bin/env bash
# Writes docs/mainwindow.png (the main window connected to a demo store) and
# docs/invoicewindow.png (the invoice window at its opening size), rendered
# offscreen by their tests (which otherwise render to a temporary file on every
# test run, so the pictures never go stale).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_BUILD_DIR:-$ROOT/build}"
cmake --build "$BUILD" --target main_test_mainwindow_screenshot invoice_test_fmQV0214_layout qv71-storesim
mkdir -p "$ROOT/docs"
QT_QPA_PLATFORM=offscreen QV_SCREENSHOT_OUT="$ROOT/docs/mainwindow.png" \
  "$BUILD/tests/main_test_mainwindow_screenshot" --gtest_brief=1
QT_QPA_PLATFORM=offscreen QV_INVOICE_SCREENSHOT_OUT="$ROOT/docs/invoicewindow.png" \
  "$BUILD/tests/invoice_test_fmQV0214_layout" --gtest_brief=1 --gtest_filter='*PictureOfTheOpeningPage*'
echo "written: $ROOT/docs/mainwindow.png $ROOT/docs/invoicewindow.png"
