#!/usr/bin/env python3
"""The running program keeps its data folder in sync as a user meets it: at start, some seconds
after another writer changed the todo list, and on 动作 > 立即同步, against Radicale on loopback
with a login whose password is in a keyring of the test's own. A server that cannot be reached
is said in the log and changes nothing. Needs the rig's X display."""
import datetime
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from davserver import free_port, in_own_keyring, radicale, wait_port
from test_program import read_log, wait_for

APP_DIR = os.environ["HORALUNE_APP_DIR"]
PROGRAM = os.path.join(APP_DIR, "Horalune")
CLI = os.path.join(APP_DIR, "horalune-cli")
USER, PASSWORD = "li", "口令 pw"
QUIET = "[General]\r\nTrayHintOnStart=0\r\nConfExit=0\r\n"


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class ProgramSyncTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="horalune-syncprog.")
        port = free_port()
        cls.radicale = radicale(cls.tmp, port, USER, PASSWORD)
        wait_port(port)
        cls.url = "http://127.0.0.1:%d/" % port

    @classmethod
    def tearDownClass(cls):
        cls.radicale.terminate()
        cls.radicale.wait()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()

    def folder(self, name, url, extra=""):
        d = os.path.join(self.tmp, name)
        os.makedirs(os.path.join(d, "Data"))
        with open(os.path.join(d, "Config.ini"), "wb") as f:
            f.write((QUIET + "[Sync]\r\nUrl=%s\r\nUser=%s\r\n%s" % (url, USER, extra)).encode())
        return d

    def cli(self, d, *args, stdin=None):
        r = subprocess.run([CLI, *args, "--data-dir", d], capture_output=True, timeout=120,
                           input=stdin.encode() if stdin else None)
        self.assertEqual(r.returncode, 0, "%s: %s" % (args, r.stderr.decode()))
        return r.stdout.decode()

    def start(self, d):
        os.environ["HORALUNE_REGISTRY"] = os.path.join(d, "registry.ini")
        with open(os.path.join(d, "stderr.txt"), "ab") as err:
            p = subprocess.Popen([PROGRAM, "--data-dir", d], stdout=subprocess.DEVNULL, stderr=err)
        self.procs.append(p)
        return p

    def window(self, p):
        # The desk widgets are the program's windows too: the main window by its name.
        def find():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid), "--name", "^Horalune$"],
                                 capture_output=True, text=True).stdout.split()
            named = [w for w in out if subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                                                      text=True).stdout.strip() == "Horalune"]
            return named[0] if named else None
        return wait_for(find, 20, 0.2)

    def subjects_after_sync(self, d):
        self.cli(d, "sync")
        return sorted(row.split("\t")[6] for row in self.cli(d, "todo", "list").splitlines())

    def test_program_syncs_at_start_after_a_change_and_on_request(self):
        a, b = self.folder("A", self.url, "Every=0\r\n"), self.folder("B", self.url)
        self.cli(a, "sync", "--password-stdin", stdin=PASSWORD + "\n")  # the keyring learns the password
        self.cli(a, "todo", "add", "启动前的事")
        p = self.start(a)
        # At start.
        self.assertTrue(wait_for(lambda: self.subjects_after_sync(b) == ["启动前的事"], 30),
                        read_log(a) + read_bytes(os.path.join(a, "stderr.txt")).decode(errors="replace"))
        # Another writer changes the list while the program runs: it follows some seconds later.
        self.cli(a, "todo", "add", "运行中加的事 😀")
        self.assertTrue(wait_for(lambda: self.subjects_after_sync(b) == ["启动前的事", "运行中加的事 😀"], 40),
                        read_log(a))
        # A memo set on the other machine arrives on 动作 > 立即同步 (the last entry).
        today = datetime.date.today().isoformat()
        self.cli(b, "memo", today, "另一台机器的备注")
        self.cli(b, "sync")
        self.request_sync(p)
        self.assertTrue(wait_for(lambda: self.cli(a, "memo", today) == "另一台机器的备注\n", 30), read_log(a))
        self.assertGreaterEqual(read_log(a).count("同步完成"), 3, read_log(a))
        self.assertIsNone(p.poll())

    def request_sync(self, p):
        """动作 > 立即同步 (the last entry) in the main window."""
        w = self.window(p)
        self.assertTrue(w, "no main window")
        subprocess.run(["xdotool", "windowfocus", "--sync", w], check=True)
        for keys in ("alt+a", "Up", "Return"):
            subprocess.run(["xdotool", "key", "--delay", "100", keys], check=True)
            time.sleep(0.3)

    def test_a_reminder_set_on_the_other_machine_rings_here(self):
        from test_sync import task_line
        a, b = self.folder("E", self.url, "Every=0\r\n"), self.folder("F", self.url)
        self.cli(a, "sync", "--password-stdin", stdin=PASSWORD + "\n")
        p = self.start(a)
        self.assertTrue(wait_for(lambda: "同步完成" in read_log(a), 30), read_log(a))
        # Set on the laptop while the desktop runs; the desktop's running task list takes it in.
        now = datetime.datetime.now()
        due = (now + datetime.timedelta(minutes=1 if now.second < 35 else 2)).replace(second=0, microsecond=0)
        tlf = os.path.join(self.tmp, "reminder.tlf")
        with open(tlf, "wb") as f:
            f.write((task_line("笔记本上设的提醒", 6, due.strftime("%Y-%m-%d"), due.strftime("%H:%M"), text="开会")
                     + "\r\n").encode("gb18030"))
        self.cli(b, "tasks", "import", tlf)
        self.cli(b, "sync")
        self.request_sync(p)
        line = "执行任务：提醒 笔记本上设的提醒"
        self.assertTrue(wait_for(lambda: line in read_log(a), (due - datetime.datetime.now()).total_seconds() + 15, 0.2),
                        read_log(a))
        stamp = next(l for l in read_log(a).splitlines() if line in l)[:19]
        self.assertLessEqual(abs((datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S") - due).total_seconds()), 1)
        self.assertIsNone(p.poll())

    def test_a_chosen_calendar_gets_the_items(self):
        # The user's own task list made by another client; the todo list goes there once chosen.
        import caldav
        client = caldav.DAVClient(self.url, username=USER, password=PASSWORD)
        family = client.principal().make_calendar(name="家里", cal_id="family", supported_calendar_component_set=["VTODO"])
        d = self.folder("D", self.url, "TodoCalendar=/%s/family/\r\n" % USER)
        self.cli(d, "sync", "--password-stdin", stdin=PASSWORD + "\n")
        listed = [line.split("\t") for line in self.cli(d, "sync", "--calendars").splitlines()]
        self.assertIn(["/%s/family/" % USER, "VTODO", "家里"], listed)
        self.cli(d, "todo", "add", "买米")
        self.cli(d, "sync")
        self.assertEqual([str(t.icalendar_component["SUMMARY"]) for t in family.todos()], ["买米"])
        # A calendar that is not there stops the sync and changes nothing.
        before = read_bytes(os.path.join(d, "Data", "Todo.dat"))
        config = os.path.join(d, "Config.ini")
        text = read_bytes(config).replace(b"/family/", b"/gone/")
        with open(config, "wb") as f:
            f.write(text)
        r = subprocess.run([CLI, "sync", "--data-dir", d], capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 1)
        self.assertIn("所选的日历 /li/gone/ 在服务器上不存在", r.stderr.decode())
        self.assertEqual(read_bytes(os.path.join(d, "Data", "Todo.dat")), before)

    def test_unreachable_server_is_said_and_changes_nothing(self):
        d = self.folder("C", "http://127.0.0.1:%d/" % free_port())
        self.cli(d, "todo", "add", "留在本地")
        before = read_bytes(os.path.join(d, "Data", "Todo.dat"))
        p = self.start(d)
        self.assertTrue(wait_for(lambda: "同步失败" in read_log(d), 30), read_log(d))
        self.assertTrue(self.window(p))
        self.assertEqual(read_bytes(os.path.join(d, "Data", "Todo.dat")), before)
        self.assertIsNone(p.poll())


if __name__ == "__main__":
    in_own_keyring(__file__)
    unittest.main(verbosity=2)
