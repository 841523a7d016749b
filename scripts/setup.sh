#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian 12), when missing,
# then configures (once) and builds the targets named as arguments, or everything
# without any (QV_JOBS jobs at once, every processor by default). Sourced by
# run.sh (the demo's programs) and test.sh (everything).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libqrencode-dev libzint-dev libxlsxwriter-dev libcups2-dev
  ccache unixodbc-dev tdsodbc postgresql libpq-dev python3-pyftpdlib poppler-utils libsqlite3-dev clang libclang-rt-dev libzip-dev
  fonts-noto-cjk fonts-arphic-uming fonts-arphic-ukai fonts-liberation2 iputils-ping xtightvncviewer
  qt6-translations-l10n
)

# One query for the whole list; a package dpkg has never heard of is missing too.
declare -A installed=()
while read -r name state; do
  if [ "$state" = installed ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# QV_PACKAGES_ONLY=1: only the packages (scripts/fuzz.sh builds with clang on its own).
if [ -n "${QV_PACKAGES_ONLY:-}" ]; then return 0 2>/dev/null || exit 0; fi

# Configured once; afterwards the build itself configures again when a CMake file
# changed or a source folder gained or lost a file (the globs are CONFIGURE_DEPENDS).
if [ -f "$BUILD/build.ninja" ] && [ ! -f "$BUILD/src/core/qv_core_sources.cmake" ]; then
  # A build folder from before moc's step followed the source lists: it looks once
  # more, after which it notices on its own (cmake/QvLibrary.cmake).
  find "$BUILD" -path '*_autogen/timestamp' -delete 2>/dev/null || true
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build "$BUILD" -j"${QV_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build "$BUILD" -j"${QV_JOBS:-$(nproc)}"
fi
