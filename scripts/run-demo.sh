#!/usr/bin/env bash
# Lays out the demo project in demo/ at the top of the repository and starts
# KELDRIN there, with the controller simulator KSIM on COM1 when it is built.
#
#   scripts/run-demo.sh [BUILD_DIR]      (make run does this)
#
# DEMO_DIR lays the demo out elsewhere (the tests use a scratch directory).
#
# The help files are refreshed on every run; every build/tools/mkdemo_* tool
# then writes its part of the project (each leaves files the user changed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[ -d "$build" ] || build="$root/$build"
build=$(cd "$build" && pwd)
demo=${DEMO_DIR:-$root/demo}

for f in "$build/bin/KELDRIN" "$build/data/SHINX" "$build/data/SHELP"; do
  [ -e "$f" ] || { echo "run-demo: $f is missing; build first (make run builds)" >&2; exit 1; }
done

mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
cp "$build/data/SHINX" "$build/data/SHELP" "$demo/"
shopt -s nullglob
for tool in "$build"/tools/mkdemo_*; do
  [ -x "$tool" ] && [ -f "$tool" ] || continue
  "$tool" "$demo" || { echo "run-demo: $(basename "$tool") failed" >&2; exit 1; }
done

ksim_pid=
stop_ksim() {
  if [ -n "$ksim_pid" ] && kill -0 "$ksim_pid" 2>/dev/null; then
    kill "$ksim_pid" 2>/dev/null || true
    wait "$ksim_pid" 2>/dev/null || true
  fi
}
trap stop_ksim EXIT
if [ -x "$build/bin/KSIM" ]; then
  # The first run builds the simulated controller from the demo's
  # configuration; later runs find its memory in KSIM.IMG.
  ksim_args=()
  [ ! -e "$demo/KSIM.IMG" ] && [ -e "$demo/DEMO.CFG" ] && ksim_args=(--cfg DEMO.CFG)
  (cd "$demo" && exec "$build/bin/KSIM" "${ksim_args[@]}" >"$demo/KSIM.log" 2>&1) &
  ksim_pid=$!
  # KSIM links COM1 in the project directory to its pseudo-terminal.
  for _ in $(seq 50); do [ -e "$demo/COM1" ] && break; sleep 0.1; done
fi

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "run-demo: the demo project is ready in $demo; start KELDRIN there in a terminal:" >&2
  echo "  cd $demo && $build/bin/KELDRIN" >&2
  exit 0
fi
cd "$demo"
"$build/bin/KELDRIN"
