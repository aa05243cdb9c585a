#!/usr/bin/env bash
# Installs what Tolvane needs, builds it and starts the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
exec "${NQ_BUILD_DIR:-$top/build}/bin/Tolvane" "$@"
