#!/usr/bin/env python3
"""Start-up time and idle cost of Horalune against a bare Qt window and Orage (a light
GTK desktop calendar, installed by scripts/bench), in one run.

Time: from exec to the MapNotify of the program's top-level window (X events, not
polling). Memory: resident size after IDLE seconds. CPU: share of one core used over
CPU_WINDOW seconds of idling. Run under an X display (scripts/bench starts the rig)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
RUNS = int(os.environ.get("RUNS", "10"))
IDLE = float(os.environ.get("IDLE", "10"))
CPU_WINDOW = float(os.environ.get("CPU_WINDOW", "60"))
TICK = os.sysconf("SC_CLK_TCK")


def window_name(d, win):
    try:
        name = win.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        if name:
            return name.value.decode()
        return win.get_wm_name() or ""
    except Exception:
        return ""


def time_to_map(cmd, title, env):
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = None
    while elapsed is None:
        ev = d.next_event()
        if ev.type == X.MapNotify and window_name(d, ev.window) == title:
            elapsed = time.perf_counter() - t0
    d.close()
    return proc, elapsed


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def private_kb(pid):
    """Memory no other process shares (font files and libraries mapped read-only are left out)."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    data = tempfile.mkdtemp(prefix="horalune-bench-")
    with open(os.path.join(data, "Config.ini"), "wb") as f:
        f.write(b"[General]\r\nTrayHintOnStart=0\r\nConfExit=0\r\nAutoRun=0\r\nChkUpdate=0\r\n")
    env = dict(os.environ)
    # Orage keeps its settings under HOME: a scratch one, the same for every run.
    env["HOME"] = tempfile.mkdtemp(prefix="horalune-bench-home-")
    subjects = {
        "Horalune": ([os.path.join(BUILD, "Horalune", "Horalune"), "--data-dir", data], "Horalune"),
        "bare Qt window": ([os.path.join(BUILD, "bench", "bare_window")], "BareWindow"),
        "bare + CJK line": ([os.path.join(BUILD, "bench", "bare_window"), "cjk"], "BareWindow"),
    }
    if shutil.which("orage"):
        subjects["Orage"] = (["orage"], "Orage")
    times = {k: [] for k in subjects}
    for _ in range(RUNS):
        for name, (cmd, title) in subjects.items():
            proc, t = time_to_map(cmd, title, env)
            times[name].append(t)
            proc.kill()
            proc.wait()

    procs = {name: time_to_map(cmd, title, env)[0] for name, (cmd, title) in subjects.items()}
    time.sleep(IDLE)
    rss = {name: rss_kb(p.pid) for name, p in procs.items()}
    private = {name: private_kb(p.pid) for name, p in procs.items()}
    start = {name: cpu_ticks(p.pid) for name, p in procs.items()}
    time.sleep(CPU_WINDOW)
    cpu = {name: 100.0 * (cpu_ticks(p.pid) - start[name]) / TICK / CPU_WINDOW for name, p in procs.items()}
    for p in procs.values():
        p.kill()
        p.wait()

    print(f"{'subject':<16}{'start-up median ms':>20}{'min ms':>10}{'RSS after idle MB':>20}{'private MB':>12}{'idle CPU %':>12}")
    for name in subjects:
        print(f"{name:<16}{statistics.median(times[name]) * 1000:>20.1f}{min(times[name]) * 1000:>10.1f}"
              f"{rss[name] / 1024:>20.1f}{private[name] / 1024:>12.1f}{cpu[name]:>12.2f}")
    h, b, c = "Horalune", "bare Qt window", "bare + CJK line"
    print(f"start-up ratio {statistics.median(times[h]) / statistics.median(times[b]):.2f}x (target <= 1.5x); "
          f"idle memory +{(rss[h] - rss[b]) / 1024:.1f} MB (target <= +20 MB); "
          f"idle CPU {cpu[h]:.2f}% (target < 0.5%)")
    if "Orage" in subjects:
        o = "Orage"
        print(f"against Orage: start-up {statistics.median(times[h]) / statistics.median(times[o]):.2f}x (target <= 1.0x); "
              f"RSS {rss[h] / 1024:.1f} vs {rss[o] / 1024:.1f} MB (target <= +15 MB); "
              f"private {private[h] / 1024:.1f} MB (target <= 8 MB); idle CPU {cpu[h]:.2f}% (target <= 0.1%)")
    print(f"against the bare window with one CJK line: start-up {statistics.median(times[h]) / statistics.median(times[c]):.2f}x, "
          f"memory +{(rss[h] - rss[c]) / 1024:.1f} MB")


if __name__ == "__main__":
    main()
