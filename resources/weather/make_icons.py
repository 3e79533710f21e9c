#!/usr/bin/env python3
"""Writes the weather icons (SVG, 87 x 60) into this folder: one per weather code 00-31
and the night pictures NN_2 of 00, 01, 03 and 18. The build renders them to PNG. Run it
again after changing a picture here."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sun(x=30, y=22, r=11):
    rays = "".join(
        f'<line x1="{x}" y1="{y - r - 3}" x2="{x}" y2="{y - r - 8}" transform="rotate({a} {x} {y})"/>'
        for a in range(0, 360, 45))
    return (f'<g stroke="#f5a623" stroke-width="2.6" stroke-linecap="round">{rays}</g>'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="#ffc83d" stroke="#f08c00" stroke-width="1.5"/>')


def moon(x=32, y=22):
    return (f'<path d="M{x + 4} {y - 14} a14 14 0 1 0 10 22 a11 11 0 1 1 -10 -22z" fill="#fff3b0" '
            f'stroke="#d8b83a" stroke-width="1.5"/>'
            f'<circle cx="{x + 16}" cy="{y - 12}" r="1.3" fill="#fff3b0"/>'
            f'<circle cx="{x + 22}" cy="{y - 2}" r="1" fill="#fff3b0"/>')


def cloud(dx=0, dy=0, fill="#f4f7fb", stroke="#8a9bb0"):
    return (f'<path transform="translate({dx} {dy})" d="M24 44 h38 a10 10 0 0 0 0 -20 a14 14 0 0 0 -26 -5 '
            f'a11 11 0 0 0 -12 12 a7 7 0 0 0 0 13z" fill="{fill}" stroke="{stroke}" stroke-width="2"/>')


def dark_cloud():
    return cloud(-6, -6, "#b8c2cf", "#6d7b8d") + cloud(4, 0, "#8f9bab", "#5a6676")


def drops(n, colour="#2f80ed"):
    xs = [30, 40, 50, 60, 35, 45, 55][:n]
    ys = [49, 49, 49, 49, 55, 55, 55][:n]
    return "".join(f'<line x1="{x}" y1="{y}" x2="{x - 3}" y2="{y + 5}" stroke="{colour}" stroke-width="2.4" '
                   f'stroke-linecap="round"/>' for x, y in zip(xs, ys))


def flakes(n):
    pos = [(32, 52), (46, 52), (60, 52), (39, 57)][:n]
    out = ""
    for x, y in pos:
        out += "".join(f'<line x1="{x - 3.5}" y1="{y}" x2="{x + 3.5}" y2="{y}" transform="rotate({a} {x} {y})"/>'
                       for a in (0, 60, 120))
    return f'<g stroke="#5ab4e6" stroke-width="1.8" stroke-linecap="round">{out}</g>'


def bolt():
    return '<path d="M46 38 l-7 11 h6 l-4 10 l11 -14 h-6 l4 -7z" fill="#ffd23f" stroke="#e0a800" stroke-width="1"/>'


def hail():
    return "".join(f'<circle cx="{x}" cy="{y}" r="2.2" fill="#e8f4ff" stroke="#7aa7c7" stroke-width="1"/>'
                   for x, y in ((30, 52), (58, 52), (34, 58)))


def fog(dy=0):
    return "".join(f'<line x1="{x1}" y1="{y + dy}" x2="{x2}" y2="{y + dy}" stroke="#9aa5b1" stroke-width="3" '
                   f'stroke-linecap="round"/>'
                   for x1, x2, y in ((18, 66, 30), (24, 72, 38), (14, 60, 46), (22, 68, 54)))


def dust(colour, dark=False):
    swirl = (f'<path d="M20 40 q12 -22 34 -14 q14 6 4 16 q-8 7 -16 0" fill="none" stroke="{colour}" '
             f'stroke-width="{4 if dark else 3}" stroke-linecap="round"/>')
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="1.8" fill="{colour}"/>'
                   for x, y in ((16, 22), (28, 14), (66, 18), (70, 36), (62, 50), (24, 52), (40, 56)))
    return swirl + dots


def sand(colour):
    waves = "".join(f'<path d="M12 {y} q10 -6 20 0 t20 0 t20 0 t12 0" fill="none" stroke="{colour}" '
                    f'stroke-width="2.6" stroke-linecap="round"/>' for y in (22, 34, 46))
    return waves


def floating_dust():
    return "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#c9a26b" opacity="0.85"/>'
                   for x, y, r in ((20, 18, 2.5), (34, 28, 2), (50, 16, 3), (64, 30, 2.2), (26, 44, 3),
                                   (44, 42, 2), (60, 48, 2.6), (72, 20, 1.8)))


ICONS = {
    "00": sun(43, 30, 14),
    "00_2": moon(38, 30),
    "01": sun() + cloud(6, 6),
    "01_2": moon(26, 20) + cloud(6, 6),
    "02": dark_cloud(),
    "03": sun(26, 18, 9) + cloud(4, -2) + drops(3),
    "03_2": moon(22, 16) + cloud(4, -2) + drops(3),
    "04": cloud(0, -4) + bolt() + drops(2),
    "05": cloud(0, -4) + bolt() + hail(),
    "06": cloud(0, -4) + drops(2) + flakes(1),
    "07": cloud(0, -4) + drops(2),
    "08": cloud(0, -4) + drops(4),
    "09": cloud(0, -4) + drops(6),
    "10": dark_cloud() + drops(6, "#1c5fc2"),
    "11": dark_cloud() + drops(7, "#1c5fc2"),
    "12": dark_cloud() + drops(7, "#0b3d91"),
    "13": sun(26, 18, 9) + cloud(4, -2) + flakes(2),
    "14": cloud(0, -4) + flakes(1),
    "15": cloud(0, -4) + flakes(2),
    "16": cloud(0, -4) + flakes(3),
    "17": dark_cloud() + flakes(4),
    "18": fog(),
    "18_2": moon(56, 10) + fog(2),
    "19": cloud(0, -4) + drops(3, "#7fb8e6") + '<line x1="24" y1="58" x2="64" y2="58" stroke="#a9d6f5" '
                                             'stroke-width="3" stroke-linecap="round"/>',
    "20": dust("#b07a3a"),
    "21": cloud(0, -4) + drops(3),
    "22": cloud(0, -4) + drops(5),
    "23": dark_cloud() + drops(6),
    "24": dark_cloud() + drops(7, "#1c5fc2"),
    "25": dark_cloud() + drops(7, "#0b3d91"),
    "26": cloud(0, -4) + flakes(2),
    "27": cloud(0, -4) + flakes(3),
    "28": dark_cloud() + flakes(4),
    "29": floating_dust(),
    "30": sand("#c9a26b"),
    "31": dust("#7a4a1c", dark=True),
}

for name, body in ICONS.items():
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="87" height="60" viewBox="0 0 87 60">'
                + body + "</svg>\n")
