#!/usr/bin/env python3
"""Writes the paper catalogue sources data/papers/PAPER0.txt and PAPER1.txt.

The sources are the paper definition text form (UTF-8 with a byte order mark), one record per
paper; the build turns them into the binary PAPER0.PPR / PAPER1.PPR with
`moribantera-cli convert-papers`. This script is how the sources were first laid out: the
committed sources are what the build reads, so a paper may as well be edited there by hand.

Product numbers: two letters for the series, a hyphen, four digits and an optional one-letter
suffix for a variant with the same layout.
  MB-2vff  A4 labels (v: 0 ノーカット, 1 余白付き, 2 second size, 3 角丸, 4 丸型; ff: faces)
  MB-3vff  B5 labels, MB-4vff A5 labels, MB-7xxx mixed label sizes on one sheet
  MC-1xxx  名刺, MC-3xxx カード
  MH-1xxx  ハガキ
  MD-5xxx  CD・DVD
  MI-6xxx  インデックス
  MP-8xxx  single sheets and envelopes with a printable area
Variant suffixes (listed in SearchName only): N renewed edition, L 徳用 pack, G 光沢, T 透明,
W 耐水.

Lengths are millimetres; every repeated layout is centred on its sheet (margins computed here,
to 0.01 mm).
"""

from decimal import Decimal
import os
import sys

SHEETS = {
    "A4": (210, 297),
    "B5": (182, 257),
    "A5": (148, 210),
    "ハガキ": (100, 148),
    "往復ハガキ": (148, 200),
    "名刺": (91, 55),
}


def h(mm):
    """Millimetres (number or text) to hundredths."""
    v = Decimal(str(mm)) * 100
    if v != v.to_integral_value():
        raise ValueError(f"{mm}: more than two decimals")
    return int(v)


def mm(v):
    """Hundredths to the shortest millimetre text."""
    d = (Decimal(v) / 100).normalize()
    s = format(d, "f")
    return s


def dim(v):
    return mm(h(v))


class Paper:
    def __init__(self, pn, name, family, uses, variants=""):
        self.pn = pn
        self.name = name
        self.family = family  # group in PAPER0
        self.uses = uses  # group in PAPER1 (None: not listed there)
        self.variants = variants

    def search_name(self):
        fields = []
        for code in [self.pn] + [self.pn + s for s in self.variants]:
            fields += [code, code.replace("-", "")]
        return "/".join(fields)


class Repeated(Paper):
    def __init__(self, pn, sheet, cols, rows, w, h_, gx=0, gy=0, kind="", family=None, uses=None, variants="",
                 size=None, title=None):
        pw, ph = size or SHEETS[sheet]
        self.pw, self.ph = h(pw), h(ph)
        self.cols, self.rows = cols, rows
        self.w, self.h = h(w), h(h_)
        self.gx, self.gy = h(gx), h(gy)
        spare_x = self.pw - cols * self.w - (cols - 1) * self.gx
        spare_y = self.ph - rows * self.h - (rows - 1) * self.gy
        if spare_x < 0 or spare_y < 0:
            raise ValueError(f"{pn}: labels do not fit")
        self.left, self.top = spare_x // 2, spare_y // 2
        if kind == "":
            kind = "ノーカット" if spare_x == 0 and spare_y == 0 and gx == 0 and gy == 0 else "余白付き"
        faces = cols * rows
        label = f"{dim(w)}×{dim(h_)}mm"
        name = title or f"{pn} {sheet} {faces}面 {label} {kind}"
        super().__init__(pn, name, family or f"{sheet} ラベル", uses, variants)

    def record(self):
        return [
            ("TopMargin", mm(self.top)),
            ("LeftMargin", mm(self.left)),
            ("RightMargin", mm(self.gx)),  # the gap between columns
            ("BottomMargin", mm(self.gy)),  # the gap between rows
            ("CardWidth", mm(self.w)),
            ("CardHeight", mm(self.h)),
            ("CardV", str(self.rows)),
            ("CardH", str(self.cols)),
            ("Rotate", "0"),
        ]


class Free(Paper):
    def __init__(self, pn, name, family, uses, sheet, labels, variants=""):
        self.pw, self.ph = (h(x) for x in SHEETS[sheet])
        self.labels = [tuple(h(x) for x in l) for l in labels]
        super().__init__(pn, name, family, uses, variants)

    def record(self):
        out = [("Label Count", str(len(self.labels)))]
        for i, (x, y, w, h_) in enumerate(self.labels, 1):
            out += [("Label Number", str(i)), ("Label Left", mm(x)), ("Label Top", mm(y)),
                    ("Label Width", mm(w)), ("Label Height", mm(h_))]
        return out


