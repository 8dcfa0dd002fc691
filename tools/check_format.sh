#!/usr/bin/env bash
# Fails when a source file is not formatted with the committed .clang-format, naming the files;
# tools/format.sh formats them. Run by ./test.sh before it builds.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format is not installed" >&2; exit 1; }
# Other major versions format some constructs differently: the tree is kept in version 14's form
# (Debian 12's), and another version only says so.
if ! clang-format --version | grep -q 'version 14\.'; then
  echo "check_format: skipped, the tree is formatted with clang-format 14 ($(clang-format --version))" >&2
  exit 0
fi
unformatted=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run 2>&1 \
  | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "These files are not formatted with .clang-format (tools/format.sh formats them):" >&2
  echo "$unformatted" >&2
  exit 1
fi
