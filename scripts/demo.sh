#!/usr/bin/env bash
# Installs what is missing, builds the program and runs the demo game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release fernvale demo_content
exec "$root/build/release/tools/fernvale" run "$@"