class Single(Paper):
    def __init__(self, pn, name, family, uses, size, area, variants=""):
        self.pw, self.ph = (h(x) for x in size)
        self.area = tuple(h(x) for x in area)
        super().__init__(pn, name, family, uses, variants)

    def record(self):
        l, t, r, b = self.area
        return [("PrintLeft", mm(l)), ("PrintTop", mm(t)), ("PrintRight", mm(r)), ("PrintBottom", mm(b))]


def grid(x0, y0, cols, rows, w, h_, gx, gy):
    """Label rectangles of a block, row by row."""
    x0, y0, w, h_, gx, gy = (Decimal(str(v)) for v in (x0, y0, w, h_, gx, gy))
    return [(x0 + c * (w + gx), y0 + r * (h_ + gy), w, h_) for r in range(rows) for c in range(cols)]


def a4_labels():
    ADDR, SIGN, IDX = "宛名ラベル", "表示ラベル", "インデックス"
    P = []
    # faces: (ノーカット layout, 余白付き layout, second size or None); a layout is
    # (cols, rows, w, h, gap x, gap y, use, variants)
    table = [
        (1, (1, 1, 210, 297, 0, 0, SIGN, "GW"), (1, 1, 200, 287, 0, 0, SIGN, "G"), None),
        (2, (1, 2, 210, 148.5, 0, 0, SIGN, "W"), (1, 2, 190, 135, 0, 5, SIGN, ""), (1, 2, 199.6, 143.5, 0, 0, SIGN, "")),
        (4, (2, 2, 105, 148.5, 0, 0, SIGN, "T"), (2, 2, 95, 137, 5, 5, SIGN, ""), (2, 2, 99.1, 139, 2.5, 0, SIGN, "")),
        (6, (2, 3, 105, 99, 0, 0, SIGN, ""), (2, 3, 99.1, 93.1, 2.5, 0, SIGN, ""), (2, 3, 90, 90, 10, 5, SIGN, "")),
        (8, (2, 4, 105, 74.25, 0, 0, ADDR, ""), (2, 4, 99.1, 67.7, 2.5, 0, ADDR, ""), (2, 4, 96, 68, 4, 2, ADDR, "")),
        (10, (2, 5, 105, 59.4, 0, 0, ADDR, "N"), (2, 5, 86.4, 50.8, 0, 0, ADDR, "NL"), (2, 5, 99.1, 57, 2.5, 0, ADDR, "")),
        (12, (2, 6, 105, 49.5, 0, 0, ADDR, "NL"), (2, 6, 86.4, 42.3, 0, 0, ADDR, "NLW"), (2, 6, 83.8, 45, 5, 2, ADDR, "")),
        (14, (2, 7, 105, 42.3, 0, 0, ADDR, ""), (2, 7, 99.1, 38.1, 2.5, 0, ADDR, ""), (2, 7, 86.4, 38.1, 0, 3, ADDR, "")),
        (16, (2, 8, 105, 37.12, 0, 0, ADDR, ""), (2, 8, 99.1, 33.9, 2.5, 0, ADDR, ""), (2, 8, 99.1, 34, 2.5, 0, ADDR, "")),
        (18, (3, 6, 70, 49.5, 0, 0, ADDR, "N"), (3, 6, 63.5, 46.6, 2.5, 0, ADDR, ""), (3, 6, 66, 46.6, 0, 0, ADDR, "")),
        (20, (2, 10, 105, 29.7, 0, 0, ADDR, ""), (2, 10, 99.1, 25.4, 2.5, 0, ADDR, ""), (4, 5, 48.3, 50.8, 0, 0, SIGN, "")),
        (21, (3, 7, 70, 42.3, 0, 0, ADDR, "NLT"), (3, 7, 63.5, 38.1, 2.5, 0, ADDR, "L"), (3, 7, 70, 38.1, 0, 0, ADDR, "")),
        (24, (4, 6, 52.5, 49.5, 0, 0, ADDR, "N"), (3, 8, 63.5, 33.9, 2.5, 0, ADDR, "NLW"), (3, 8, 66, 33.9, 0, 0, ADDR, "")),
        (27, (3, 9, 70, 33, 0, 0, SIGN, ""), (3, 9, 63.5, 29.6, 2.5, 0, SIGN, ""), (3, 9, 70, 31, 0, 0, SIGN, "")),
        (28, (4, 7, 52.5, 42.3, 0, 0, SIGN, ""), (4, 7, 48.3, 38.1, 0, 0, SIGN, ""), (4, 7, 50, 38, 2, 2, SIGN, "")),
        (33, (3, 11, 70, 27, 0, 0, SIGN, ""), (3, 11, 63.5, 24.3, 2.5, 0, SIGN, ""), (3, 11, 66, 24.5, 0, 0, SIGN, "")),
        (40, (4, 10, 52.5, 29.7, 0, 0, SIGN, "L"), (4, 10, 48.3, 25.4, 0, 0, SIGN, ""), (4, 10, 48.5, 25.4, 0, 0, SIGN, "")),
        (44, (4, 11, 52.5, 27, 0, 0, SIGN, ""), (4, 11, 48.3, 25.4, 0, 0, SIGN, "NL"), (4, 11, 50, 25, 2, 0, SIGN, "")),
        (65, (5, 13, 42, 22.84, 0, 0, SIGN, ""), (5, 13, 38.1, 21.2, 2.5, 0, SIGN, "NT"), (5, 13, 38, 21, 2, 0, SIGN, "")),
        (84, (7, 12, 30, 24.75, 0, 0, SIGN, ""), (7, 12, 25.4, 21.2, 2.5, 0, SIGN, ""), (4, 21, 46, 11.1, 5, 0, SIGN, "")),
    ]
    for faces, nocut, margin, second in table:
        for v, layout in ((0, nocut), (1, margin), (2, second)):
            if layout is None:
                continue
            cols, rows, w, h_, gx, gy, use, variants = layout
            pn = f"MB-2{v}{faces:02d}"
            kind = "ノーカット" if v == 0 else "余白付き"
            P.append(Repeated(pn, "A4", cols, rows, w, h_, gx, gy, kind, uses=use, variants=variants))
    # A few layouts beyond the common face counts.
    P.append(Repeated("MB-2130", "A4", 3, 10, 70, 25.4, 0, 0, "余白付き", uses=ADDR))
    P.append(Repeated("MB-2056", "A4", 4, 14, 52.5, 21.2, 0, 0, "ノーカット", uses=SIGN))
    P.append(Repeated("MB-2180", "A4", 5, 16, 35.6, 16.9, 2.5, 0, "余白付き", uses=SIGN))
    # Rounded corners need gaps between the labels.
    for pn, cols, rows, w, h_, gx, gy, use in [
        ("MB-2310", 2, 5, 83.8, 50.8, 5, 0, ADDR),
        ("MB-2312", 2, 6, 83.8, 42.3, 2.5, 0, ADDR),
        ("MB-2318", 3, 6, 62, 42, 4, 3, ADDR),
        ("MB-2324", 3, 8, 62, 31, 4, 2.5, ADDR),
        ("MB-2344", 4, 11, 46, 22, 3, 2.5, SIGN),
    ]:
        P.append(Repeated(pn, "A4", cols, rows, w, h_, gx, gy, "角丸", uses=use))
    # Round labels: the bounding square of each circle.
    for pn, cols, rows, d, gx, gy in [
        ("MB-2412", 3, 4, 60, 5, 5),
        ("MB-2415", 3, 5, 50, 6, 6),
        ("MB-2424", 4, 6, 40, 6, 6),
        ("MB-2448", 6, 8, 30, 3, 3),
        ("MB-2499", 9, 11, 20, 2, 2),
    ]:
        faces = cols * rows
        P.append(Repeated(pn, "A4", cols, rows, d, d, gx, gy, family="A4 丸ラベル", uses=SIGN,
                          title=f"{pn} A4 {faces}面 丸型 φ{d}mm"))
    # Index labels for folders and tabs.
    for pn, cols, rows, w, h_, gx, gy in [
        ("MI-6136", 4, 9, 40, 25, 5, 5),
        ("MI-6140", 5, 8, 34, 27, 4, 6),
        ("MI-6160", 6, 10, 27, 23, 4, 4),
        ("MI-6196", 8, 12, 18, 16, 4, 6),
        ("MI-6206", 1, 6, 190, 40, 0, 5),
        ("MI-6212", 1, 12, 190, 18, 0, 4),
    ]:
        faces = cols * rows
        P.append(Repeated(pn, "A4", cols, rows, w, h_, gx, gy, family="インデックス", uses=IDX,
                          title=f"{pn} A4 {faces}面 {dim(w)}×{dim(h_)}mm インデックス"))
    return P


