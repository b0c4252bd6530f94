#!/usr/bin/env bash
# Proves the package on a brand-new Debian 12 (run it only there: it removes
# every package it installed to build, then installs Kelvaro's with apt as a
# user would): package.sh makes it on the fresh machine, apt pulls in what
# it needs, both programs run from /usr/bin, man shows the pages, and
# removing the package leaves the user's history.
set -euo pipefail
[[ "${1:-}" == --on-a-fresh-machine ]] || { echo "usage: package-check.sh --on-a-fresh-machine" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive
installed() { dpkg-query -W -f='${Package}\n' | sort; }
before=$(installed)
deb=$("$top/scripts/package.sh" | tail -n 1)
cp "$deb" /tmp/
deb=/tmp/$(basename "$deb")
echo "== made $deb; the validators passed"
# Back to the machine as it came: what building brought in goes again.
mapfile -t brought < <(comm -13 <(echo "$before") <(installed))
apt-get purge -y -qq "${brought[@]}" >/dev/null
apt-get autoremove --purge -y -qq >/dev/null
echo "== removed the ${#brought[@]} packages the build brought in"
start=$(installed)
apt-get install -y -qq "$deb" >/dev/null
echo "== apt install $deb pulled in: $(comm -13 <(echo "$start") <(installed) | wc -l) packages"
command -v kelvaro kelvaro-cli kelvaro-open
cd /tmp
printf 'P3\n2 1\n255\n255 0 0 0 0 255\n' > tiny.ppm
echo "== kelvaro-cli grid from /usr/bin:"
/usr/bin/kelvaro-cli grid tiny.ppm --resolution 10
/usr/bin/kelvaro-open --help | head -n 3
apt-get install -y -qq man-db xvfb xauth >/dev/null
echo "== man kelvaro-cli:"
MANPAGER=cat COLUMNS=80 man kelvaro-cli | head -n 12
# Kelvaro itself, started by the launcher as a user (who cannot write
# /usr/bin) on a virtual display, with the photo handed over: it enters the
# history in the user's own folder.
grep -q '^kuser:' /etc/passwd || {
  echo 'kuser:x:1000:1000:Kelvaro user:/tmp/user:/bin/sh' >> /etc/passwd
  echo 'kuser:x:1000:' >> /etc/group
}
mkdir -p /tmp/user && chown 1000:1000 /tmp/user
setpriv --reuid=1000 --regid=1000 --clear-groups env HOME=/tmp/user LIBGL_ALWAYS_SOFTWARE=1 \
  timeout --kill-after=5 20 xvfb-run -a /usr/bin/kelvaro-open /tmp/tiny.ppm || [[ $? == 124 ]]
history=/tmp/user/.local/share/Kelvaro/history.log
echo "== history: $(cat "$history")"
grep -q /tmp/tiny.ppm "$history"
apt-get remove -y -qq kelvaro >/dev/null
[[ ! -e /usr/bin/kelvaro ]]
[[ -s "$history" ]]
echo "== removed; the history stays: $history"
