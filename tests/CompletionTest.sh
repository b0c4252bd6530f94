#!/usr/bin/env bash
# What bash offers after each line, with the completion the build made from
# the tool's table and Debian's bash-completion, in a folder of a few files.
#   CompletionTest.sh COMPLETION
set -uo pipefail
completion=$(realpath "$1")
library=/usr/share/bash-completion/bash_completion
[[ -r "$library" ]] || { echo "no $library: scripts/deps.sh --tests installs bash-completion" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch wide.icc print.ICM photo.jpg notes.txt
mkdir profiles

# The words offered for LINE, the cursor at its end, sorted, on one line. The
# line is cut into words as readline cuts it: at blanks, "=" a word of its own.
offered() {
  bash --norc --noprofile -c '
    source "$1"
    source "$2"
    cut=${3//=/ = }
    read -ra COMP_WORDS <<<"$cut"
    [[ $cut == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$3
    COMP_POINT=${#3}
    _kelvaro_cli kelvaro-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$library" "$completion" "$1" 2>/dev/null | words
}
words() { tr ' ' '\n' | grep -v '^$' | LC_ALL=C sort -u | paste -sd ' '; }

kinds="chromaticity histogram lightness overlay parade vectorscope waveform ycbcr"
targets="adobe-rgb display-p3 rec2020 srgb"
spaces="hsv lab lch oklab oklch rgb"
cases=(
  # line                                  offered
  "kelvaro-cli scope photo.jpg --kind "   "$kinds"
  "kelvaro-cli mask photo.jpg --kind "    "$kinds"
  "kelvaro-cli scope --kind w"            "waveform"
  "kelvaro-cli scope --kind=v"            "vectorscope"
  "kelvaro-cli gamut --target "           "$targets print.ICM profiles wide.icc"
  "kelvaro-cli gamut --target=d"          "display-p3"
  "kelvaro-cli mask --outside s"          "srgb"
  "kelvaro-cli render --gamut w"          "wide.icc"
  "kelvaro-cli grid --space "             "$spaces"
  "kelvaro-cli render --space ok"         "oklab oklch"
  "kelvaro-cli scope --space=l"           "lab lch"
  "kelvaro-cli palette --format "         "css csv gpl json"
  "kelvaro-cli render --background "      "none"
  "kelvaro-cli render -o "                "notes.txt photo.jpg print.ICM profiles wide.icc"
  "kelvaro-cli grid --resolution "        ""
  "kelvaro-cli scope --"                  "--csv --double --help --kind --output --region --size --space"
  "kelvaro-cli gamut --target srgb --r"   "--region"
  "kelvaro-cli sc"                        "scope"
)
failed=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  line=${cases[i]} want=$(words <<<"${cases[i + 1]}")
  got=$(offered "$line")
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: '$line' offers '$got', not '$want'"
    failed=1
  fi
done
exit $failed
