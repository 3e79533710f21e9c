#!/usr/bin/env bash
# Installs the package with apt in a clean Debian 12 system (made once with debootstrap
# and kept in CHROOT), starts the program there on a private X display until its window
# shows, then purges the package and checks that none of its files is left.
# Usage: chroot-check.sh PACKAGE.deb CHROOT
set -euo pipefail
deb=$(realpath "$1")
root=$2
if [ ! -x "$root/usr/bin/apt-get" ]; then
  rm -rf "$root.new"
  debootstrap --variant=minbase bookworm "$root.new" >"$root.log" 2>&1
  mv "$root.new" "$root"
fi

display=
for n in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
mkdir -p "$root/tmp/.X11-unix"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  umount "$root/tmp/.X11-unix" "$root/dev" "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!

cp "$deb" "$root/tmp/horalune.deb"
cp /etc/resolv.conf "$root/etc/resolv.conf"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/horalune.deb >"$root.apt.log" 2>&1 ||
  { tail -20 "$root.apt.log"; exit 1; }
echo "chroot: installed with $(grep -c '^Setting up' "$root.apt.log") packages"

home=/tmp/user
rm -rf "$root$home"
mkdir -p "$root$home"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=$home DISPLAY="$display" XDG_RUNTIME_DIR=$home/run \
  sh -c "mkdir -m 700 -p $home/run && exec horalune" >"$root.run.log" 2>&1 &
prog=$!
shown=
for _ in $(seq 150); do
  if DISPLAY="$display" xdotool search --onlyvisible --name '^Horalune$' >/dev/null 2>&1; then shown=1; break; fi
  sleep 0.2
done
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
[ -n "$shown" ] || { echo "chroot: no window"; cat "$root.run.log"; exit 1; }
[ -f "$root$home/.local/share/horalune/Logs/Log.txt" ] || { echo "chroot: no data under the user's home"; exit 1; }
grep -qx 'Exec="/usr/bin/horalune" Boot' "$root$home/.config/autostart/Horalune.desktop" ||
  { echo "chroot: the autostart entry does not start /usr/bin/horalune"; exit 1; }
echo "chroot: the program showed its window, data in ~/.local/share/horalune, autostart starts /usr/bin/horalune"

files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$')
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove horalune >>"$root.apt.log" 2>&1
left=$(for f in $files; do [ -e "$root$f" ] && echo "$f"; done || true)
[ -z "$left" ] || { echo "chroot: left after purge:"; echo "$left"; exit 1; }
echo "chroot: purged, none of its files left"
