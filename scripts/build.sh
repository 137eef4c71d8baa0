#!/usr/bin/env bash
# Configures and builds everything in build/. Pass extra CMake targets to
# build only those.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ! -f build/build.ninja ]]; then
  echo "First build in build/: every file is compiled once, which takes several"
  echo "minutes (around 8 minutes of processor time for everything, so about 4 on"
  echo "two idle cores). [done/total] shows the progress; later builds compile only"
  echo "what changed."
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_WERROR=ON >/dev/null
if (($# > 0)); then
  cmake --build build --target "$@"
else
  cmake --build build
fi
