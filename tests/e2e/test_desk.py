#!/usr/bin/env python3
"""End-to-end: desktop widgets under a real window manager, with and without a
compositor, over a wallpaper: window states, no taskbar entry, every workspace, "show
desktop", dragging stored in Desk.dat, a place off every screen, clear corners, the first
start's layout and free places for new widgets, stacking among other programs' windows
and the program's own, and a new note taking the keyboard."""
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_program import QUIET, RigCase, wait_for, windows, write_config  # noqa: E402

from Xlib import X, Xatom, display  # noqa: E402

WALL = (0x3A, 0x6E, 0xA5)
OTHER = (0x20, 0x40, 0x20)  # another program's window
SHOTS = os.environ.get("HORALUNE_SHOTS")
CLI = os.path.join(os.environ.get("HORALUNE_APP_DIR", "build/Horalune"), "horalune-cli")
wm = None


def set_wallpaper():
    """A solid wallpaper announced as _XROOTPMAP_ID, as desktops do."""
    d = display.Display()
    s = d.screen()
    root = s.root
    pm = root.create_pixmap(64, 64, s.root_depth)
    gc = root.create_gc(foreground=(WALL[0] << 16) | (WALL[1] << 8) | WALL[2])
    pm.fill_rectangle(gc, 0, 0, 64, 64)
    root.change_property(d.intern_atom("_XROOTPMAP_ID"), Xatom.PIXMAP, 32, [pm.id])
    root.change_attributes(background_pixmap=pm)
    root.clear_area(0, 0, 0, 0)
    d.set_close_down_mode(X.RetainPermanent)
    d.sync()
    d.close()


def setUpModule():
    global wm
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    set_wallpaper()


def tearDownModule():
    if wm and wm.poll() is None:
        wm.terminate()
        wm.wait()


def net_wm_state(win):
    out = subprocess.run(["xprop", "-id", win, "_NET_WM_STATE"], capture_output=True, text=True).stdout
    return set(re.findall(r"_NET_WM_STATE_\w+", out))


def on_every_workspace(win):
    out = subprocess.run(["xprop", "-id", win, "_NET_WM_DESKTOP"], capture_output=True, text=True).stdout
    return out.strip().endswith("= 4294967295")


def geometry(win):
    out = subprocess.run(["xdotool", "getwindowgeometry", win], capture_output=True, text=True).stdout
    x, y = re.search(r"Position: (-?\d+),(-?\d+)", out).groups()
    w, h = re.search(r"Geometry: (\d+)x(\d+)", out).groups()
    return int(x), int(y), int(w), int(h)


def viewable(win):
    out = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True).stdout
    return "IsViewable" in out


def root_pixel(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True).stdout
    r, g, b = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[1]).groups()
    return int(r), int(g), int(b)


def show_desktop(on):
    d = display.Display()
    root = d.screen().root
    from Xlib.protocol import event
    ev = event.ClientMessage(window=root, client_type=d.intern_atom("_NET_SHOWING_DESKTOP"),
                             data=(32, [1 if on else 0, 0, 0, 0, 0]))
    root.send_event(ev, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()
    d.close()


def work_area():
    out = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True, text=True).stdout
    x, y, w, h = map(int, re.search(r"=\s*(\d+), (\d+), (\d+), (\d+)", out).groups())
    return x, y, w, h


def inside(r, area):
    return r[0] >= area[0] and r[1] >= area[1] and r[0] + r[2] <= area[0] + area[2] and r[1] + r[3] <= area[1] + area[3]


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def desk_sections(data):
    """Desk.dat as {section: {key: value}}."""
    out = {}
    for name, body in re.findall(r"^\[([^\]\r\n]+)\]\r?\n((?:[^\[].*\r?\n?)*)", desk_dat(data), re.M):
        out[name] = dict(line.split("=", 1) for line in body.splitlines() if "=" in line)
    return out


def stored_place(data, section):
    keys = desk_sections(data).get(section, {})
    return (int(keys["Left"]), int(keys["Top"])) if "Left" in keys and "Top" in keys else None


