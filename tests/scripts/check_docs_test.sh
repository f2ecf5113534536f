#!/usr/bin/env bash
# The rules of scripts/check-docs, on a small tree of its own: a tree whose links, anchors, scripts
# and presets all resolve passes, in a Git clone and outside one; each fault, planted alone at the
# end of one of its files, fails the check, which names that file and line and what is missing.
# Usage: check_docs_test.sh CHECK_DOCS
set -uo pipefail
check_docs=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "$case: $*"
  failures=$((failures + 1))
}

# A tree that passes: links with and without anchors, to a heading with punctuation and to the
# second of two alike, into a folder, a picture, a reference and HTML; web links; a link inside code,
# which is no link; scripts and presets in commands and in the text, and placeholders, which name none.
make_tree() {
  local tree=$1
  mkdir -p "$tree/docs" "$tree/scripts" "$tree/build"
  cat >"$tree/README.md" <<'EOF'
# Tool

The [guide](docs/guide.md "the guide"), its [second part](docs/guide.md#part-two-in-short), the
[second usage](#usage-1), the [licence](LICENSE), a [folder](docs/) and ![a picture](docs/pic.png).
<img src="docs/pic.png" alt="again"> [web](https://example.com/a#b), [mail](mailto:a@example.com).

[guide]: docs/guide.md#guide

## Usage

    bash scripts/run.sh
    cmake --preset host
    ctest --preset "windows-$edition"

## Usage

`scripts/run.sh`, `scripts/...` and `cmake --preset NAME`, preset `host`, presets `host` and `dev`.

```text
[not a link](nowhere.md)
```
EOF
  cat >"$tree/docs/guide.md" <<'EOF'
# Guide

Back to the [README](../README.md#tool) and its [usage](../README.md#usage).

## Part two, in short
EOF
  cat >"$tree/CMakePresets.json" <<'EOF'
{
  "version": 6,
  "configurePresets": [
    { "name": "base", "hidden": true },
    { "name": "host", "inherits": "base" },
    { "name": "dev", "inherits": "base" }
  ],
  "testPresets": [{ "name": "host", "configurePreset": "host" }]
}
EOF
  echo 'echo run' >"$tree/scripts/run.sh"
  echo 'the licence' >"$tree/LICENSE"
  echo 'a picture' >"$tree/docs/pic.png"
  echo '/build/' >"$tree/.gitignore"
  echo '# Built' >"$tree/build/out.md"
}

# A Git clone of the tree, in which build/ is ignored.
make_clone() {
  make_tree "$1"
  git -C "$1" init -q && git -C "$1" add -A &&
    git -C "$1" -c user.name=test -c user.email=test@example.com commit -qm tree
}

case=PassesAGoodTree
make_tree "$work/plain"
make_clone "$work/clone"
for tree in plain clone; do
  "$check_docs" "$work/$tree" >"$work/out" 2>&1 || fail "the $tree tree failed: $(cat "$work/out")"
done

# planted CASE FILE TEXT MESSAGE: TEXT appended to FILE of a fresh clone fails the check with one
# fault, at TEXT's last line, saying MESSAGE.
planted() {
  case=$1
  local file=$2 text=$3 message=$4 tree=$work/$1
  make_clone "$tree"
  printf '%s\n' "$text" >>"$tree/$file"
  local line status=0
  line=$(wc -l <"$tree/$file")
  "$check_docs" "$tree" >"$work/out" 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "exit status $status, expected 1"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "expected one fault, got: $(cat "$work/out")"
  grep -qF "$file:$line: $message" "$work/out" || fail "expected '$file:$line: $message', got: $(cat "$work/out")"
}

planted BrokenLink README.md 'See [the guide](docs/gide.md).' 'link to docs/gide.md: no such file'
planted LinkOverTwoLines README.md $'See [the\nguide](docs/gide.md).' 'link to docs/gide.md: no such file'
planted LinkReadFromItsOwnFolder docs/guide.md '[home](README.md)' 'link to README.md: no such file'
planted ReferenceToNothing README.md '[gone]: docs/gone.md' 'link to docs/gone.md: no such file'
planted HtmlPictureMissing README.md '<img src="docs/gone.png">' 'link to docs/gone.png: no such file'
planted LinkIntoAnIgnoredFolder README.md '[out](build/out.md)' 'link to build/out.md: no such file in a clone'
planted MissingHeading README.md '[x](docs/guide.md#part-three)' \
  'link to docs/guide.md#part-three: no such heading in docs/guide.md'
planted PunctuationKeptInAnchor README.md '[x](docs/guide.md#part-two,-in-short)' \
  'link to docs/guide.md#part-two,-in-short: no such heading in docs/guide.md'
planted MissingHeadingInTheSameFile docs/guide.md '[x](#usage)' 'link to #usage: no such heading in docs/guide.md'
planted ThirdOfTwoAlikeHeadings README.md '[x](#usage-2)' 'link to #usage-2: no such heading in README.md'
planted AnchorInAFileThatIsNotMarkdown README.md '[x](LICENSE#top)' 'link to LICENSE#top: LICENSE is no Markdown file'
planted MissingScriptInABlock README.md $'\n    bash scripts/gone.sh' 'scripts/gone.sh: no such script'
planted MissingScriptInASpan docs/guide.md 'Run `scripts/gone` again.' 'scripts/gone: no such script'
planted MissingScriptInASpanOverTwoLines docs/guide.md $'Run `bash\nscripts/gone` again.' 'scripts/gone: no such script'
planted UnknownPresetInACommand README.md $'\n    ctest --preset nosuch' 'preset nosuch: not a preset'
planted HiddenPresetInACommand docs/guide.md '`cmake --preset base`' 'preset base: not a preset'
planted UnknownPresetInTheText README.md 'the preset `nosuch` builds it' 'preset nosuch: not a preset'
planted SecondOfTwoPresetsInTheText README.md $'presets `host` and\n`nosuch`' 'preset nosuch: not a preset'

exit $((failures > 0))
