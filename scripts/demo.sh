#!/usr/bin/env bash
# Quick start: install what is missing, build, and run the demo on the
# virtual bench. Extra arguments go to the tool, e.g. --trace demo.vcd.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target lptbus_tool >/dev/null
exec build/default/tools/lptbus --sim demo "$@"
