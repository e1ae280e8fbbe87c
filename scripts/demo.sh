#!/usr/bin/env bash
# Quick start: install what the tool's build needs, build the tool, and run
# the demo on the virtual bench. Extra arguments go to the tool, e.g.
# --trace demo.vcd.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh build
cmake --preset demo >/dev/null
cmake --build --preset demo --target lptbus_tool >/dev/null
exec build/demo/tools/lptbus --sim demo "$@"
