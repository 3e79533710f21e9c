#!/usr/bin/env python3
"""End-to-end checks of the running program on the rig's X display."""
import datetime
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

APP_DIR = os.environ["HORALUNE_APP_DIR"]
PROGRAM = os.path.join(APP_DIR, "Horalune")
CLI = os.path.join(APP_DIR, "horalune-cli")


def wait_for(pred, timeout=10.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = pred()
        if value:
            return value
        time.sleep(step)
    return pred()


def windows(name, pid=None):
    cmd = ["xdotool", "search", "--all", "--onlyvisible"]
    if pid is not None:
        cmd += ["--pid", str(pid)]
    cmd += ["--name", name]
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    return out.split()


def read_log(data_dir):
    path = os.path.join(data_dir, "Logs", "Log.txt")
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("gbk")


def read_bytes(data_dir, name):
    with open(os.path.join(data_dir, name), "rb") as f:
        return f.read()


def write_config(data_dir, text):
    with open(os.path.join(data_dir, "Config.ini"), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("gbk"))


# Quiet defaults: no balloon, no autostart entry, no exit question.
QUIET = "[General]\nTrayHintOnStart=0\nConfExit=0\n"


class RigCase(unittest.TestCase):
    """A data folder and a private settings file of its own; started copies are ended."""

    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="horalune-e2e-")
        self.procs = []
        os.environ["HORALUNE_REGISTRY"] = os.path.join(self.data, "registry.ini")

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(self.data, ignore_errors=True)

    def start(self, *args, data=None):
        err = open(os.path.join(data or self.data, "stderr.txt"), "ab")
        p = subprocess.Popen([PROGRAM, "--data-dir", data or self.data, *args],
                             stdout=subprocess.DEVNULL, stderr=err)
        err.close()
        self.procs.append(p)
        return p

    def wait_window(self, p, name="^Horalune$", data=None):
        found = wait_for(lambda: windows(name, p.pid), timeout=15)
        if not found:
            d = data or self.data
            self.fail(f"no window {name} of pid {p.pid} (exit {p.poll()}): "
                      + read_bytes(d, "stderr.txt").decode(errors="replace")
                      + subprocess.run(["xdotool", "search", "--pid", str(p.pid), ""], capture_output=True,
                                       text=True).stdout)
        return found

    def socket_of(self, p):
        return os.path.join(os.environ["XDG_RUNTIME_DIR"], "horalune", f"horalune-{p.pid}.sock")