def b5_a5_labels():
    ADDR, SIGN = "宛名ラベル", "表示ラベル"
    P = []
    b5 = [
        (1, 0, (1, 1, 182, 257, 0, 0), SIGN),
        (1, 1, (1, 1, 172, 247, 0, 0), SIGN),
        (2, 0, (1, 2, 182, 128.5, 0, 0), SIGN),
        (2, 1, (1, 2, 172, 118, 0, 5), SIGN),
        (4, 0, (2, 2, 91, 128.5, 0, 0), SIGN),
        (4, 1, (2, 2, 84, 120, 4, 5), SIGN),
        (6, 0, (2, 3, 91, 85.66, 0, 0), SIGN),
        (8, 0, (2, 4, 91, 64.25, 0, 0), ADDR),
        (8, 1, (2, 4, 83.8, 60, 4, 0), ADDR),
        (10, 0, (2, 5, 91, 51.4, 0, 0), ADDR),
        (10, 1, (2, 5, 81, 48, 4, 0), ADDR),
        (12, 0, (2, 6, 91, 42.83, 0, 0), ADDR),
        (12, 1, (2, 6, 83.8, 38.1, 0, 0), ADDR),
        (16, 0, (2, 8, 91, 32.12, 0, 0), ADDR),
        (24, 0, (3, 8, 60.66, 32.12, 0, 0), SIGN),
        (44, 0, (4, 11, 45.5, 23.36, 0, 0), SIGN),
        (18, 1, (3, 6, 55, 38, 2, 0), ADDR),
        (21, 1, (3, 7, 55, 33, 2, 0), ADDR),
        (24, 1, (3, 8, 55, 28, 2, 0), SIGN),
        (40, 1, (4, 10, 42, 22, 2, 1), SIGN),
    ]
    for faces, v, (cols, rows, w, h_, gx, gy), use in b5:
        kind = "ノーカット" if v == 0 else "余白付き"
        P.append(Repeated(f"MB-3{v}{faces:02d}", "B5", cols, rows, w, h_, gx, gy, kind, uses=use))
    a5 = [
        (1, 0, (1, 1, 148, 210, 0, 0), SIGN),
        (1, 1, (1, 1, 138, 200, 0, 0), SIGN),
        (2, 0, (1, 2, 148, 105, 0, 0), SIGN),
        (2, 1, (1, 2, 138, 97, 0, 6), SIGN),
        (4, 0, (2, 2, 74, 105, 0, 0), SIGN),
        (4, 1, (2, 2, 67, 97, 4, 4), SIGN),
        (6, 0, (2, 3, 74, 70, 0, 0), ADDR),
        (8, 0, (2, 4, 74, 52.5, 0, 0), ADDR),
        (8, 1, (2, 4, 67, 46, 4, 4), ADDR),
        (10, 0, (2, 5, 74, 42, 0, 0), ADDR),
        (12, 1, (2, 6, 64, 31, 4, 2), ADDR),
        (16, 0, (2, 8, 74, 26.25, 0, 0), SIGN),
        (21, 1, (3, 7, 44, 25, 2, 2), SIGN),
    ]
    for faces, v, (cols, rows, w, h_, gx, gy), use in a5:
        kind = "ノーカット" if v == 0 else "余白付き"
        P.append(Repeated(f"MB-4{v}{faces:02d}", "A5", cols, rows, w, h_, gx, gy, kind, uses=use))
    return P


