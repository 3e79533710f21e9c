#!/usr/bin/env python3
"""Start-up time and idle cost of Horalune against a bare Qt window and Orage (a light
GTK desktop calendar, installed by scripts/bench), in one run.

Time: from exec to the MapNotify of the program's top-level window (X events, not
polling). Memory after IDLE seconds: resident, proportional (PSS) and private dirty size.
CPU: share of one core used over CPU_WINDOW seconds of idling. Run under an X display (scripts/bench starts the rig)."""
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


def smaps_kb(pid, *fields):
    """Sum of the given smaps_rollup fields (kB)."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith(fields):
                total += int(line.split()[1])
    return total


def private_kb(pid):
    """Memory no other process shares (font files and libraries mapped read-only are left out)."""
    return smaps_kb(pid, "Private_Clean:", "Private_Dirty:")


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
    pss = {name: smaps_kb(p.pid, "Pss:") for name, p in procs.items()}
    dirty = {name: smaps_kb(p.pid, "Private_Dirty:") for name, p in procs.items()}
    start = {name: cpu_ticks(p.pid) for name, p in procs.items()}
    time.sleep(CPU_WINDOW)
    cpu = {name: 100.0 * (cpu_ticks(p.pid) - start[name]) / TICK / CPU_WINDOW for name, p in procs.items()}
    for p in procs.values():
        p.kill()
        p.wait()

    print(f"{'subject':<16}{'start-up median ms':>20}{'min ms':>10}{'RSS MB':>10}{'PSS MB':>10}"
          f"{'private MB':>12}{'priv. dirty MB':>16}{'idle CPU %':>12}")
    for name in subjects:
        print(f"{name:<16}{statistics.median(times[name]) * 1000:>20.1f}{min(times[name]) * 1000:>10.1f}"
              f"{rss[name] / 1024:>10.1f}{pss[name] / 1024:>10.1f}{private[name] / 1024:>12.1f}"
              f"{dirty[name] / 1024:>16.1f}{cpu[name]:>12.2f}")
    # The floor: a bare Qt window showing one line of Chinese, what any program here pays.
    h, f = "Horalune", "bare + CJK line"
    start_ratio = statistics.median(times[h]) / statistics.median(times[f])
    print(f"against the floor: start-up {start_ratio:.2f}x (target <= 1.3x); "
          f"RSS +{(rss[h] - rss[f]) / 1024:.1f} MB (target <= +20 MB); "
          f"private dirty +{(dirty[h] - dirty[f]) / 1024:.1f} MB (target <= +6 MB); "
          f"idle CPU {cpu[h]:.2f}% (target <= 0.10%)")
    if "Orage" in subjects:
        o = "Orage"
        print(f"against Orage: start-up {statistics.median(times[h]) / statistics.median(times[o]):.2f}x (target < 1.0x); "
              f"PSS {pss[h] / pss[o]:.2f}x (target <= 2.0x)")


if __name__ == "__main__":
    main()
