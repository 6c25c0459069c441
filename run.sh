#!/usr/bin/env bash
# Sets up and builds Kelmora, then runs it with the arguments given.
#   ./run.sh 'examples/*.par'      render every example
#   ./run.sh                       start Kelmora without arguments
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
exec "$top/build/kelmora" "$@"