def drag(win, dx, dy):
    """Presses on the widget's top band and drags it by (dx, dy) in small steps."""
    x, y, w, h = geometry(win)
    sx, sy = x + w // 2, y + 20
    subprocess.run(["xdotool", "mousemove", str(sx), str(sy), "mousedown", "1"], check=True)
    for step in range(1, 11):
        subprocess.run(["xdotool", "mousemove", str(sx + dx * step // 10), str(sy + dy * step // 10)], check=True)
        time.sleep(0.05)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def braces(section):
    """A section name as a window-name pattern."""
    return section.replace("{", "\\{").replace("}", "\\}")


def click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def stacking():
    """The managed windows, bottom to top."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True, text=True).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def iconic(win):
    out = subprocess.run(["xprop", "-id", win, "WM_STATE"], capture_output=True, text=True).stdout
    return "Iconic" in out


def desk_dat(data):
    with open(os.path.join(data, "Data", "Desk.dat"), "rb") as f:
        return f.read().decode("gbk")


class DeskTest(RigCase):

    def write_desk(self, text):
        os.makedirs(os.path.join(self.data, "Data"), exist_ok=True)
        with open(os.path.join(self.data, "Data", "Desk.dat"), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("gbk"))

    def start_desk(self, desk):
        # In the tray: the main window would cover the widgets.
        write_config(self.data, QUIET + "StartMin=-1\n[Weather]\nisClosed=-1\n")
        self.write_desk(desk)
        return self.start()

    def widget(self, p, name):
        found = wait_for(lambda: windows(f"^{name}$", p.pid), timeout=15)
        self.assertTrue(found, f"no widget {name}")
        return found[0]

    def other_program(self, title, geometry, bg="#204020"):
        """Another program's window (not ours), ended with the test."""
        x = subprocess.Popen(["xmessage", "-title", title, "-name", title, "-geometry", geometry, "-bg", bg, title],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (x.kill(), x.wait()))
        found = wait_for(lambda: windows(f"^{title}$"), timeout=10)
        self.assertTrue(found, title)
        time.sleep(0.3)
        return found[0]

    def quit(self, p):
        subprocess.run([CLI, "quit", "--data-dir", self.data], capture_output=True)
        if not wait_for(lambda: p.poll() is not None, timeout=10):
            p.kill()
        p.wait()

    def test_modes_are_window_states(self):
        desk = ("[FrmDeskDay]\nShow=0\n"
                "[CalOrg]\nWndType=5\nLeft=20\nTop=20\nOrg=-1\nOnTop=-1\n"
                "[CalTop]\nWndType=5\nLeft=440\nTop=20\nOrg=0\nOnTop=-1\n"
                "[CalEmbed]\nWndType=5\nLeft=860\nTop=20\nOrg=0\nEmbed=-1\nOnTop=-1\n")
        p = self.start_desk(desk)
        # Every workspace is the window's desktop number (this window manager has no sticky state).
        common = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
        expected = {"CalOrg": set(), "CalTop": {"_NET_WM_STATE_ABOVE"}, "CalEmbed": {"_NET_WM_STATE_BELOW"}}
        for name, layer in expected.items():
            win = self.widget(p, name)
            self.assertTrue(wait_for(lambda: net_wm_state(win) >= common | layer), (name, net_wm_state(win)))
            self.assertFalse(net_wm_state(win) & ({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"} - layer), name)
            self.assertTrue(on_every_workspace(win), name)
        # "Show desktop" hides ordinary windows; the embedded widget stays on the desktop.
        embed = self.widget(p, "CalEmbed")
        top = self.widget(p, "CalTop")
        show_desktop(True)
        try:
            self.assertTrue(wait_for(lambda: not viewable(top), timeout=5))
            time.sleep(2.5)
            self.assertTrue(wait_for(lambda: viewable(embed), timeout=5))
        finally:
            show_desktop(False)

    def test_corners_show_the_wallpaper(self):
        for compositor in (False, True):
            with self.subTest(compositor=compositor):
                cm = subprocess.Popen(["xcompmgr"]) if compositor else None
                try:
                    time.sleep(0.5)
                    p = self.start_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=100\nTop=120\nTheme=0\nAlpha=0\n")
                    win = self.widget(p, "CalA")
                    time.sleep(1.5)
                    x, y, w, h = geometry(win)
                    if SHOTS:
                        os.makedirs(SHOTS, exist_ok=True)
                        subprocess.run(["import", "-window", "root", "-crop", f"{w + 40}x{h + 40}+{x - 20}+{y - 20}",
                                        os.path.join(SHOTS, f"deskcal-{'cm' if compositor else 'nocm'}.png")])
                    self.assertEqual(root_pixel(x, y), WALL)
                    self.assertEqual(root_pixel(x + w - 1, y + h - 1), WALL)
                    self.assertNotEqual(root_pixel(x + w // 2, y + h // 2), WALL)
                    self.quit(p)
                finally:
                    if cm:
                        cm.terminate()
                        cm.wait()

    def test_drag_is_stored_and_kept(self):
        # The widgets come after the main window's first paint: a drag the moment one is
        # on screen, with the main window up, is kept as well as a later one.
        for main_shown, settle in ((False, 1.0), (True, 0)):
            with self.subTest(main_shown=main_shown):
                desk = "[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=1000\nTop=120\nTheme=0\nAlpha=0\n"
                if main_shown:
                    write_config(self.data, QUIET + "[Weather]\nisClosed=-1\n")
                    self.write_desk(desk)
                    p = self.start()
                else:
                    p = self.start_desk(desk)
                win = self.widget(p, "CalA")
                time.sleep(settle)
                x, y, w, h = geometry(win)
                drag(win, -150, 80)
                self.assertTrue(wait_for(lambda: "Left=1000" not in desk_dat(self.data), timeout=5), desk_dat(self.data))
                moved = geometry(win)
                self.assertLess(moved[0], x - 50)
                self.quit(p)
                self.assertEqual(stored_place(self.data, "CalA"), moved[:2])
                p = self.start()
                win = self.widget(p, "CalA")
                self.assertTrue(wait_for(lambda: geometry(win)[:2] == moved[:2]), (geometry(win), moved))
                self.quit(p)

    def test_each_drag_moves_its_own_widget(self):
        # Once: after one drag, the next press (on another widget, on the desktop) moved the
        # widget dragged before, which the window manager kept following the pointer.
        for compositor in (False, True):
            with self.subTest(compositor=compositor):
                cm = subprocess.Popen(["xcompmgr"]) if compositor else None
                try:
                    self.drag_two_widgets()
                finally:
                    if cm:
                        cm.terminate()
                        cm.wait()

    def drag_two_widgets(self):
        p = self.start_desk("[FrmDeskDay]\nLeft=40\nTop=40\n[CalA]\nWndType=5\nLeft=600\nTop=40\n")
        day, cal = self.widget(p, "FrmDeskDay"), self.widget(p, "CalA")
        time.sleep(1.5)

        def still(win, where):
            time.sleep(1)
            self.assertEqual(geometry(win)[:2], where[:2])

        def dropped(win, before, dx, dy):
            # The window manager takes over after the first step of the drag.
            after = geometry(win)
            self.assertLessEqual(abs(after[0] - (before[0] + dx)), abs(dx) // 10 + 2, (before, after))
            self.assertLessEqual(abs(after[1] - (before[1] + dy)), abs(dy) // 10 + 2, (before, after))
            return after

        before = geometry(day)
        drag(day, 150, 300)
        self.assertTrue(wait_for(lambda: stored_place(self.data, "FrmDeskDay") == geometry(day)[:2]
                                 and geometry(day)[:2] != before[:2], timeout=5), desk_dat(self.data))
        day_at = dropped(day, before, 150, 300)

        # A press on the calendar moves neither widget.
        c = geometry(cal)
        click(c[0] + c[2] // 2, c[1] + c[3] // 2)
        still(day, day_at)
        still(cal, c)

        # Dragging the calendar's title moves the calendar only.
        drag(cal, -250, 330)
        self.assertTrue(wait_for(lambda: stored_place(self.data, "CalA") == geometry(cal)[:2]
                                 and geometry(cal)[:2] != c[:2], timeout=5), desk_dat(self.data))
        cal_at = dropped(cal, c, -250, 330)
        still(day, day_at)

        # A click on the empty desktop, then the pointer over both widgets, moves nothing.
        area = work_area()
        free = next((px, py) for px in range(area[0] + 5, area[0] + area[2], 40)
                    for py in range(area[1] + 5, area[1] + area[3], 40)
                    if not overlap((px, py, 1, 1), day_at) and not overlap((px, py, 1, 1), cal_at))
        click(*free)
        for r in (day_at, cal_at):
            subprocess.run(["xdotool", "mousemove", str(r[0] + r[2] // 2), str(r[1] + r[3] // 2)], check=True)
            time.sleep(0.3)
        still(day, day_at)
        still(cal, cal_at)

        self.quit(p)
        self.assertEqual(stored_place(self.data, "FrmDeskDay"), day_at[:2])
        self.assertEqual(stored_place(self.data, "CalA"), cal_at[:2])
        p = self.start()
        day, cal = self.widget(p, "FrmDeskDay"), self.widget(p, "CalA")
        self.assertTrue(wait_for(lambda: geometry(day)[:2] == day_at[:2] and geometry(cal)[:2] == cal_at[:2]),
                        (geometry(day), day_at, geometry(cal), cal_at))
        self.quit(p)

    def test_drag_stays_in_the_work_area(self):
        p = self.start_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=700\nTop=300\n")
        win = self.widget(p, "CalA")
        time.sleep(1)
        drag(win, 500, 300)
        area = work_area()
        self.assertTrue(wait_for(lambda: stored_place(self.data, "CalA") not in (None, (700, 300)), timeout=5))
        self.assertTrue(wait_for(lambda: inside(geometry(win), area)), (geometry(win), area))
        self.assertTrue(wait_for(lambda: stored_place(self.data, "CalA") == geometry(win)[:2]),
                        (desk_dat(self.data), geometry(win)))

    def test_first_start_lays_widgets_side_by_side(self):
        write_config(self.data, QUIET + "StartMin=-1\n[Weather]\nisClosed=-1\n")
        p = self.start()
        day = self.widget(p, "FrmDeskDay")
        guid = r"^\{[0-9A-F-]{36}\}$"
        self.assertTrue(wait_for(lambda: len(windows(guid, p.pid)) == 3, timeout=15), windows(guid, p.pid))
        time.sleep(2)
        wins = [day] + windows(guid, p.pid)
        rects = {w: geometry(w) for w in wins}
        subprocess.run(["import", "-window", "root", "/tmp/first.png"])
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "first-start.png")])
        area = work_area()
        for w, r in rects.items():
            self.assertTrue(inside(r, area), (r, area))
        for i, a in enumerate(wins):
            for b in wins[i + 1:]:
                self.assertFalse(overlap(rects[a], rects[b]), (rects[a], rects[b]))
        # The laid-out places are kept: the next start shows the same desk.
        names = {w: subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True).stdout.strip()
                 for w in wins}
        self.quit(p)
        for w, r in rects.items():
            self.assertEqual(stored_place(self.data, names[w]), r[:2], names[w])
        p = self.start()
        for w, r in rects.items():
            again = self.widget(p, braces(names[w]))
            self.assertTrue(wait_for(lambda: geometry(again)[:2] == r[:2]), (names[w], geometry(again), r))
        self.quit(p)

    def test_new_clock_opens_at_a_free_place(self):
        write_config(self.data, QUIET + "[Weather]\nisClosed=-1\n")
        # The old default place and the top of the right edge are taken.
        area = work_area()
        self.write_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=200\nTop=300\n"
                        f"[CalB]\nWndType=5\nLeft={area[0] + area[2] - 410}\nTop={area[1] + 10}\n")
        p = self.start()
        main = self.wait_window(p)[0]
        taken = [geometry(self.widget(p, "CalA")), geometry(self.widget(p, "CalB"))]
        seen = set()

        def clocks():
            return [name for name, keys in desk_sections(self.data).items()
                    if keys.get("WndType") == "0" and name != "FrmDeskDay"]
        for n in range(2):
            subprocess.run(["xdotool", "windowactivate", "--sync", main], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "key", "--window", main, "alt+d"], check=True)
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "Down", "Return"], check=True)
            self.assertTrue(wait_for(lambda: len(clocks()) == n + 1), desk_dat(self.data))
            new = (set(clocks()) - seen).pop()
            seen.add(new)
            clock = self.widget(p, braces(new))
            time.sleep(1)
            r = geometry(clock)
            self.assertTrue(inside(r, area), (r, area))
            for t in taken:
                self.assertFalse(overlap(r, t), (r, t))
            self.assertEqual(stored_place(self.data, new), r[:2])
            taken.append(r)
        self.quit(p)

    def test_place_off_every_screen_is_brought_in(self):
        p = self.start_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=5000\nTop=200\n")
        win = self.widget(p, "CalA")
        out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
        sw, sh = map(int, re.search(r"dimensions:\s+(\d+)x(\d+)", out).groups())
        self.assertTrue(wait_for(lambda: geometry(win)[0] + geometry(win)[2] <= sw))
        self.quit(p)
        self.assertIn("Left=5000", desk_dat(self.data))

    def test_show_desktop_gives_every_window_back(self):
        # Once the embedded widget came back by asking the window manager to activate it:
        # that ended "show desktop" for it alone and minimised every other window, the
        # other widgets and other programs' windows alike, with no way back.
        kept = self.other_program("kept", "260x100+40+560")
        mini = self.other_program("mini", "260x100+340+560")
        subprocess.run(["xdotool", "windowminimize", "--sync", mini], check=True)
        self.assertTrue(wait_for(lambda: iconic(mini)))
        p = self.start_desk("[FrmDeskDay]\nShow=0\n"
                            "[CalOrg]\nWndType=5\nLeft=20\nTop=20\nOrg=-1\n"
                            "[CalTop]\nWndType=5\nLeft=440\nTop=20\nOrg=0\nOnTop=-1\n"
                            "[CalEmbed]\nWndType=5\nLeft=860\nTop=20\nOrg=0\nEmbed=-1\n")
        wins = {name: self.widget(p, name) for name in ("CalOrg", "CalTop", "CalEmbed")}
        time.sleep(1)
        for _ in range(2):
            show_desktop(True)
            self.assertTrue(wait_for(lambda: not viewable(kept) and not viewable(wins["CalOrg"]), timeout=5))
            time.sleep(2.5)
            self.assertTrue(viewable(wins["CalEmbed"]))
            self.assertFalse(viewable(kept) or viewable(wins["CalOrg"]) or viewable(wins["CalTop"]))
            show_desktop(False)
            back = [kept] + list(wins.values())
            self.assertTrue(wait_for(lambda: all(viewable(w) for w in back), timeout=5),
                            {w: viewable(w) for w in back})
            self.assertTrue(iconic(mini))
            self.assertTrue(wait_for(lambda: "_NET_WM_STATE_BELOW" in net_wm_state(wins["CalEmbed"])))
            self.assertIn("_NET_WM_STATE_ABOVE", net_wm_state(wins["CalTop"]))
        self.quit(p)

    def test_show_all_brings_back_a_minimised_widget(self):
        # A widget has no taskbar entry: minimised by the window manager, only
        # "显示所有桌面窗口" can bring it back.
        write_config(self.data, QUIET + "[Weather]\nisClosed=-1\n")
        self.write_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=40\nTop=300\n")
        p = self.start()
        main = self.wait_window(p)[0]
        cal = self.widget(p, "CalA")
        subprocess.run(["xdotool", "windowminimize", "--sync", cal], check=True)
        self.assertTrue(wait_for(lambda: iconic(cal)))
        for _ in range(2):  # 隐藏所有桌面窗口, then 显示所有桌面窗口
            subprocess.run(["xdotool", "windowactivate", "--sync", main], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "key", "--window", main, "alt+d"], check=True)
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "Up", "Up", "Return"], check=True)
            time.sleep(1)
        self.assertTrue(wait_for(lambda: viewable(cal) and not iconic(cal), timeout=5))
        self.quit(p)

    def test_widgets_open_below_windows_already_open(self):
        other = int(self.other_program("before", "600x420+60+60"))
        p = self.start_desk("[FrmDeskDay]\nShow=0\n"
                            "[CalOrg]\nWndType=5\nLeft=100\nTop=120\n"
                            "[NoteA]\nWndType=3\nLeft=300\nTop=200\n"
                            "[CalTop]\nWndType=5\nLeft=520\nTop=120\nOrg=0\nOnTop=-1\n")
        org, note, top = (int(self.widget(p, n)) for n in ("CalOrg", "NoteA", "CalTop"))
        time.sleep(1.5)
        order = stacking()
        self.assertLess(order.index(org), order.index(other), order)
        self.assertLess(order.index(note), order.index(other), order)
        self.assertGreater(order.index(top), order.index(other), order)
        self.assertEqual(root_pixel(110, 130), OTHER)
        self.quit(p)

    def test_without_compositor_nothing_is_painted_over_other_windows(self):
        # Once the clear and see-through parts showed a copy of the wallpaper over the
        # window below. On top, so the widgets stand over the other program's window.
        self.other_program("under", "1000x600+40+40")
        p = self.start_desk("[FrmDeskDay]\nShow=0\n"
                            "[CalA]\nWndType=5\nLeft=100\nTop=120\nOrg=0\nOnTop=-1\nTheme=0\nAlpha=0\n"
                            "[CalB]\nWndType=5\nLeft=560\nTop=120\nOrg=0\nOnTop=-1\nTheme=3\nAlpha=60\n")
        for name in ("CalA", "CalB"):
            win = self.widget(p, name)
            time.sleep(1.5)
            x, y, w, h = geometry(win)
            if SHOTS:
                os.makedirs(SHOTS, exist_ok=True)
                subprocess.run(["import", "-window", "root", "-crop", f"{w + 40}x{h + 40}+{x - 20}+{y - 20}",
                                os.path.join(SHOTS, f"over-window-{name}.png")])
            for corner in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
                self.assertEqual(root_pixel(*corner), OTHER, (name, corner))
            middle = [root_pixel(x + w // 2, y + h * i // 8) for i in range(1, 8)]
            self.assertNotIn(WALL, middle, name)
            self.assertFalse(all(m == OTHER for m in middle), name)
        # A compositor that starts gives the see-through look back.
        x, y, w, h = geometry(win)
        solid = root_pixel(x + w // 2, y + h // 2)
        cm = subprocess.Popen(["xcompmgr"])
        try:
            self.assertTrue(wait_for(lambda: root_pixel(x + w // 2, y + h // 2) != solid, timeout=5), solid)
            self.assertEqual(root_pixel(x, y), OTHER)
        finally:
            cm.terminate()
            cm.wait()
        self.quit(p)

    def test_new_note_takes_the_keyboard_and_stays_below_the_program(self):
        write_config(self.data, QUIET + "[Weather]\nisClosed=-1\n")
        self.write_desk("[FrmDeskDay]\nShow=0\n")
        p = self.start()
        main = self.wait_window(p)[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", main], check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "--window", main, "alt+d"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        notes = wait_for(lambda: [n for n, k in desk_sections(self.data).items() if k.get("WndType") == "3"])
        self.assertEqual(len(notes), 1, desk_dat(self.data))
        note = int(self.widget(p, braces(notes[0])))
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", "--delay", "60", "note 1"], check=True)
        typed = "note 1".encode().hex().upper()
        self.assertTrue(wait_for(lambda: typed in desk_dat(self.data).upper(), timeout=5), desk_dat(self.data))
        # The program's own windows go over a note that is not "总在最前面".
        subprocess.run(["xdotool", "windowactivate", "--sync", main], check=True)
        time.sleep(0.5)
        self.assertGreater(stacking().index(int(main)), stacking().index(note))
        subprocess.run(["xdotool", "key", "--window", main, "alt+o"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Up", "Return"], check=True)
        options = self.wait_window(p, "^选项$")[0]
        time.sleep(0.5)
        self.assertGreater(stacking().index(int(options)), stacking().index(note))
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        self.quit(p)


if __name__ == "__main__":
    unittest.main()
