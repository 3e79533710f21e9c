#!/usr/bin/env python3
"""End-to-end: tasks with an action run from the running program on the rig's display."""
import datetime
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_program import CLI, QUIET, RigCase, read_log, wait_for, windows, write_config  # noqa: E402

# Positions in a task line: the name, then the stored parameters.
P = dict(NextRun=4, State=5, ScheduleKind=6, SchedA=7, ActionCode=13, ActionName=27, WindowStart=29,
         NoEnd=31, ConfirmSeconds=36, CopyFileSource=54, CopyFileTarget=55, ConfirmFirst=92)


def task_line(name, **params):
    fields = [""] * 101
    for key, value in params.items():
        fields[P[key]] = value
    return ";".join([name] + fields)


class TaskActionTest(RigCase):
    def test_copy_file_runs_at_its_minute_directly_and_after_the_count_down(self):
        now = datetime.datetime.now()
        due = (now + datetime.timedelta(minutes=1 if now.second < 40 else 2)).replace(second=0, microsecond=0)
        src = os.path.join(self.data, "源文件.txt")
        with open(src, "w") as f:
            f.write("payload")
        direct, confirmed = os.path.join(self.data, "直接.txt"), os.path.join(self.data, "确认.txt")
        common = dict(NextRun=due.strftime("%Y-%m-%d %H:%M"), State="开始", ScheduleKind="0", SchedA="60",
                      ActionCode="26", ActionName="复制文件", NoEnd="-1",
                      WindowStart=(now - datetime.timedelta(days=1)).strftime("%Y-%m-%d %H:%M"),
                      CopyFileSource=src)
        lines = [task_line("复制一", CopyFileTarget=direct, ConfirmFirst="0", **common),
                 task_line("复制二", CopyFileTarget=confirmed, ConfirmFirst="-1", ConfirmSeconds="3", **common)]
        tlf = os.path.join(self.data, "tasks.tlf")
        with open(tlf, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("gbk"))
        write_config(self.data, QUIET)
        r = subprocess.run([CLI, "tasks", "import", tlf, "--data-dir", self.data], capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)

        p = self.start()
        self.wait_window(p)
        timeout = (due - datetime.datetime.now()).total_seconds() + 15
        self.assertTrue(wait_for(lambda: os.path.exists(direct), timeout=timeout), read_log(self.data))
        self.assertIn(" 执行任务：复制文件 %s 到 %s" % (src, direct), read_log(self.data))
        # The second asks first: its count-down window is up and the file not yet there.
        self.assertTrue(wait_for(lambda: windows("^警告$", p.pid), timeout=5))
        self.assertFalse(os.path.exists(confirmed))
        self.assertTrue(wait_for(lambda: os.path.exists(confirmed), timeout=8))
        with open(confirmed) as f:
            self.assertEqual(f.read(), "payload")
        self.assertTrue(wait_for(lambda: not windows("^警告$", p.pid), timeout=3))


if __name__ == "__main__":
    unittest.main(verbosity=2)