def cards_and_postcards():
    CARD, POST = "名刺・カード", "ハガキ"
    P = []
    P.append(Repeated("MC-1010", "A4", 2, 5, 91, 55, 0, 0, family="名刺", uses=CARD, variants="NGL",
                      title="MC-1010 名刺 A4 10面 91×55mm ミシン目"))
    P.append(Repeated("MC-1110", "A4", 2, 5, 91, 55, 8, 3, family="名刺", uses=CARD, variants="G",
                      title="MC-1110 名刺 A4 10面 91×55mm 余白付き"))
    P.append(Repeated("MC-1210", "A4", 2, 5, 91, 55, 8, 3, family="名刺", uses=CARD,
                      title="MC-1210 名刺 A4 10面 91×55mm 角丸"))
    P.append(Repeated("MC-1108", "A4", 2, 4, 91, 55, 8, 10, family="名刺", uses=CARD,
                      title="MC-1108 名刺 A4 8面 91×55mm 余白付き"))
    P.append(Repeated("MC-1009", "A4", 3, 3, 55, 91, 5, 4, family="名刺", uses=CARD,
                      title="MC-1009 名刺 A4 9面 55×91mm 縦型"))
    P.append(Repeated("MC-1004", "A4", 2, 2, 91, 110, 0, 0, family="名刺", uses=CARD,
                      title="MC-1004 名刺 A4 4面 91×110mm 二つ折り"))
    P.append(Repeated("MC-1008", "B5", 2, 4, 91, 55, 0, 0, family="名刺", uses=CARD,
                      title="MC-1008 名刺 B5 8面 91×55mm ミシン目"))
    P.append(Repeated("MC-1301", "名刺", 1, 1, 91, 55, 0, 0, family="名刺", uses=CARD,
                      title="MC-1301 名刺 単面 91×55mm"))
    P.append(Repeated("MC-3010", "A4", 2, 5, 85.6, 54, 0, 0, family="カード", uses=CARD,
                      title="MC-3010 カード A4 10面 85.6×54mm ミシン目"))
    P.append(Repeated("MC-3110", "A4", 2, 5, 85.6, 54, 10, 3, family="カード", uses=CARD, variants="G",
                      title="MC-3110 カード A4 10面 85.6×54mm 余白付き"))
    P.append(Repeated("MC-3108", "A4", 2, 4, 85.6, 54, 10, 10, family="カード", uses=CARD,
                      title="MC-3108 カード A4 8面 85.6×54mm 余白付き"))
    P.append(Repeated("MC-3208", "A4", 2, 4, 100, 70, 5, 3, family="カード", uses=CARD,
                      title="MC-3208 カード A4 8面 100×70mm 余白付き"))
    P.append(Repeated("MH-1001", "ハガキ", 1, 1, 100, 148, 0, 0, family="ハガキ", uses=POST, variants="GW",
                      title="MH-1001 ハガキ 1面 100×148mm"))
    P.append(Repeated("MH-1004", "A4", 2, 2, 100, 148, 0, 0, family="ハガキ", uses=POST, variants="G",
                      title="MH-1004 ハガキ A4 4面 100×148mm ミシン目"))
    P.append(Repeated("MH-1202", "往復ハガキ", 1, 2, 148, 100, 0, 0, family="ハガキ", uses=POST,
                      title="MH-1202 往復ハガキ 2面 148×100mm"))
    P.append(Repeated("MH-1302", "ハガキ", 1, 2, 90, 64, 0, 4, family="ハガキ", uses=POST,
                      title="MH-1302 ハガキサイズ ラベル 2面 90×64mm"))
    return P


