#!/usr/bin/env bash
# Formats with the committed .clang-format the C++ files that differ from the last commit (or from
# the commit given), and the untracked ones.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-HEAD}
{ git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } \
  | sort -u | xargs -r clang-format -i
