#!/usr/bin/env bash
# The test rig: an X display, a session bus and a system bus with a mocked logind.
# Source it; it exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS and
# registers a clean-up on exit. Set RIG_DIR to keep its files somewhere known and
# RIG_SCREEN (WxHxDEPTH) for another screen size.
RIG_DIR=${RIG_DIR:-$(mktemp -d /tmp/horalune-rig.XXXXXX)}
mkdir -p "$RIG_DIR"
RIG_PIDS=()

rig_stop() {
  for pid in "${RIG_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap rig_stop EXIT

# X display
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { RIG_DISPLAY=":$n"; break; }
done
Xvfb "$RIG_DISPLAY" -screen 0 "${RIG_SCREEN:-1280x800x24}" -nolisten tcp -noreset >"$RIG_DIR/xvfb.log" 2>&1 &
RIG_PIDS+=($!)
export DISPLAY="$RIG_DISPLAY"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Session bus and a second bus that stands in for the system bus.
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
  read -r addr; read -r pid; echo "export DBUS_SESSION_BUS_ADDRESS='$addr'; RIG_PIDS+=($pid)"; })"
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
  read -r addr; read -r pid; echo "export DBUS_SYSTEM_BUS_ADDRESS='$addr'; RIG_PIDS+=($pid)"; })"

# python3-dbusmock lives in Debian's python, not in any other python on PATH.
/usr/bin/python3 -m dbusmock --system --template logind >"$RIG_DIR/logind.log" 2>&1 &
RIG_PIDS+=($!)
for _ in $(seq 100); do
  gdbus introspect --system -d org.freedesktop.login1 -o /org/freedesktop/login1 >/dev/null 2>&1 && break
  sleep 0.1
done

# Keep autostart entries and the private settings file away from the user's own.
export XDG_CONFIG_HOME="$RIG_DIR/config"
export XDG_RUNTIME_DIR="$RIG_DIR/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export HORALUNE_RIG=1

# ---- Peers of the system actions ------------------------------------------------------
# timedated, NetworkManager and systemd mocks on the stand-in system bus.
for tpl in timedated networkmanager systemd; do
  /usr/bin/python3 -m dbusmock --system --template "$tpl" >"$RIG_DIR/$tpl.log" 2>&1 &
  RIG_PIDS+=($!)
done
for name in org.freedesktop.timedate1 org.freedesktop.NetworkManager org.freedesktop.systemd1; do
  for _ in $(seq 100); do
    gdbus call --system -d org.freedesktop.DBus -o /org/freedesktop/DBus \
      -m org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true && break
    sleep 0.1
  done
done

rig_free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# A PulseAudio server with one null sink, reached through its own socket.
if command -v pulseaudio >/dev/null; then
  mkdir -p "$RIG_DIR/pulse"
  HOME="$RIG_DIR/pulse" XDG_RUNTIME_DIR="$RIG_DIR/pulse" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --use-pid-file=no --disable-shm=yes --load="module-null-sink sink_name=rig" \
    --load="module-native-protocol-unix socket=$RIG_DIR/pulse/native auth-anonymous=1" \
    >"$RIG_DIR/pulse.log" 2>&1 &
  RIG_PIDS+=($!)
  export PULSE_SERVER="unix:$RIG_DIR/pulse/native"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi

# An SMTP server that keeps what it receives in a maildir.
if /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null; then
  RIG_SMTP_PORT=$(rig_free_port)
  mkdir -p "$RIG_DIR/maildir/tmp" "$RIG_DIR/maildir/new" "$RIG_DIR/maildir/cur"
  /usr/bin/python3 -m aiosmtpd -n -l "127.0.0.1:$RIG_SMTP_PORT" -c aiosmtpd.handlers.Mailbox "$RIG_DIR/maildir" \
    >"$RIG_DIR/smtp.log" 2>&1 &
  RIG_PIDS+=($!)
  export RIG_SMTP_PORT RIG_MAILDIR="$RIG_DIR/maildir"
  for _ in $(seq 100); do (echo >"/dev/tcp/127.0.0.1/$RIG_SMTP_PORT") 2>/dev/null && break; sleep 0.1; done
fi

# chronyd answering NTP on loopback, on a free port, leaving the real clock alone.
if command -v chronyd >/dev/null; then
  RIG_NTP_PORT=$(rig_free_port)
  cat >"$RIG_DIR/chrony.conf" <<CONF
local stratum 1
allow 127.0.0.1
port $RIG_NTP_PORT
bindaddress 127.0.0.1
cmdport 0
pidfile $RIG_DIR/chronyd.pid
driftfile $RIG_DIR/chrony.drift
CONF
  chronyd -f "$RIG_DIR/chrony.conf" -d -x -u "$(id -un)" >"$RIG_DIR/chronyd.log" 2>&1 &
  RIG_PIDS+=($!)
  export RIG_NTP_PORT
fi

# The weather services' fixture answers on loopback (tests/e2e/weather_server.py); point
# Weather/Url0, Url1 and GeoUrl at $RIG_WEATHER_URL.
RIG_WEATHER_PORT=$(rig_free_port)
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/weather_server.py" "$RIG_WEATHER_PORT" >"$RIG_DIR/weather.log" 2>&1 &
RIG_PIDS+=($!)
export RIG_WEATHER_URL="http://127.0.0.1:$RIG_WEATHER_PORT"
for _ in $(seq 100); do (echo >"/dev/tcp/127.0.0.1/$RIG_WEATHER_PORT") 2>/dev/null && break; sleep 0.1; done
