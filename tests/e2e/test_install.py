#!/usr/bin/env python3
"""The installed copy: `cmake --install` into a temporary prefix, then the program started
from there with an empty home. It shows its window, keeps its data under
$XDG_DATA_HOME/horalune, reads its sounds and user guide from the prefix and never
writes into the prefix; the history fetcher in lib/horalune reads the prefix's data set
and answers into the data folder it is given."""
import gzip
import os
import pathlib
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ["HORALUNE_BUILD_DIR"]
APP_ID = "io.github.horalune.Horalune"


def wait_for(pred, timeout=15.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = pred()
        if value:
            return value
        time.sleep(step)
    return pred()


def listing(root):
    """Every entry under root with what a write would change."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            seen[os.path.relpath(path, root)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return seen


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def keys(window, *sequences):
    """Keys to the program's window; with no window manager on the rig it gets the focus from us."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    for seq in sequences:
        subprocess.run(["xdotool", "key", "--delay", "100", *seq.split()], check=True)
        time.sleep(0.3)  # lets the menu open before the next key; the checks below wait on results


def sink_inputs_of(pid):
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True).stdout
    return f'application.process.id = "{pid}"' in out


class InstalledCopy(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="horalune-install-")
        # A blank in the prefix: every path the program builds must survive it.
        cls.prefix = os.path.join(cls.tmp, "the prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        cls.share = os.path.join(cls.prefix, "share", "horalune")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_layout_of_a_desktop_program(self):
        p = self.prefix
        for exe in ["bin/horalune", "bin/horalune-cli"]:
            self.assertTrue(os.access(os.path.join(p, exe), os.X_OK), exe)
        for lib in ["libOstrel.so", "libSonquil.so", "libParvenna.so"]:
            self.assertTrue(os.path.isfile(os.path.join(p, "lib/horalune", lib)), lib)
        self.assertFalse(os.path.exists(os.path.join(p, "bin", "Horalune")))
        # The sounds the program names itself, and the guide with every picture it shows.
        self.assertTrue(os.path.isfile(os.path.join(self.share, "Sounds", "闹铃.mp3")))
        self.assertTrue(os.path.isdir(os.path.join(self.share, "Sounds", "Knock")))
        guide = read(os.path.join(self.share, "Help.html"))
        for picture in re.findall(r'<img src="([^"]+)"', guide):
            self.assertTrue(os.path.isfile(os.path.join(self.share, picture)), picture)

        desktop = os.path.join(p, "share/applications", APP_ID + ".desktop")
        metainfo = os.path.join(p, "share/metainfo", APP_ID + ".metainfo.xml")
        for cmd in (["desktop-file-validate", desktop], ["appstreamcli", "validate", "--no-net", metainfo]):
            r = subprocess.run(cmd, capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        entry = read(desktop)
        for line in ["Exec=horalune", "Icon=" + APP_ID, "StartupWMClass=Horalune",
                     "Categories=Office;Calendar;Utility;", "Name[zh_CN]=", "Comment[zh_CN]="]:
            self.assertIn(line, entry)

        icons = os.path.join(p, "share/icons/hicolor")
        self.assertTrue(os.path.isfile(os.path.join(icons, "scalable/apps", APP_ID + ".svg")))
        for size in [16, 22, 24, 32, 48, 64, 128, 256]:
            png = read(os.path.join(icons, f"{size}x{size}/apps", APP_ID + ".png"), "rb")
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", png[16:24]), (size, size))

        for page, title in [("horalune.1.gz", ".TH HORALUNE "), ("horalune-cli.1.gz", ".TH HORALUNE-CLI ")]:
            with gzip.open(os.path.join(p, "share/man/man1", page), "rt", encoding="utf-8") as f:
                text = f.read()
            self.assertIn(title, text)
        self.assertIn("tasks list", text)  # the usage text made it into the page

    def test_history_fetcher_reads_the_prefix_and_answers_into_the_data_folder(self):
        # As the today-in-history page starts it: "His MMDD WINDOW --data-dir DIR".
        data = os.path.join(self.tmp, "history data")
        os.makedirs(data)
        env = {k: v for k, v in os.environ.items() if not k.startswith("HORALUNE_") and "proxy" not in k.lower()}
        env.update(HOME=os.path.join(self.tmp, "history home"), XDG_RUNTIME_DIR=data)
        before = listing(self.prefix)
        r = subprocess.run([os.path.join(self.prefix, "lib", "horalune", "Weather"), "His", "0101", "0",
                            "--data-dir", data], env=env, capture_output=True, timeout=60)
        log = os.path.join(data, "Logs", "Log.txt")
        self.assertEqual(r.returncode, 0, read(log, "rb").decode("gbk") if os.path.exists(log) else r.stderr)
        temp = read(os.path.join(data, "Temp.dat"), "rb").decode("gbk")
        answer = re.search(r"^Yorwick=([0-9A-F]+)\r?$", temp, re.M)
        self.assertTrue(answer, temp)
        self.assertIn("1912年  中华民国成立", bytes.fromhex(answer.group(1)).decode("gbk"))
        self.assertEqual(listing(self.prefix), before, "the fetcher wrote into its prefix")

    def test_runs_from_the_prefix_with_data_in_xdg(self):
        home = os.path.join(self.tmp, "home")
        env = {k: v for k, v in os.environ.items() if not k.startswith("HORALUNE_")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"))
        # The desktop's opener stands in for a browser and notes what it was asked to open.
        opener = os.path.join(self.tmp, "opener")
        os.makedirs(opener)
        opened = os.path.join(self.tmp, "opened.txt")
        with open(os.path.join(opener, "xdg-open"), "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{opened}"\n')
        os.chmod(os.path.join(opener, "xdg-open"), 0o755)
        env["PATH"] = opener + os.pathsep + env["PATH"]
        os.makedirs(home)
        data = os.path.join(home, "data", "horalune")
        before = listing(self.prefix)

        err = open(os.path.join(self.tmp, "stderr.txt"), "wb")
        p = subprocess.Popen([os.path.join(self.prefix, "bin", "horalune")], env=env,
                             stdout=subprocess.DEVNULL, stderr=err)
        err.close()
        try:
            # The desktop widgets are the program's windows too: the main window by its title.
            shown = wait_for(lambda: [w for w in subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(p.pid), "--name", "^Horalune$"],
                capture_output=True, text=True).stdout.split()
                if subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                                  text=True).stdout.strip() == "Horalune"])
            self.assertTrue(shown, f"no window (exit {p.poll()}): " + read(os.path.join(self.tmp, "stderr.txt")))
            log = os.path.join(data, "Logs", "Log.txt")
            self.assertTrue(wait_for(lambda: os.path.exists(log) and ">>>主窗口创建完毕".encode("gbk") in read(log, "rb")))
            # The deferred start-up step saves the settings and writes the autostart entry,
            # which starts the installed program.
            config = os.path.join(data, "Config.ini")
            self.assertTrue(wait_for(lambda: os.path.exists(config) and b"1.41" in read(config, "rb")))
            autostart = os.path.join(home, "config", "autostart", "Horalune.desktop")
            self.assertTrue(wait_for(lambda: os.path.exists(autostart)))
            self.assertIn(f'Exec="{self.prefix}/bin/horalune" Boot\n', read(autostart))
            # … and says so once, in the balloon (and the log).
            told = "已设置为开机时自动启动，可在 选项 → 常规 中关闭".encode("gb18030")
            self.assertTrue(wait_for(lambda: told in read(log, "rb")))

            # 帮助 > 使用帮助 opens the guide in the prefix.
            keys(shown[0], "alt+h", "Return")
            guide = pathlib.Path(self.share, "Help.html").as_uri()
            self.assertTrue(wait_for(lambda: os.path.exists(opened) and guide in read(opened)),
                            read(opened) if os.path.exists(opened) else "nothing opened")
            # 动作 > 报时 (the third entry from the end) speaks the hour from the prefix's voices.
            if "PULSE_SERVER" in env:
                keys(shown[0], "alt+a", "Up Up Up", "Return")
                self.assertTrue(wait_for(lambda: sink_inputs_of(p.pid), step=0.02), "the chime played nothing")

            sock = os.path.join(env["XDG_RUNTIME_DIR"], "horalune", f"horalune-{p.pid}.sock")
            subprocess.run([os.path.join(self.prefix, "bin", "horalune-cli"), "quit", "--socket", sock],
                           env=env, check=True, timeout=10)
            self.assertEqual(p.wait(timeout=10), 0)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.assertEqual(listing(self.prefix), before, "the program wrote into its prefix")
        self.assertTrue(os.path.isfile(os.path.join(data, "Config.ini")))

    def test_session_bus_starts_it_by_name(self):
        # A bus of its own that knows only this prefix's services: a call to the name starts
        # the installed program (Exec with the blank in the prefix), which then answers it.
        home = os.path.join(self.tmp, "bus home")
        os.makedirs(home)
        env = {k: v for k, v in os.environ.items() if not k.startswith("HORALUNE_")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"))
        services = os.path.join(self.prefix, "share", "dbus-1", "services")
        self.assertEqual(read(os.path.join(services, APP_ID + ".service")),
                         f'[D-BUS Service]\nName={APP_ID}\nExec="{self.prefix}/bin/horalune"\n')
        config = os.path.join(self.tmp, "bus.conf")
        with open(config, "w") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir={self.tmp}</listen><servicedir>{services}</servicedir>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>""")
        daemon = subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = daemon.stdout.readline().strip()
        daemon.stdout.close()
        pid = None

        def bus(*call):
            return subprocess.run(["gdbus", "call", "--session", *call], env=env, capture_output=True, text=True,
                                  timeout=60)
        try:
            r = bus("-d", APP_ID, "-o", "/io/github/horalune/Horalune", "-m", "io.github.horalune.Horalune1.RunAction",
                    "Today")
            self.assertEqual(r.returncode, 0, r.stderr)
            owner = bus("-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID", APP_ID)
            pid = int(re.search(r"uint32 (\d+)", owner.stdout).group(1))
            self.assertEqual(os.readlink(f"/proc/{pid}/exe"), os.path.join(self.prefix, "bin", "horalune"))
            self.assertTrue(wait_for(lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Horalune$"],
                capture_output=True).stdout), "the started program shows no window")
            r = bus("-d", APP_ID, "-o", "/io/github/horalune/Horalune", "-m", "io.github.horalune.Horalune1.Quit")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(wait_for(lambda: not os.path.exists(f"/proc/{pid}")), "Quit left it running")
        finally:
            if pid and os.path.exists(f"/proc/{pid}"):
                os.kill(pid, 9)
            daemon.terminate()
            daemon.wait()


if __name__ == "__main__":
    unittest.main(verbosity=2)