def free_papers():
    DISC, IDX, ADDR = "CD・DVD", "インデックス", "宛名ラベル"
    P = []
    disc = 117
    P.append(Free("MD-5002", "MD-5002 CD・DVD A4 2面 φ117mm", "CD・DVD", DISC, "A4",
                  [(46.5, 21.5, disc, disc), (46.5, 158.5, disc, disc)], variants="NG"))
    P.append(Free("MD-5012", "MD-5012 CD・DVD A4 2面 φ116mm", "CD・DVD", DISC, "A4",
                  [(47, 22, 116, 116), (47, 159, 116, 116)]))
    P.append(Free("MD-5102", "MD-5102 CD・DVD A4 2面 φ117mm + 背ラベル 2枚", "CD・DVD", DISC, "A4",
                  [(15, 21.5, disc, disc), (15, 158.5, disc, disc), (150, 21, 8, 118), (150, 158, 8, 118)], variants="G"))
    P.append(Free("MD-5104", "MD-5104 CD・DVD A4 2面 φ117mm + インデックス 4枚", "CD・DVD", DISC, "A4",
                  [(12, 21.5, disc, disc), (12, 158.5, disc, disc), (145, 21, 8, 118), (160, 21, 8, 118),
                   (145, 158, 8, 118), (160, 158, 8, 118)]))
    P.append(Free("MD-5201", "MD-5201 CD・DVD 1面 φ117mm + ジャケット 121×120mm", "CD・DVD", DISC, "A4",
                  [(46.5, 15, disc, disc), (44.5, 147, 121, 120)], variants="G"))
    P.append(Free("MD-5301", "MD-5301 CDジャケット 表 121×120mm + 裏 151×118mm", "CD・DVD", DISC, "A4",
                  [(44.5, 20, 121, 120), (29.5, 155, 151, 118)]))
    P.append(Free("MD-5402", "MD-5402 DVD A4 2面 φ117mm + トールケース背 2枚 14×183mm", "CD・DVD", DISC, "A4",
                  [(10, 21.5, disc, disc), (10, 158.5, disc, disc), (150, 40, 14, 183), (172, 40, 14, 183)]))
    P.append(Repeated("MD-5501", "A4", 1, 1, 183, 272, 0, 0, family="CD・DVD", uses=DISC,
                      title="MD-5501 DVDトールケース ジャケット 1面 183×272mm"))
    P.append(Repeated("MD-5604", "A4", 2, 2, 100, 120, 3, 20, family="CD・DVD", uses=DISC,
                      title="MD-5604 CD・DVDスリムケース ジャケット 4面 100×120mm"))
    # File spine labels of two sizes on one sheet.
    P.append(Free("MI-6301", "MI-6301 ファイル背見出し A4 大 190×40mm 4枚 + 小 190×18mm 4枚", "インデックス", IDX, "A4",
                  grid(10, 15, 1, 4, 190, 40, 0, 5) + grid(10, 195, 1, 4, 190, 18, 0, 5)))
    P.append(Free("MI-6302", "MI-6302 ファイル背見出し A4 大 190×50mm 3枚 + 小 190×15mm 6枚", "インデックス", IDX, "A4",
                  grid(10, 16.5, 1, 3, 190, 50, 0, 3) + grid(10, 175.5, 1, 6, 190, 15, 0, 3)))
    P.append(Free("MI-6303", "MI-6303 インデックスラベル A4 大中小 57枚", "インデックス", IDX, "A4",
                  grid(12, 27.5, 5, 3, 34, 27, 4, 4) + grid(14, 126.5, 6, 3, 27, 23, 4, 4)
                  + grid(19, 213.5, 8, 3, 18, 16, 4, 4)))
    P.append(Free("MB-7001", "MB-7001 A4 宛名 86.4×42.3mm 8面 + 差出人 40×20mm 16面", "A4 ラベル", ADDR, "A4",
                  grid(16.1, 9.9, 2, 4, 86.4, 42.3, 5, 3) + grid(17.5, 198.1, 4, 4, 40, 20, 5, 3)))
    P.append(Free("MB-7002", "MB-7002 A4 宛名 99.1×67.7mm 2面 + 86.4×42.3mm 4面 + 差出人 40×20mm 16面", "A4 ラベル", ADDR, "A4",
                  grid(4.65, 15, 2, 1, 99.1, 67.7, 2.5, 0) + grid(16.1, 92.7, 2, 2, 86.4, 42.3, 5, 3)
                  + grid(17.5, 190.3, 4, 4, 40, 20, 5, 3)))
    return P


