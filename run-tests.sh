#!/usr/bin/env bash
# Builds ELVANO and runs the whole test suite twice: a normal build and a
# build with AddressSanitizer and UBSan.  All tests run headless.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)

"$here/scripts/setup.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j"$jobs" --timeout 300)

if [ "${ELVANO_SKIP_SANITIZERS:-0}" != 1 ]; then
  "$here/scripts/setup.sh" "$here/build-asan" -DELVANO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # intercept_tls_get_addr=0: the leak checker of GCC 12's sanitizers
  # misreads the dynamic thread-local blocks of glibc 2.36 when a library
  # with thread-local data is loaded by dlopen (the C caller tests), and
  # crashes depending on the length of the library's path.  Without the
  # interception those blocks are scanned as the heap blocks they are.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$here/build-asan" && ctest --output-on-failure -j"$jobs" --timeout 600)
fi
