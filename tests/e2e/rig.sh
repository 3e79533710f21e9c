#!/usr/bin/env bash
# The test rig: an X display, a session bus and a system bus with a mocked logind.
# Source it; it exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS and
# registers a clean-up on exit. Set RIG_DIR to keep its files somewhere known.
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
Xvfb "$RIG_DISPLAY" -screen 0 1280x800x24 -nolisten tcp -noreset >"$RIG_DIR/xvfb.log" 2>&1 &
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
