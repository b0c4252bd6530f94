#!/usr/bin/env bash
# Proves the package on a brand-new Debian 12 (run it only there, as root: it
# removes every package it installed to build, then installs Kelvaro's with
# apt as a user would): package.sh makes it on the fresh machine, apt pulls
# in what it needs, Kelvaro starts as a user on nothing but that, both tools
# run from /usr/bin, man shows the pages, and removing the package leaves the
# user's history.
#
# The display. Kelvaro is started first, right after apt installs it, so that
# it runs on exactly what its Depends brought: an X server installed here
# would bring libGL and Mesa with it and hide a missing one. The server comes
# from a second minimal Debian instead, made once with mmdebstrap into
# /var/tmp/kelvaro-display (mmdebstrap itself brings no graphics, and goes
# again before anything else happens here), and runs chrooted there. Its
# socket reaches this system unmounted: Linux's X clients try the abstract
# socket first, which a chroot shares, and /tmp/.X11-unix/XN here links to
# the file one there. So it works alike on a fresh machine and in a fresh
# chroot, with nothing to mount or undo. Kelvaro's screen is kept in
# build/package-check/screen.png.
set -euo pipefail
[[ "${1:-}" == --on-a-fresh-machine ]] || { echo "usage: package-check.sh --on-a-fresh-machine" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive
installed() { dpkg-query -W -f='${Package}\n' | sort; }
out="$top/build/package-check"
mkdir -p "$out"

display_root=/var/tmp/kelvaro-display
if [[ ! -x "$display_root/usr/bin/Xvfb" ]]; then
  had_mmdebstrap=$(command -v mmdebstrap || true)
  if [[ -z "$had_mmdebstrap" ]]; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
  fi
  rm -rf --one-file-system "$display_root.part"
  mmdebstrap --quiet --variant=apt --include=xvfb,x11-utils,x11-apps,netpbm,libgl1-mesa-dri \
    bookworm "$display_root.part"
  mv "$display_root.part" "$display_root"
  if [[ -z "$had_mmdebstrap" ]]; then
    apt-get purge -y -qq mmdebstrap >/dev/null
    apt-get autoremove --purge -y -qq >/dev/null
  fi
  echo "== made the display's own Debian in $display_root"
fi
# Runs a command of the display's Debian.
in_display_root() { chroot "$display_root" "$@"; }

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
# Installed as a minimal system may install it: without its /usr/share/doc.
echo 'path-exclude=/usr/share/doc/kelvaro/*' > /etc/dpkg/dpkg.cfg.d/kelvaro-check
apt-get install -y -qq "$deb" >/dev/null
rm /etc/dpkg/dpkg.cfg.d/kelvaro-check
echo "== apt install $deb pulled in: $(comm -13 <(echo "$start") <(installed) | wc -l) packages"

# Kelvaro itself, before anything else is installed: started by the launcher
# as a user (who cannot write /usr/bin), with a photo handed over. A crash or
# an exit before the time-out fails; its window still open then passes.
cd /tmp
printf 'P3\n2 1\n255\n255 0 0 0 0 255\n' > tiny.ppm
rm -f "$out/display"
# (chroot execs the server: $! is the server's.)
chroot "$display_root" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
until [[ -s "$out/display" ]]; do
  kill -0 "$xvfb" 2>/dev/null || { cat "$out/xvfb.log" >&2; echo "FAIL: the X server did not start" >&2; exit 1; }
  sleep 0.2
done
display=:$(head -n 1 "$out/display")
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
socket=/tmp/.X11-unix/X${display#:}
if [[ ! -e "$socket" ]]; then
  ln -s "$display_root$socket" "$socket"
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$socket"' EXIT
fi
echo "== X server $display, from $display_root"
grep -q '^kuser:' /etc/passwd || {
  echo 'kuser:x:1000:1000:Kelvaro user:/tmp/user:/bin/sh' >> /etc/passwd
  echo 'kuser:x:1000:' >> /etc/group
}
mkdir -p /tmp/user && chown 1000:1000 /tmp/user
setpriv --reuid=1000 --regid=1000 --clear-groups env HOME=/tmp/user DISPLAY="$display" \
  timeout --kill-after=5 30 /usr/bin/kelvaro-open /tmp/tiny.ppm >"$out/kelvaro.log" 2>&1 &
gui=$!
# Its window, named after the photo, once it is up; then the screen, the last
# one taken before the time-out that shows more than one colour.
windows() { in_display_root xwininfo -root -tree -display "$display" 2>/dev/null || true; }
shown=
while kill -0 "$gui" 2>/dev/null; do
  if grep -q '"Kelvaro - /tmp/tiny.ppm"' <<<"$(windows)"; then
    shown=yes
    echo "== Kelvaro's windows are up:"
    grep '("kelvaro" "Kelvaro")' <<<"$(windows)" | sed 's/^ */  /'
    break
  fi
  sleep 0.5
done
colours=0
while [[ -n "$shown" ]] && kill -0 "$gui" 2>/dev/null; do
  in_display_root sh -c "xwd -root -silent -display $display | xwdtopnm" > "$out/now.ppm" 2>/dev/null || true
  now=$( (in_display_root ppmhist -noheader < "$out/now.ppm" 2>/dev/null || true) | wc -l)
  if ((now > 1)); then
    mv "$out/now.ppm" "$out/screen.ppm"
    colours=$now
  fi
  sleep 1
done
rc=0
wait "$gui" || rc=$?
if [[ "$rc" != 124 ]]; then
  cat "$out/kelvaro.log" >&2
  echo "FAIL: Kelvaro ended with exit code $rc before the time-out${shown:+, after its window showed}" >&2
  exit 1
elif [[ -z "$shown" ]]; then
  cat "$out/kelvaro.log" >&2
  echo "FAIL: no window of Kelvaro's named the photo within the time-out" >&2
  exit 1
elif ((colours == 0)); then
  echo "FAIL: Kelvaro's windows showed nothing: the screen stayed one colour" >&2
  exit 1
fi
in_display_root pnmtopng < "$out/screen.ppm" > "$out/screen.png" 2>/dev/null
rm -f "$out/now.ppm" "$out/screen.ppm"
echo "== Kelvaro ran until the time-out; the screen ($colours colours): $out/screen.png"
kill "$xvfb"
history=/tmp/user/.local/share/Kelvaro/history.log
echo "== history: $(cat "$history")"
grep -q /tmp/tiny.ppm "$history"

command -v kelvaro kelvaro-cli kelvaro-open
[[ ! -e /usr/share/doc/kelvaro/copyright && -s /usr/share/kelvaro/kelvaro-manual.html ]]
echo "== without /usr/share/doc/kelvaro the manual is still where Help > Manual looks: /usr/share/kelvaro/kelvaro-manual.html"
echo "== kelvaro-cli grid from /usr/bin:"
/usr/bin/kelvaro-cli grid tiny.ppm --resolution 10
/usr/bin/kelvaro-open --help | head -n 3
apt-get install -y -qq man-db >/dev/null
for page in kelvaro kelvaro-open kelvaro-cli; do
  echo "== man $page:"
  MANPAGER=cat COLUMNS=80 man "$page" | head -n 8
done
apt-get remove -y -qq kelvaro >/dev/null
[[ ! -e /usr/bin/kelvaro ]]
[[ -s "$history" ]]
echo "== removed; the history stays: $history"
