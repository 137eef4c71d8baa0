#!/usr/bin/env bash
# Configures and builds everything in build/. Pass extra CMake targets to
# build only those.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ! -f build/build.ninja ]]; then
  echo "First build in build/: every file is compiled once, which takes a while"
  echo "(everything with the tests: about 15 minutes on two cores). [done/total]"
  echo "shows the progress; later builds compile only what changed."
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_WERROR=ON >/dev/null
if (($# > 0)); then
  cmake --build build --target "$@"
else
  cmake --build build
fi
