#!/usr/bin/env bash
# Screenshots of the program under Xvfb with a window manager (openbox) and a tray host
# (trayer): the today page in two styles and the open tray menu, into docs/.
# Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
source "$top/tests/e2e/rig.sh"
out="$top/docs"
mkdir -p "$out"

openbox >"$RIG_DIR/openbox.log" 2>&1 &
RIG_PIDS+=($!)
sleep 1
trayer --edge bottom --align right --widthtype pixel --width 96 --height 28 --SetDockType true \
  --SetPartialStrut true --tint 0x202a38 --transparent true --alpha 0 >"$RIG_DIR/trayer.log" 2>&1 &
RIG_PIDS+=($!)
sleep 1

shoot() { # style name [extra config]
  local data
  data=$(mktemp -d "$RIG_DIR/data.XXXX")
  printf '[General]\r\nTrayHintOnStart=0\r\nConfExit=0\r\nAutoRun=0\r\nChkUpdate=0\r\nLeft=120\r\nTop=60\r\nWidth=820\r\nHeight=560\r\n[Appearance]\r\nStyle=%s\r\n[TrayClock]\r\nExtTrayClk=-1\r\nWidth=170\r\n[Weather]\r\nisClosed=-1\r\n%s' \
    "$1" "${3:-}" >"$data/Config.ini"
  mkdir -p "$data/Data"
  # A memo for today so the memo panel shows something.
  printf '[Memo]\r\n%s=%s\r\n' "$(date +%Y-%m-%d)" \
    "$(printf '下午三点 项目例会\r\n给妈妈打电话\r\n' | iconv -f utf-8 -t gbk | xxd -p -u | tr -d '\n')" >"$data/Data/Memo.dat"
  "$build/Horalune/Horalune" --data-dir "$data" >"$RIG_DIR/prog-$2.log" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^Horalune$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 2.5
  import -window root "$out/screenshot-$2.png"
  if [ "${4:-}" = tray ]; then
    # Right-click the tray icon (the first slot of the tray host at the bottom right).
    xdotool mousemove 1267 786 click 3
    sleep 1.5
    import -window root "$out/screenshot-tray-menu.png"
    xdotool key Escape
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

shoot 4 style4
shoot 5 style5 "" tray
cp "$out/screenshot-style4.png" "$out/screenshot.png"
echo "screenshots in $out"
