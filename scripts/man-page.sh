#!/bin/sh
# Turns a program's --help text (stdin) into its man page, gzipped as Debian
# wants it:  man-page.sh NAME VERSION DATE OUT.1.gz [SUMMARY] < help.txt
# The first line ("name: what it does.") names it, unless SUMMARY says what
# it does; the rest is the page.
set -eu
name=$1 version=$2 date=$3 out=$4
{
  IFS= read -r first
  [ -n "${5:-}" ] && first="$name: $5"
  summary=$(printf '%s\n' "$first" | sed -e 's/^[^:]*: *//' -e 's/\.$//' -e 's/\\/\\e/g' -e 's/-/\\-/g')
  printf '.TH %s 1 "%s" "Kelvaro %s" "User Commands"\n' "$(printf '%s' "$name" | tr a-z A-Z)" "$date" "$version"
  printf '.SH NAME\n%s \\- %s\n.SH DESCRIPTION\n.nf\n' "$(printf '%s' "$name" | sed 's/-/\\-/g')" "$summary"
  # roff's escapes and requests stay text.
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\([.']\)/\\\\\&\1/"
  printf '.fi\n'
} | gzip -9n > "$out"