def single_sheets():
    SHEET = "封筒・用紙"
    P = []
    for pn, title, size, margin, variants in [
        ("MP-8001", "MP-8001 A4 単票 210×297mm", (210, 297), 5, "G"),
        ("MP-8011", "MP-8011 A4 写真用紙 単票 フチなし", (210, 297), 0, ""),
        ("MP-8002", "MP-8002 B5 単票 182×257mm", (182, 257), 5, ""),
        ("MP-8003", "MP-8003 A5 単票 148×210mm", (148, 210), 5, ""),
        ("MP-8101", "MP-8101 ハガキ 単票 100×148mm", (100, 148), 3, "G"),
        ("MP-8111", "MP-8111 ハガキ 写真用 単票 フチなし", (100, 148), 0, ""),
        ("MP-8102", "MP-8102 往復ハガキ 単票 148×200mm", (148, 200), 3, ""),
        ("MP-8121", "MP-8121 写真 L判 単票 89×127mm", (89, 127), 0, ""),
        ("MP-8122", "MP-8122 写真 2L判 単票 127×178mm", (127, 178), 0, ""),
    ]:
        w, h_ = size
        family = "ハガキ" if "ハガキ" in title else "単票用紙"
        use = "ハガキ" if family == "ハガキ" else SHEET
        P.append(Single(pn, title, family, use, size, (margin, margin, w - margin, h_ - margin), variants))
    # Envelopes: the flap is at the top; nothing is printed within 15 mm of it.
    for pn, title, size, area in [
        ("MP-8201", "MP-8201 封筒 長形3号 120×235mm", (120, 235), (8, 15, 112, 227)),
        ("MP-8202", "MP-8202 封筒 角形2号 240×332mm", (240, 332), (10, 20, 230, 322)),
        ("MP-8203", "MP-8203 封筒 長形4号 90×205mm", (90, 205), (6, 15, 84, 199)),
        ("MP-8204", "MP-8204 封筒 洋形2号 114×162mm", (114, 162), (8, 15, 106, 154)),
        ("MP-8205", "MP-8205 封筒 角形3号 216×277mm", (216, 277), (10, 20, 206, 267)),
        ("MP-8206", "MP-8206 封筒 長形40号 90×225mm", (90, 225), (6, 15, 84, 219)),
    ]:
        P.append(Single(pn, title, "封筒", SHEET, size, area))
    return P


