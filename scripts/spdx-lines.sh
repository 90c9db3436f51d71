#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence's SPDX line at the top of every source file: added where it is missing, or, with
# --check, the files without it listed (exit status 1 if there are any). The test suite runs
# the check, so that a new file cannot come in without it.
#   scripts/spdx-lines.sh [--check] [SOURCE-TREE]
set -euo pipefail
check=false
if [[ "${1:-}" == "--check" ]]; then
  check=true
  shift
fi
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root"

readonly licence="SPDX-License-Identifier: GPL-3.0-or-later"

# The files of the tree: git's list where there is one (new files not yet added included),
# else every file outside the build folders.
Files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path './build*' -prune -o -path ./.git -prune -o -type f -printf '%P\0'
  fi
}

# The comment that opens a line in FILE's language, or nothing for a file that is no source.
CommentOf() {
  local file="$1"
  case "$file" in
    *.cpp | *.cc | *.c | *.h | *.hpp | *.h.in) echo "//" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | *.service.in) echo "#" ;;
    *)
      # Scripts named without an extension (.ci/run, the package's maintainer scripts).
      if [[ "$(head -c 2 "$file" | tr -d '\0')" == "#!" ]]; then echo "#"; fi
      ;;
  esac
}

missing=0
while IFS= read -r -d '' file; do
  [[ -f "$file" && ! -L "$file" ]] || continue
  comment="$(CommentOf "$file")"
  [[ -n "$comment" ]] || continue
  # Within the first lines: after a #! line, and in a file's own opening comment.
  if head -n 3 "$file" | grep -qF "$licence"; then continue; fi
  if $check; then
    echo "no SPDX line: $file"
    missing=$((missing + 1))
    continue
  fi
  line="$comment $licence"
  temporary="$file.spdx"
  if [[ "$(head -c 2 "$file" | tr -d '\0')" == "#!" ]]; then
    { head -n 1 "$file"; echo "$line"; tail -n +2 "$file"; } >"$temporary"
  else
    { echo "$line"; cat "$file"; } >"$temporary"
  fi
  chmod --reference="$file" "$temporary"
  mv "$temporary" "$file"
  echo "added: $file"
done < <(Files)

if $check && ((missing > 0)); then
  echo "$missing source files lack the line '$licence' (scripts/spdx-lines.sh adds it)" >&2
  exit 1
fi
