#!/usr/bin/env bash
# A folder library (cmake/QvLibrary.cmake) that gains a header with Q_OBJECT after
# its first build gets that header through moc on the next build, with no
# stamp removed by hand: the program that uses the new class links.
#   test_moc_new_header.sh <source root> <cmake>
set -euo pipefail
ROOT="$1"
CMAKE="${2:-cmake}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
SRC="$WORK/src"
mkdir -p "$SRC/cmake" "$SRC/lib"
cp "$ROOT/cmake/QvLibrary.cmake" "$ROOT/cmake/empty.cpp" "$SRC/cmake/"

cat >"$SRC/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.25)
project(MocProbe LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Core)
include(cmake/QvLibrary.cmake)
add_subdirectory(lib)
add_executable(probe main.cpp)
target_link_libraries(probe PRIVATE probe_lib)
CM
echo 'qv_library(probe_lib DEPS Qt6::Core)' >"$SRC/lib/CMakeLists.txt"

# A Q_OBJECT class in lib/<name>.h and .cpp.
write_class() {
  cat >"$SRC/lib/$1.h" <<H
#pragma once
#include <QObject>
class $1 : public QObject {
    Q_OBJECT
public:
    $1();
signals:
    void poked();
};
H
  printf '#include "%s.h"\n%s::%s() { emit poked(); }\n' "$1" "$1" "$1" >"$SRC/lib/$1.cpp"
}

write_class First
printf '#include "lib/First.h"\nint main() { First f; return f.metaObject() ? 0 : 1; }\n' >"$SRC/main.cpp"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
"$CMAKE" -S "$SRC" -B "$WORK/build" -G Ninja "${launcher[@]}" >/dev/null
"$CMAKE" --build "$WORK/build" >/dev/null
"$WORK/build/probe"

# Later a header joins the folder, and the program starts using it.
write_class Second
printf '#include "lib/First.h"\n#include "lib/Second.h"\nint main() { First f; Second s; return s.metaObject() ? 0 : 1; }\n' >"$SRC/main.cpp"
if ! "$CMAKE" --build "$WORK/build" >"$WORK/second.log" 2>&1; then
  cat "$WORK/second.log"
  echo "FAILED: the header added after the first build was not run through moc" >&2
  exit 1
fi
"$WORK/build/probe"
echo "ok: the added header was run through moc"