def paper1_only():
    """Papers the use catalogue lists although they are not ours: the post office's own postcards."""
    return [
        Single("", "郵便ハガキ（日本郵便）100×148mm", None, "ハガキ", (100, 148), (3, 3, 97, 145)),
        Single("", "往復ハガキ（日本郵便）148×200mm", None, "ハガキ", (148, 200), (3, 3, 145, 197)),
    ]


def write_record(out, paper, group):
    out.append(f"Name={paper.name}")
    out.append(f"Group={group}")
    out.append("Label Type=" + {"Repeated": "0", "Free": "1", "Single": "2"}[type(paper).__name__])
    out.append(f"PaperHeight={mm(paper.ph)}")
    out.append(f"PaperWidth={mm(paper.pw)}")
    out.append("System=0")
    if paper.pn:
        out.append(f"SearchName={paper.search_name()}")
    for k, v in paper.record():
        out.append(f"{k}={v}")


def write_catalogue(path, title, groups):
    out = [f"[{title}]", "; モリバンテラ２ 用紙定義ファイルの原稿。ビルドで moribantera-cli convert-papers が",
           "; バイナリ形式（VDR-PP）に変換します。長さはミリメートル、RightMargin/BottomMargin は",
           "; ラベル間の横・縦の間隔、CardV は縦の枚数、CardH は横の枚数です。", ""]
    count = 0
    for group, papers in groups:
        out.append(f"; ---- {group} ----")
        for p in papers:
            write_record(out, p, group)
            out.append("")
            count += 1
    out.append("END")
    with open(path, "w", encoding="utf-8-sig", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    return count


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    papers = a4_labels() + b5_a5_labels() + cards_and_postcards() + free_papers() + single_sheets()
    pns = [p.pn for p in papers]
    dup = {x for x in pns if pns.count(x) > 1}
    if dup:
        sys.exit(f"duplicate product numbers: {sorted(dup)}")

    def grouped(key, items):
        groups = {}
        for p in items:
            g = key(p)
            if g:
                groups.setdefault(g, []).append(p)
        return list(groups.items())

    family_order = ["A4 ラベル", "A4 丸ラベル", "B5 ラベル", "A5 ラベル", "名刺", "カード", "ハガキ", "CD・DVD",
                    "インデックス", "単票用紙", "封筒"]
    fam = dict(grouped(lambda p: p.family, papers))
    use_order = ["宛名ラベル", "表示ラベル", "名刺・カード", "ハガキ", "インデックス", "CD・DVD", "封筒・用紙"]
    use = dict(grouped(lambda p: p.uses, papers + paper1_only()))
    assert set(fam) == set(family_order), set(fam) ^ set(family_order)
    assert set(use) == set(use_order), set(use) ^ set(use_order)
    dest = os.path.join(top, "data", "papers")
    os.makedirs(dest, exist_ok=True)
    n0 = write_catalogue(os.path.join(dest, "PAPER0.txt"), "用紙名で選択", [(g, fam[g]) for g in family_order])
    n1 = write_catalogue(os.path.join(dest, "PAPER1.txt"), "用途で選択", [(g, use[g]) for g in use_order])
    print(f"PAPER0: {n0} papers, PAPER1: {n1} papers")


if __name__ == "__main__":
    main()
