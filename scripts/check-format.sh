#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format
# says, without changing any: lists each file that is not and fails.
#   scripts/check-format.sh [FILE...]    (default: every tracked .cpp and .h)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    files=("$@")
fi
clang-format --dry-run -Werror "${files[@]}"
