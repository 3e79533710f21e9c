#!/usr/bin/env python3
"""CalDAV sync as two machines meet it: data folders A and B, one Radicale server on loopback
(htpasswd login, the password in a gnome-keyring of the test's own), everything through
horalune-cli. A switchable proxy in front of the server answers 412, 500 or a cut-off reply,
or holds a PUT while the client is killed. Python's caldav reads the server back as a second
client. Only the reminder that rings in B needs the rig's display."""
import datetime
import http.client
import re
import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from davserver import free_port, in_own_keyring, radicale, wait_port, xandikos

APP_DIR = os.environ.get("HORALUNE_APP_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "Horalune")
CLI = os.path.join(APP_DIR, "horalune-cli")
USER, PASSWORD = "alice", "秘密 pw"




class Proxy(http.server.ThreadingHTTPServer):
    """Forwards to the server unless told to fail: `fault` = (METHOD, what) with what one of
    "412", "500", "truncate" (the reply's XML cut in half), "cut" (the connection closed half
    way), "hold-sent" / "hold-unsent" (a PUT held after / before it reached the server),
    "refuse-token" (a sync-collection with a token refused as no longer valid)."""
    daemon_threads = True

    def __init__(self, upstream):
        self.upstream = upstream
        self.fault = None
        self.held = threading.Event()
        self.release = threading.Event()
        super().__init__(("127.0.0.1", 0), ProxyHandler)


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.forward
        raise AttributeError(name)

    def reply(self, status, headers, body):
        self.send_response(status)
        for k, v in headers:
            if k.lower() not in ("transfer-encoding", "connection", "content-length"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def forward(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        fault = self.server.fault
        what = fault[1] if fault and fault[0] == self.command else None
        if what in ("412", "500"):
            return self.reply(int(what), [], b"")
        if what == "refuse-token" and b"sync-collection" in body and b"<d:sync-token></d:sync-token>" not in body:
            return self.reply(403, [("Content-Type", "application/xml")],
                              b'<?xml version="1.0"?><error xmlns="DAV:"><valid-sync-token/></error>')
        if what == "hold-unsent":
            self.server.held.set()
            self.server.release.wait(30)
            self.close_connection = True
            return
        conn = http.client.HTTPConnection(*self.server.upstream, timeout=30)
        conn.request(self.command, self.path, body,
                     {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")})
        r = conn.getresponse()
        data = r.read()
        if what == "hold-sent":
            self.server.held.set()
            self.server.release.wait(30)
            self.close_connection = True
            return
        if what == "truncate":
            return self.reply(r.status, r.getheaders(), data[: len(data) // 2])
        if what == "cut":
            self.send_response(r.status)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.reply(r.status, r.getheaders(), data)




SERVERS = {"radicale": lambda tmp, port: radicale(tmp, port, USER, PASSWORD),
           "xandikos": lambda tmp, port: xandikos(tmp, port, USER)}


def task_line(name, kind, a, b, c="", lunar=False, leap=False, text="", action="0", **params):
    """The stored text of a reminder (or, with `action`, another task) as the task editor writes
    it: the schedule's next run and text from horalune-cli next-run."""
    now = datetime.datetime.now().replace(microsecond=0)
    args = [CLI, "next-run", "--now", now.strftime("%Y-%m-%d %H:%M:%S"), "--kind", str(kind), "--a", a, "--b", b]
    args += (["--c", c] if c else []) + (["--lunar"] if lunar else []) + (["--leap"] if leap else [])
    nxt = subprocess.run(args, capture_output=True, text=True, check=True).stdout.rstrip("\n").split("\t")
    p = [""] * 101
    p[0] = p[27] = "提醒" if action == "0" else "复制文件"
    p[13], p[3] = action, "未执行"
    p[4], p[40], p[5], p[2] = nxt
    p[6], p[7], p[8], p[24] = str(kind), a if kind != 3 else "0|" + a.replace(",", "|"), b, c
    p[41], p[94] = ("-1" if lunar else "0"), ("-1" if leap else "")
    p[9] = (text + "\r\n").encode("gb18030").hex().upper() if text else ""
    p[33], p[38], p[17], p[39], p[15], p[19], p[20] = "0", "0", "60", "0", "60", "0", "0"
    p[75], p[81], p[82], p[71], p[85] = "0", "0", "-1", "-1", "默认"
    p[29] = now.strftime("%Y-%m-%d %H:%M")
    p[30] = (now + datetime.timedelta(days=366)).strftime("%Y-%m-%d %H:%M")
    p[31], p[51] = "-1", "0"
    for k, v in params.items():
        p[int(k[1:])] = v
    return ";".join([name] + p)


class SyncTest(unittest.TestCase):
    SERVER = "radicale"
    ONLY = None  # names of the tests run against this server; None: all
    BACKSLASH = "\\"  # in a reminder's text; a server that halves backslashes gets none

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="horalune-sync.")
        port = free_port()
        cls.server = SERVERS[cls.SERVER](cls.tmp, port)
        wait_port(port)
        cls.proxy = Proxy(("127.0.0.1", port))
        threading.Thread(target=cls.proxy.serve_forever, daemon=True).start()
        cls.server_url = "http://127.0.0.1:%d/" % port
        cls.proxy_url = "http://127.0.0.1:%d/" % cls.proxy.server_address[1]
        # The password reaches the keyring once, from standard input.
        cls.dirs = {}
        for name in "AB":
            d = os.path.join(cls.tmp, name)
            os.makedirs(os.path.join(d, "Data"))
            with open(os.path.join(d, "Config.ini"), "wb") as f:
                f.write(("[Sync]\r\nUrl=%s\r\nUser=%s\r\n" % (cls.proxy_url, USER)).encode())
            cls.dirs[name] = d
        r = subprocess.run([CLI, "sync", "--data-dir", cls.dirs["A"], "--password-stdin"],
                           input=(PASSWORD + "\n").encode(), capture_output=True, timeout=60)
        assert r.returncode == 0, r.stderr.decode()

    @classmethod
    def tearDownClass(cls):
        cls.proxy.shutdown()
        cls.server.terminate()
        cls.server.wait()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        if self.ONLY is not None and self._testMethodName not in self.ONLY:
            self.skipTest("the main paths only against %s" % self.SERVER)
        self.proxy.fault = None

    def cli(self, where, *args, ok=True):
        r = subprocess.run([CLI] + list(args) + ["--data-dir", self.dirs[where]], capture_output=True, timeout=120)
        if ok:
            self.assertEqual(r.returncode, 0, "%s %s: %s" % (where, args, r.stderr.decode()))
        return r

    def sync(self, *where):
        for w in where:
            self.cli(w, "sync")

    def todo(self, where):
        """Subject, notes, priority and done of every item, sorted: the list as a user compares it."""
        rows = self.cli(where, "todo", "list").stdout.decode().splitlines()
        return sorted((c[6], c[7], c[2], c[1]) for c in (r.split("\t") for r in rows))

    def subjects(self, where):
        return sorted(t[0] for t in self.todo(where))

    def index(self, where, subject):
        rows = self.cli(where, "todo", "list").stdout.decode().splitlines()
        return next(r.split("\t")[0] for r in rows if r.split("\t")[6] == subject)

    def server_items(self):
        """The server as a second client reads it: summaries of the todo calendar, memo days and texts."""
        import caldav
        client = caldav.DAVClient(self.server_url, username=USER, password=PASSWORD)
        todos, memos = [], {}
        for cal in client.principal().calendars():
            url = str(cal.url)
            if url.endswith("horalune-todo/"):
                todos = sorted(str(t.icalendar_component["SUMMARY"]) for t in cal.todos(include_completed=True))
            elif url.endswith("horalune-memo/"):
                for e in cal.events():
                    c = e.icalendar_component
                    memos[c["DTSTART"].dt.isoformat()] = str(c["DESCRIPTION"])
        return todos, memos

    def add_tasks(self, where, *lines):
        """Adds tasks the way the task page's import does."""
        path = os.path.join(self.tmp, "import.tlf")
        with open(path, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("gb18030"))
        self.cli(where, "tasks", "import", path)

    def stored_tasks(self, where):
        """Name -> the stored parameters of every active task, all but its own ID."""
        with open(os.path.join(self.dirs[where], "Data", "Task.dat"), encoding="utf-8-sig") as f:
            text = f.read()
        using = re.search(r"<Using>(.*)</Using>", text, re.S)
        out = {}
        for _, body in re.findall(r"<(\{[0-9A-F-]+\})>(.*?)</\1>", using.group(1) if using else "", re.S):
            p = body.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").split(";")
            out[p[0]] = p[1:15] + p[16:]  # IDCopy (14) is the task's own ID
        return out

    def reminder_calendar(self):
        import caldav
        client = caldav.DAVClient(self.server_url, username=USER, password=PASSWORD)
        return next(c for c in client.principal().calendars() if str(c.url).endswith("horalune-reminder/"))

    def files(self, where):
        out = {}
        for name in ("Todo.dat", "Memo.dat", "Task.dat"):
            p = os.path.join(self.dirs[where], "Data", name)
            out[name] = open(p, "rb").read() if os.path.exists(p) else None
        return out

    def test_1_two_machines_converge(self):
        # An item made in A appears in B; a memo set in B appears in A.
        self.cli("A", "todo", "add", "买菜😀𠀀", "--notes", "两斤\n青菜", "--due", "2026-12-20", "--priority", "3")
        self.cli("B", "memo", "2026-12-24", "平安夜 🎄\n第二行")
        self.sync("A", "B", "A")
        self.assertEqual(self.todo("B"), [("买菜😀𠀀", "两斤\\n青菜", "3", "0")])
        self.assertEqual(self.cli("A", "memo", "2026-12-24").stdout.decode(), "平安夜 🎄\n第二行\n")
        todos, memos = self.server_items()
        self.assertEqual(todos, ["买菜😀𠀀"])
        self.assertEqual(memos, {"2026-12-24": "平安夜 🎄\n第二行"})

        # Edited on both sides while apart: different fields merge, the same field keeps the
        # newer text and the other as a marked copy; both sides end equal, no text lost.
        n = self.index("A", "买菜😀𠀀")
        self.cli("A", "todo", "edit", n, "--notes", "A 的内容")
        self.cli("B", "todo", "edit", self.index("B", "买菜😀𠀀"), "--priority", "4")
        self.cli("B", "todo", "done", self.index("B", "买菜😀𠀀"))
        self.cli("B", "memo", "2026-12-24", "B 改的备注")
        time.sleep(1.1)
        self.cli("A", "memo", "2026-12-24", "A 改的备注")
        self.sync("A", "B", "A")
        self.assertEqual(self.todo("A"), [("买菜😀𠀀", "A 的内容", "4", "1")])
        self.assertEqual(self.todo("B"), self.todo("A"))
        memo = self.cli("B", "memo", "2026-12-24").stdout.decode()
        self.assertEqual(memo, self.cli("A", "memo", "2026-12-24").stdout.decode())
        self.assertEqual(memo, "A 改的备注\n冲突副本：B 改的备注\n")

        # The newer edit wins whichever side syncs first: B's, made a second after A's.
        self.cli("A", "todo", "edit", self.index("A", "买菜😀𠀀"), "--subject", "A 的主题")
        time.sleep(1.1)
        self.cli("B", "todo", "edit", self.index("B", "买菜😀𠀀"), "--subject", "B 的主题")
        self.sync("A", "B", "A")
        self.assertEqual(self.subjects("A"), ["A 的主题（冲突副本）", "B 的主题"])
        self.assertEqual(self.todo("B"), self.todo("A"))
        kept = "B 的主题"

        # Deleted in A: gone from B and from the server.
        self.cli("A", "todo", "delete", self.index("A", next(t for t in self.subjects("A") if t.endswith("）"))))
        self.cli("A", "memo", "2026-12-24", "")
        self.sync("A", "B")
        self.assertEqual(self.subjects("B"), [kept])
        self.assertEqual(self.cli("B", "memo", "2026-12-24").stdout.decode(), "")
        self.assertEqual(self.server_items(), ([kept], {}))

    def test_2_server_faults_change_nothing(self):
        # A has a change to send and the server one to give: a fault at any step leaves A's
        # files as they were, the server as it was, and says so.
        cases = [(("PUT", "412"), "HTTP 412"), (("PUT", "500"), "HTTP 500"),
                 (("REPORT", "truncate"), "不完整"), (("REPORT", "cut"), "不完整"),
                 (("PROPFIND", "500"), "HTTP 500")]
        for fault, said in cases:
            with self.subTest(fault=fault):
                self.proxy.fault = None
                self.cli("A", "todo", "add", "A 的新事项 %s %s" % fault)
                self.cli("B", "todo", "add", "B 的新事项 %s %s" % fault)
                self.sync("B")
                before, server = self.files("A"), self.server_items()
                self.proxy.fault = fault
                r = self.cli("A", "sync", ok=False)
                err = r.stderr.decode()
                self.assertEqual(r.returncode, 1, err)
                self.assertIn("同步失败", err)
                self.assertIn(said, err)
                self.assertIn("本地文件未改动", err)
                self.assertEqual(self.files("A"), before)
                self.proxy.fault = None
                self.assertEqual(self.server_items(), server)
                self.sync("A", "B")
                self.assertEqual(self.todo("A"), self.todo("B"))
        self.assertEqual(len(self.subjects("A")), len(set(self.subjects("A"))), self.subjects("A"))

    def test_3_kill_during_sync(self):
        # Killed while the server holds its PUT, after or before the item reached it: the
        # next run neither loses nor doubles anything.
        for what in ("hold-sent", "hold-unsent"):
            with self.subTest(what=what):
                self.sync("A", "B")
                self.cli("A", "todo", "add", "被打断的 %s" % what)
                self.proxy.held.clear()
                self.proxy.release.clear()
                self.proxy.fault = ("PUT", what)
                p = subprocess.Popen([CLI, "sync", "--data-dir", self.dirs["A"]],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.assertTrue(self.proxy.held.wait(60))
                p.send_signal(signal.SIGKILL)
                p.wait()
                self.proxy.fault = None
                self.proxy.release.set()
                self.sync("A", "B")
                self.assertEqual(self.todo("A"), self.todo("B"))
                self.assertEqual(self.subjects("A").count("被打断的 %s" % what), 1)
                self.assertEqual(sorted(self.server_items()[0]), self.subjects("A"))

    def test_4_other_clients_properties_kept(self):
        # An item another client made, with properties this program does not know: edited
        # here, it goes back with them.
        import caldav
        self.sync("A")
        client = caldav.DAVClient(self.server_url, username=USER, password=PASSWORD)
        cal = next(c for c in client.principal().calendars() if str(c.url).endswith("horalune-todo/"))
        cal.save_todo("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VTODO\r\n"
                      "UID:other-client-1\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:别的客户端\r\n"
                      "CATEGORIES:家里\r\nX-OTHER-CLIENT:keep me\r\nPRIORITY:2\r\n"
                      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:提醒\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                      "END:VTODO\r\nEND:VCALENDAR\r\n")
        self.sync("A")
        self.cli("A", "todo", "edit", self.index("A", "别的客户端"), "--notes", "这里加的")
        self.sync("A")
        data = cal.todo_by_uid("other-client-1").data
        for kept in ("X-OTHER-CLIENT:keep me", "CATEGORIES:家里", "BEGIN:VALARM", "TRIGGER:-PT15M", "PRIORITY:2",
                     "SUMMARY:别的客户端", "DESCRIPTION:这里加的"):
            self.assertIn(kept, data)

    def test_5_refused_token_falls_back_to_full_list(self):
        # The server no longer knows the token: the full list of ETags stands in, and an item
        # missing from it is a deletion.
        self.cli("B", "todo", "add", "令牌之后新加的")
        self.sync("B", "A")
        self.cli("B", "todo", "delete", self.index("B", "令牌之后新加的"))
        self.cli("B", "todo", "add", "全表里的新事项")
        self.sync("B")
        self.proxy.fault = ("REPORT", "refuse-token")
        self.sync("A")
        self.assertEqual(self.todo("A"), self.todo("B"))
        self.assertIn("全表里的新事项", self.subjects("A"))
        self.assertNotIn("令牌之后新加的", self.subjects("A"))

    def test_6_other_clients_items_read(self):
        # Items another client wrote as it likes (priority 1-9, a zoned due time, a memo with
        # a summary only) read as that client meant them.
        import caldav
        self.sync("A")
        client = caldav.DAVClient(self.server_url, username=USER, password=PASSWORD)
        cals = {str(c.url).rsplit("/", 2)[-2]: c for c in client.principal().calendars()}
        zone = ("BEGIN:VTIMEZONE\r\nTZID:Asia/Shanghai\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                "TZOFFSETFROM:+0800\r\nTZOFFSETTO:+0800\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n")
        cases = [  # properties, then the row of `todo list`: done, priority, completion, due, notes
            ("PRIORITY:1\r\nDUE;VALUE=DATE:20270105\r\nSTATUS:COMPLETED\r\nPERCENT-COMPLETE:100\r\n",
             ("1", "4", "100", "2027-01-05", "")),
            ("PRIORITY:9\r\nDUE;TZID=Asia/Shanghai:20270106T230000\r\n", ("0", "0", "0", "2027-01-06", "")),
            ("STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n", ("0", "2", "40", "", "")),
            # Control characters no copy written back keeps: read as the next upload leaves them.
            ("DESCRIPTION:笔\x08记\x0c一\r\n", ("0", "2", "0", "", "笔记一")),
        ]
        for i, (props, _) in enumerate(cases):
            cals["horalune-todo"].save_todo(
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\n%sBEGIN:VTODO\r\nUID:other-%d\r\n"
                "DTSTAMP:20261201T000000Z\r\nSUMMARY:别处 %d\r\n%sEND:VTODO\r\nEND:VCALENDAR\r\n"
                % (zone if "TZID" in props else "", i, i, props))
        cals["horalune-memo"].save_event(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\nUID:other-memo\r\n"
            "DTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:元旦 休息\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n")
        self.sync("A")
        rows = {r[6]: r for r in (l.split("\t") for l in self.cli("A", "todo", "list").stdout.decode().splitlines())}
        for i, (_, expected) in enumerate(cases):
            with self.subTest(case=i):
                r = rows["别处 %d" % i]
                self.assertEqual((r[1], r[2], r[3], r[5], r[7]), expected)
        self.assertEqual(self.cli("A", "memo", "2027-01-01").stdout.decode(), "元旦 休息\n")

    def test_7_reminders_reach_the_other_machine(self):
        # Reminders of every schedule the server can carry, made in A, stored in B exactly as in
        # A; a task of another action never leaves A.
        cases = [  # name, kind, a, b, c, lunar, leap
            ("每天提醒", 2, "2", "08:30", "", False, False),
            ("每周提醒", 3, "1,3,7", "09:05", "", False, False),
            ("每月提醒", 4, "31", "10:00", "", False, False),
            ("每年提醒", 5, "29", "07:15", "2", False, False),
            ("一次提醒", 6, "2031-05-04", "12:00", "", False, False),
            ("农历中秋", 5, "15", "20:00", "8", True, False),
            ("农历闰月", 5, "8", "06:00", "4", True, True),
            ("农历初一", 4, "1", "06:30", "", True, False),
        ]
        self.add_tasks("A", *[task_line(n, k, a, b, c, lunar, leap, text="记得 %s；带伞,还有" % n + self.BACKSLASH)
                              for n, k, a, b, c, lunar, leap in cases])
        self.add_tasks("A", task_line("复制文件任务", 2, "1", "03:00", action="26", p54="/tmp/a", p55="/tmp/b"))
        self.sync("A", "B")
        a, b = self.stored_tasks("A"), self.stored_tasks("B")
        for name, *_ in cases:
            with self.subTest(name=name):
                self.assertEqual(b.get(name), a[name])
        self.assertNotIn("复制文件任务", b)

        # What another client sees: a rule where one says it, the lunar days expanded beside
        # the RFC 7529 rule, an alarm at the time.
        events = {str(e.icalendar_component["SUMMARY"]): e.data.replace("\r\n", "\n").replace("\n ", "").replace("\\", "")
                  for e in self.reminder_calendar().events()}
        self.assertNotIn("复制文件任务", events)
        for name, rule in [("每天提醒", "RRULE:FREQ=DAILY;INTERVAL=2"), ("每周提醒", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,SU"),
                           ("每月提醒", "BYMONTHDAY=31,-1;BYSETPOS=1"),
                           ("农历中秋", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15")]:
            self.assertIn(rule, events[name], name)
        self.assertIn("DTSTART:20310504T120000", events["一次提醒"])
        self.assertNotIn("RRULE", events["一次提醒"])
        self.assertGreater(events["农历中秋"].count("RDATE"), 5)
        for e in self.reminder_calendar().events():
            alarm = next(a for a in e.icalendar_component.walk("VALARM"))
            self.assertEqual((str(alarm["ACTION"]), alarm["TRIGGER"].dt), ("DISPLAY", datetime.timedelta(0)))

        # Edited in B, the change comes back to A; stopped in A, it is stopped in B.
        path = os.path.join(self.dirs["B"], "Data", "Task.dat")
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(data.replace("农历中秋".encode(), "农历中秋赏月".encode()))
        self.sync("B", "A")
        self.assertIn("农历中秋赏月", self.stored_tasks("A"))
        self.assertEqual(self.stored_tasks("A")["农历中秋赏月"], self.stored_tasks("B")["农历中秋赏月"])

    def test_8_other_clients_events(self):
        # An event another client made on a simple rule becomes a reminder in B; one on a rule no
        # task schedule has stays on the server untouched and is not imported.
        self.sync("B")
        cal = self.reminder_calendar()
        made = [  # uid, summary, properties, schedule text in B (None: left on the server)
            ("o-weekly", "别处每周", "DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,FR\r\n", "每周 一,五 09:00"),
            ("o-daily", "别处每天", "DTSTART:20270104T071500\r\nRRULE:FREQ=DAILY;UNTIL=20271231T235900\r\n",
             "每 1 天 07:15"),
            ("o-yearly", "别处每年", "DTSTART:20270301T080000\r\nRRULE:FREQ=YEARLY\r\n", "每年 3月1日 08:00"),
            ("o-once", "别处一次", "DTSTART:20300101T100000\r\n", "指定时间"),
            ("o-nth", "别处第二个周一", "DTSTART:20270111T090000\r\nRRULE:FREQ=MONTHLY;BYDAY=2MO\r\n", None),
            ("o-count", "别处五次", "DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n", None),
            ("o-allday", "别处全天", "DTSTART;VALUE=DATE:20270104\r\n", None),
        ]
        for uid, summary, props, _ in made:
            cal.save_event("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\nUID:%s\r\n"
                           "DTSTAMP:20261201T000000Z\r\nSUMMARY:%s\r\n%sEND:VEVENT\r\nEND:VCALENDAR\r\n"
                           % (uid, summary, props))
        before = {uid: cal.event_by_uid(uid).data for uid, _, _, shown in made if shown is None}
        out = self.cli("B", "sync").stdout.decode()
        self.assertEqual(len(out.splitlines()), 1, out)
        self.assertIn("跳过服务器上 3 项", out)
        rows = {r[1]: r for r in (l.split("\t") for l in self.cli("B", "tasks", "list").stdout.decode().splitlines())}
        for uid, summary, _, shown in made:
            with self.subTest(uid=uid):
                if shown is None:
                    self.assertNotIn(summary, rows)
                    self.assertEqual(cal.event_by_uid(uid).data, before[uid])
                else:
                    self.assertEqual(rows[summary][2], shown)
        # Synced again in both, nothing changes on the server.
        self.sync("B", "A", "B")
        for uid, data in before.items():
            self.assertEqual(cal.event_by_uid(uid).data, data)
        self.assertEqual(self.stored_tasks("A")["别处每周"], self.stored_tasks("B")["别处每周"])

    @unittest.skipUnless(os.environ.get("DISPLAY"), "needs the rig's display")
    def test_9_reminder_rings_in_b_on_its_second(self):
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        from test_program import PROGRAM, read_log, wait_for, windows
        now = datetime.datetime.now()
        due = (now + datetime.timedelta(minutes=1 if now.second < 40 else 2)).replace(second=0, microsecond=0)
        self.add_tasks("A", task_line("B 上响的提醒", 6, due.strftime("%Y-%m-%d"), due.strftime("%H:%M"), text="该走了"))
        self.sync("A", "B")
        b = self.dirs["B"]
        with open(os.path.join(b, "Config.ini"), "ab") as f:
            f.write("[General]\r\nTrayHintOnStart=0\r\nConfExit=0\r\n".encode())
        os.environ["HORALUNE_REGISTRY"] = os.path.join(self.tmp, "registry.ini")
        p = subprocess.Popen([PROGRAM, "--data-dir", b], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_for(lambda: windows("^Horalune$", p.pid), timeout=15))
            shown = len(windows(".*", p.pid))
            line = "执行任务：提醒 B 上响的提醒"
            timeout = (due - datetime.datetime.now()).total_seconds() + 15
            self.assertTrue(wait_for(lambda: line in read_log(b), timeout=timeout, step=0.2), read_log(b))
            stamp = next(l for l in read_log(b).splitlines() if line in l)[:19]
            rang = datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S")
            self.assertLessEqual(abs((rang - due).total_seconds()), 1, stamp)
            self.assertTrue(wait_for(lambda: len(windows(".*", p.pid)) > shown), "no reminder window")
        finally:
            p.kill()
            p.wait()


class XandikosSyncTest(SyncTest):
    """The same two machines against a second server: an item, a memo and reminders made on one
    side appear on the other; edits on both sides converge."""
    SERVER = "xandikos"
    BACKSLASH = ""  # stored through a parser that halves them
    ONLY = ("test_1_two_machines_converge", "test_7_reminders_reach_the_other_machine")


if __name__ == "__main__":
    in_own_keyring(__file__)
    unittest.main()
