#!/usr/bin/env bash
# scripts/check-docs fails on each thing it checks: copies of README.md and docs/ made wrong one
# way at a time (the rest of the tree linked in as it is) must each fail with the finding named.
#   check_docs_test.sh SOURCE_TREE
set -euo pipefail
tree="$(cd "$1" && pwd)"
check="$tree/scripts/check-docs"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_docs_test: FAILED: $*" >&2; exit 1; }

# A copy of the tree for one case: README.md and docs/ copied, everything else linked.
copy() {
  local root="$scratch/$1"
  mkdir -p "$root"
  for entry in "$tree"/* "$tree"/.[!.]*; do
    [ -e "$entry" ] || continue
    case "$(basename "$entry")" in
      README.md | docs | build | .git) ;;
      *) ln -s "$entry" "$root/" ;;
    esac
  done
  cp "$tree/README.md" "$root/"
  cp -r "$tree/docs" "$root/"
  echo "$root"
}

# The unchanged copy passes: the cases below fail for their change alone.
root="$(copy unchanged)"
"$check" "$root" > /dev/null || fail "the unchanged copy does not pass"

# name @ what to do in the copy @ words of the finding expected
cases=(
  "long@for i in \$(seq 150); do echo filler >> README.md; done@lines, at most 150"
  "no-setup@sed -i 's/^## Set-up on a fresh Debian 12 machine\$/## Set-up/' README.md@has no heading"
  "third-command@sed -i 's|^    scripts/test\$|    scripts/test\\n    scripts/lint|' README.md@holds 3 indented lines"
  "one-command@sed -i '/^    scripts\\/test\$/d' README.md@holds 1 indented lines"
  "few-pages@sed -i 's|(docs/[a-z-]*\\.md)|(docs/players.md)|g' README.md@links 1 pages of docs/"
  "page-unlinked@sed -i 's|(docs/performance\\.md)|(docs/window.md)|g' README.md@does not link docs/performance.md"
  "broken-file@echo '[gone](gone.md)' >> docs/window.md@docs/window.md: broken link (gone.md)"
  "broken-picture@sed -i 's|(docs/freeplay.png)|(docs/nowhere.png)|' README.md@broken link (docs/nowhere.png)"
  "broken-heading@echo '[nowhere](history.md#no-such-heading)' >> docs/window.md@has no heading #no-such-heading"
  "broken-own-heading@echo '[up](#no-such-heading)' >> docs/history.md@docs/history.md has no heading #no-such-heading"
  "players-link@echo '[more](window.md)' >> docs/players.md@docs/players.md: links window.md"
)
for entry in "${cases[@]}"; do
  IFS='@' read -r name change expected <<< "$entry"
  root="$(copy "$name")"
  (cd "$root" && eval "$change")
  status=0
  output="$("$check" "$root" 2>&1)" || status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1: $output"
  grep -qF -- "$expected" <<< "$output" || fail "$name: no finding \"$expected\" in: $output"
  echo "$name: fails as it should"
done
