#!/usr/bin/env python3
"""End-to-end: desktop widgets under a real window manager, with and without a
compositor, over a wallpaper: window states, no taskbar entry, every workspace, "show
desktop", dragging stored in Desk.dat, a place off every screen, clear corners."""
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


def desk_dat(data):
    with open(os.path.join(data, "Data", "Desk.dat"), "rb") as f:
        return f.read().decode("gbk")


class DeskTest(RigCase):

    def write_desk(self, text):
        os.makedirs(os.path.join(self.data, "Data"), exist_ok=True)
        with open(os.path.join(self.data, "Data", "Desk.dat"), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("gbk"))

    def start_desk(self, desk):
        write_config(self.data, QUIET + "[Weather]\nisClosed=-1\n")
        self.write_desk(desk)
        p = self.start()
        self.wait_window(p)
        return p

    def widget(self, p, name):
        found = wait_for(lambda: windows(f"^{name}$", p.pid), timeout=15)
        self.assertTrue(found, f"no widget {name}")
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
        common = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"}
        expected = {"CalOrg": set(), "CalTop": {"_NET_WM_STATE_ABOVE"}, "CalEmbed": {"_NET_WM_STATE_BELOW"}}
        for name, layer in expected.items():
            win = self.widget(p, name)
            self.assertTrue(wait_for(lambda: net_wm_state(win) >= common | layer), (name, net_wm_state(win)))
            self.assertFalse(net_wm_state(win) & ({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW"} - layer), name)
        # "Show desktop" hides ordinary windows; the embedded widget stays on the desktop.
        embed = self.widget(p, "CalEmbed")
        show_desktop(True)
        time.sleep(2.5)
        self.assertTrue(wait_for(lambda: viewable(embed), timeout=5))
        show_desktop(False)

    def test_corners_show_the_wallpaper(self):
        for compositor in (False, True):
            with self.subTest(compositor=compositor):
                cm = subprocess.Popen(["xcompmgr"]) if compositor else None
                try:
                    time.sleep(0.5)
                    p = self.start_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=100\nTop=120\n")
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
        p = self.start_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=100\nTop=120\n")
        win = self.widget(p, "CalA")
        time.sleep(1)
        x, y, w, h = geometry(win)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + 20), "mousedown", "1"], check=True)
        for step in range(1, 11):
            subprocess.run(["xdotool", "mousemove", str(x + w // 2 + 15 * step), str(y + 20 + 8 * step)], check=True)
            time.sleep(0.05)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        self.assertTrue(wait_for(lambda: "Left=100" not in desk_dat(self.data), timeout=5), desk_dat(self.data))
        moved = geometry(win)
        self.assertGreater(moved[0], x + 50)
        self.quit(p)
        left = re.search(r"\[CalA\][^\[]*Left=(-?\d+)", desk_dat(self.data)).group(1)
        self.assertEqual(int(left), moved[0])
        p = self.start()
        win = self.widget(p, "CalA")
        self.assertTrue(wait_for(lambda: geometry(win)[:2] == moved[:2]), (geometry(win), moved))

    def test_place_off_every_screen_is_brought_in(self):
        p = self.start_desk("[FrmDeskDay]\nShow=0\n[CalA]\nWndType=5\nLeft=5000\nTop=200\n")
        win = self.widget(p, "CalA")
        out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
        sw, sh = map(int, re.search(r"dimensions:\s+(\d+)x(\d+)", out).groups())
        self.assertTrue(wait_for(lambda: geometry(win)[0] + geometry(win)[2] <= sw))
        self.quit(p)
        self.assertIn("Left=5000", desk_dat(self.data))


if __name__ == "__main__":
    unittest.main()
