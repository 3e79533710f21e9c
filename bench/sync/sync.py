#!/usr/bin/env python3
"""Time to sync 1,000 todo items through Radicale on loopback: horalune-cli's first upload, a
sync with nothing to do and the other machine's first download, against Python caldav (the
second client of the tests) putting and reading the same items in the same run.

usage: sync.py BUILD_DIR [N]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from davserver import free_port, in_own_keyring, radicale, wait_port  # noqa: E402

USER, PASSWORD = "bench", "bench pw"


def timed(args, **kw):
    t = time.monotonic()
    r = subprocess.run(args, capture_output=True, **kw)
    if r.returncode:
        sys.exit("%s: %s" % (args, r.stderr.decode()))
    return time.monotonic() - t, r.stdout.decode().strip()


def main():
    build = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    cli = os.path.join(build, "Horalune", "horalune-cli")
    tmp = tempfile.mkdtemp(prefix="horalune-bench-sync.")
    port = free_port()
    server = radicale(tmp, port, USER, PASSWORD)
    try:
        wait_port(port)
        url = "http://127.0.0.1:%d/" % port
        dirs = {}
        for name in "AB":
            d = dirs[name] = os.path.join(tmp, name)
            os.makedirs(os.path.join(d, "Data"))
            with open(os.path.join(d, "Config.ini"), "wb") as f:
                f.write(("[Sync]\r\nUrl=%s\r\nUser=%s\r\n" % (url, USER)).encode())
        timed([cli, "sync", "--data-dir", dirs["A"], "--password-stdin"], input=(PASSWORD + "\n").encode())
        for i in range(n):
            timed([cli, "todo", "add", "事项 %04d 买菜😀" % i, "--notes", "第 %d 项" % i, "--data-dir", dirs["A"]])
        first, line = timed([cli, "sync", "--data-dir", dirs["A"]])
        again, _ = timed([cli, "sync", "--data-dir", dirs["A"]])
        down, down_line = timed([cli, "sync", "--data-dir", dirs["B"]])

        import caldav
        client = caldav.DAVClient(url, username=USER, password=PASSWORD)
        cal = client.principal().make_calendar(name="peer", cal_id="peer")
        t = time.monotonic()
        for i in range(n):
            cal.save_todo("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:%s\r\n"
                          "SUMMARY:事项 %04d 买菜😀\r\nDESCRIPTION:第 %d 项\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
                          % (uuid.uuid4(), i, i))
        peer_up = time.monotonic() - t
        t = time.monotonic()
        got = len(cal.todos(include_completed=True))
        peer_down = time.monotonic() - t
        assert got == n, got

        print("%d todo items, Radicale on loopback (htpasswd login)" % n)
        print("| step | Horalune (horalune-cli sync) | Python caldav (peer) |")
        print("|---|---|---|")
        print("| first upload | %.2f s | %.2f s (one PUT per item) |" % (first, peer_up))
        print("| nothing to do | %.2f s | |" % again)
        print("| first download on the other machine | %.2f s | %.2f s (one REPORT) |" % (down, peer_down))
        print(line)
        print(down_line)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    in_own_keyring(__file__)
    main()
