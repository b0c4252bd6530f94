#!/bin/sh
# Turns a program's --help text (stdin) into its man page, gzipped as Debian
# wants it:  man-page.sh NAME VERSION DATE OUT.1.gz < help.txt
# The first line ("name: what it does.") names it. The lines that call the
# program (two spaces, NAME, and the lines under them indented deeper than
# the text) make the synopsis; the rest is the description, where a line of
# capitals alone starts a section of its own (FILES, SEE ALSO).
set -eu
name=$1 version=$2 date=$3 out=$4
awk -v name="$name" -v version="$version" -v date="$date" '
  # roff escapes and requests stay text.
  function text(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.\047]/)
      s = "\\&" s
    return s
  }
  NR == 1 {
    summary = $0
    sub(/^[^:]*: */, "", summary)
    sub(/\.$/, "", summary)
    next
  }
  {
    lines[++n] = $0
    if (index($0, "  " name " ") == 1 || $0 == "  " name) {
      call = substr($0, 3)
      # The program and its command in bold, the rest as written.
      split(call, word, " ")
      head = word[2] ~ /^[a-z][a-z0-9-]*$/ ? name " " word[2] : name
      calls[++c] = "\\fB" text(head) "\\fR" text(substr(call, length(head) + 1))
      calling = 1
    } else if (calling && $0 ~ /^       /) {
      calls[++c] = text(substr($0, 3))
    } else {
      calling = 0
    }
  }
  END {
    if (!c) {
      print "man-page.sh: no line of the text calls " name > "/dev/stderr"
      exit 1
    }
    printf ".TH %s 1 \"%s\" \"Kelvaro %s\" \"User Commands\"\n", toupper(name), date, version
    printf ".SH NAME\n%s \\- %s\n", text(name), text(summary)
    printf ".SH SYNOPSIS\n.nf\n"
    for (i = 1; i <= c; ++i)
      print calls[i]
    printf ".fi\n.SH DESCRIPTION\n.nf\n"
    first = 1
    while (first <= n && lines[first] == "")
      ++first
    for (i = first; i <= n; ++i) {
      if (lines[i] ~ /^[A-Z][A-Z ]*[A-Z]$/)
        printf ".fi\n.SH %s\n.nf\n", lines[i]
      else
        print text(lines[i])
    }
    printf ".fi\n"
  }' > "${out%.gz}"
gzip -9nf "${out%.gz}"