class ProgramTest(RigCase):

    def test_start_shows_window_and_logs_in_gbk(self):
        write_config(self.data, QUIET)
        p = self.start()
        self.wait_window(p)
        log = wait_for(lambda: ">>>主窗口创建完毕" in read_log(self.data) and read_log(self.data))
        for line in [">>>程序初始化", ">>>开始创建主窗口", "恢复主窗口状态", "加载配置",
                     "配置加载完毕", ">>>主窗口创建完毕"]:
            self.assertIn(line, log)
        self.assertLess(log.index(">>>程序初始化"), log.index(">>>主窗口创建完毕"))
        # The deferred step writes the version keys and saves.
        wait_for(lambda: "1.41 正式版".encode("gbk") in read_bytes(self.data, "Config.ini"))
        self.assertIn("1.41 正式版".encode("gbk"), read_bytes(self.data, "Config.ini"))

    def test_user_guide_beside_the_program(self):
        guide = os.path.join(os.path.dirname(PROGRAM), "Help.html")
        with open(guide, encoding="utf-8") as f:
            text = f.read()
        self.assertIn('lang="zh-CN"', text)
        pictures = re.findall(r'<img src="([^"]+)"', text)
        self.assertGreaterEqual(len(pictures), 3)
        for p in pictures:
            self.assertTrue(os.path.isfile(os.path.join(os.path.dirname(PROGRAM), p)), p)

    def test_help_and_version_answer_without_starting(self):
        env = dict(os.environ, HORALUNE_HOME=self.data)
        env.pop("DISPLAY", None)  # no display is needed to answer
        for arg, text in (("--help", "用法: Horalune"), ("--version", "Horalune (Velmora) 1.41")):
            r = subprocess.run([PROGRAM, arg], capture_output=True, env=env, timeout=10)
            self.assertEqual(r.returncode, 0, arg)
            self.assertIn(text, r.stdout.decode())
        self.assertEqual(os.listdir(self.data), [])  # no config, no log, no data folder

    def test_single_instance_option(self):
        write_config(self.data, QUIET + "1Run=-1\n")
        first = self.start()
        self.wait_window(first)
        second = self.start()
        self.assertEqual(second.wait(timeout=10), 0)
        self.assertIsNone(first.poll(), "the first copy was disturbed")

        other = tempfile.mkdtemp(prefix="horalune-e2e-")
        try:
            write_config(other, QUIET + "1Run=0\n")
            write_config(self.data, QUIET + "1Run=0\n")
            a = self.start(data=other)
            b = self.start(data=other)
            self.wait_window(a, data=other)
            self.wait_window(b, data=other)
        finally:
            shutil.rmtree(other, ignore_errors=True)

    def test_quit_request_from_same_user_only(self):
        write_config(self.data, QUIET)
        p = self.start()
        self.wait_window(p)
        sock = self.socket_of(p)
        self.assertTrue(wait_for(lambda: os.path.exists(sock)))
        # Another user cannot end it.
        other = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                CLI, "quit", "--socket", sock], capture_output=True)
        self.assertNotEqual(other.returncode, 0)
        time.sleep(1)
        self.assertIsNone(p.poll(), "a quit request from another user was obeyed")
        # The same user can.
        subprocess.run([CLI, "quit", "--socket", sock], check=True, timeout=10)
        self.assertEqual(p.wait(timeout=10), 0)
        self.assertFalse(os.path.exists(sock), "the quit socket outlived the program")
        log = read_log(self.data)
        self.assertIn("销毁主窗口完成", log)
        # Window state was saved on the way out.
        self.assertIn(b"MainFrameStat=", read_bytes(self.data, "Config.ini"))

    def test_start_password_cancel_ends_program(self):
        write_config(self.data, QUIET)
        # Set the password through the program's own code path.
        subprocess.run([CLI, "set-password", "--switch", "PStart=-1"], check=True,
                       input=b"geheim\n", timeout=30)
        p = self.start()
        dlg = wait_for(lambda: windows("^Velmora启动密码$", p.pid), timeout=15)
        self.assertTrue(dlg, "the start password dialog never showed")
        self.assertNotIn(">>>开始创建主窗口", read_log(self.data))
        # No window manager here: give the window the keyboard focus ourselves.
        subprocess.run(["xdotool", "windowfocus", "--sync", dlg[0]], check=True)
        subprocess.run(["xdotool", "type", "wrong"], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        box = wait_for(lambda: windows("^错误$", p.pid))
        self.assertTrue(box, "no error box for a wrong password")
        subprocess.run(["xdotool", "windowfocus", "--sync", box[0]], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        self.assertTrue(wait_for(lambda: not windows("^错误$", p.pid)))
        self.assertTrue(windows("^Velmora启动密码$", p.pid), "the dialog closed on a wrong password")
        self.assertIsNone(p.poll())
        subprocess.run(["xdotool", "windowfocus", "--sync", dlg[0]], check=True)
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        self.assertEqual(p.wait(timeout=10), 0)
        self.assertIn("密码输入错误，退出！", read_log(self.data))

    def test_undecodable_config_is_kept_aside(self):
        # A GBK lead byte without its trail byte cannot be decoded.
        bad = b"[General]\r\nStyle=\x81 \r\nConfExit=0\r\n"
        with open(os.path.join(self.data, "Config.ini"), "wb") as f:
            f.write(bad)
        p = self.start()
        self.assertTrue(wait_for(lambda: windows("^Horalune$", p.pid)),
                        "program did not start: " + read_bytes(self.data, "stderr.txt").decode(errors="replace"))
        kept = wait_for(lambda: [n for n in os.listdir(self.data) if n.startswith("Config.ini.bad-")])
        self.assertTrue(kept)
        self.assertEqual(read_bytes(self.data, kept[0]), bad)

    def test_start_minimised_lives_in_the_tray(self):
        write_config(self.data, QUIET + "StartMin=-1\n")
        p = self.start()
        self.assertTrue(wait_for(lambda: ">>>主窗口创建完毕" in read_log(self.data)))
        self.assertTrue(wait_for(lambda: os.path.exists(self.socket_of(p))))
        time.sleep(1)
        self.assertFalse(windows("^Horalune$", p.pid), "the main window showed despite 启动后自动隐藏")
        self.assertIsNone(p.poll())
        subprocess.run([CLI, "quit", "--socket", self.socket_of(p)], check=True, timeout=10)
        self.assertEqual(p.wait(timeout=10), 0)

    def test_missing_logs_folder_is_created(self):
        write_config(self.data, QUIET)
        self.assertFalse(os.path.exists(os.path.join(self.data, "Logs")))
        p = self.start()
        self.assertTrue(wait_for(lambda: ">>>程序初始化" in read_log(self.data)))


def reminder_line(name, text, when, now):
    """The stored text of a one-time reminder with no sound, as the task editor writes it."""
    nxt = subprocess.run([CLI, "next-run", "--now", now.strftime("%Y-%m-%d %H:%M:%S"), "--kind", "6",
                          "--a", when.strftime("%Y-%m-%d"), "--b", when.strftime("%H:%M")],
                         capture_output=True, text=True, check=True).stdout.rstrip("\n").split("\t")
    p = [""] * 101
    p[0] = p[27] = "提醒"
    p[13] = "0"
    p[3] = "未执行"
    p[4], p[40], p[5], p[2] = nxt
    p[6], p[7], p[8] = "6", when.strftime("%Y-%m-%d"), when.strftime("%H:%M")
    p[9] = (text + "\r\n").encode("gbk").hex().upper()
    p[33] = "0"                      # no sound
    p[38], p[17] = "0", "60"         # no auto close
    p[39], p[15], p[18], p[23] = "0", "60", "10", "1"
    p[75], p[81], p[82], p[71] = "0", "0", "-1", "-1"
    p[29] = now.strftime("%Y-%m-%d %H:%M")
    p[30] = (now + datetime.timedelta(days=366)).strftime("%Y-%m-%d %H:%M")
    p[31], p[51], p[85] = "-1", "0", "默认"
    return ";".join([name] + p)


class ReminderEndToEnd(RigCase):
    """A reminder due a minute ahead fires from the running program and its new state is
    in the task file after a restart."""

    def tasks(self):
        out = subprocess.run([CLI, "tasks", "list", "--data-dir", self.data], capture_output=True, text=True,
                             check=True).stdout
        return [line.split("\t") for line in out.splitlines() if line]

    def test_reminder_fires_and_is_kept(self):
        write_config(self.data, QUIET)
        now = datetime.datetime.now().replace(microsecond=0)
        when = (now + datetime.timedelta(minutes=1)).replace(second=0)
        tlf = os.path.join(self.data, "one.tlf")
        with open(tlf, "wb") as f:
            f.write((reminder_line("站会提醒", "带上周报", when, now) + "\r\n").encode("gbk"))
        subprocess.run([CLI, "tasks", "import", tlf, "--data-dir", self.data], check=True)
        before = self.tasks()
        self.assertEqual(len(before), 1)
        self.assertIn(when.strftime("%Y-%m-%d %H:%M"), before[0])

        p = self.start()
        self.wait_window(p)
        shown = len(windows(".*", p.pid))
        fired = wait_for(lambda: "执行任务" in read_log(self.data) and "站会提醒" in read_log(self.data),
                         timeout=95, step=0.5)
        self.assertTrue(fired, "the reminder never ran:\n" + read_log(self.data))
        self.assertTrue(wait_for(lambda: len(windows(".*", p.pid)) > shown), "no reminder window appeared")

        subprocess.run([CLI, "quit", "--socket", self.socket_of(p)], check=True, timeout=10)
        self.assertEqual(p.wait(timeout=10), 0)
        after = self.tasks()
        self.assertEqual(len(after), 1)
        self.assertEqual(after[0][0], before[0][0])
        self.assertNotEqual(after, before, "the task file does not show the run")
        self.assertIn("执行完毕", "\t".join(after[0]))

        # Started again, the program reads the same task back.
        p = self.start()
        self.wait_window(p)
        self.assertEqual(self.tasks(), after)


if __name__ == "__main__":
    unittest.main(verbosity=2)
