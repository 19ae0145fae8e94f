#!/usr/bin/env python3
"""Writes tests/merge/fixtures/postal_addresses.tsv: 200 real addresses from all 47 prefectures,
written the ways users write them, each with the 7-digit code the source data gives for it.

The addresses and their expected codes come from data/postal/ken_all.csv.xz alone (never from
the program's own lookups): a town is taken only when the source makes its code unambiguous for
the address written (the town has one entry, or the block number lies in the range of exactly
one entry's simple "（N～M丁目）" condition).

Usage: make_postal_address_table.py [SOURCE.csv.xz [OUT.tsv]]
Columns: address, code given with it (may be empty), expected 7-digit code, writing style.
"""

import collections
import csv
import lzma
import os
import random
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FULL = str.maketrans("0123456789", "０１２３４５６７８９")
KANJI = "〇一二三四五六七八九"
PLAIN_TOWN = re.compile(r"^[^0-9０-９一二三四五六七八九十〇（）、・「」〔〕～\-－ー　 ]+$")
RANGE = re.compile(r"^（([０-９]+)～([０-９]+)丁目）$")


def to_int(s):
    return int(s.translate(str.maketrans("０１２３４５６７８９", "0123456789")))


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data/postal/ken_all.csv.xz")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "tests/merge/fixtures/postal_addresses.tsv")
    with lzma.open(src, "rt", encoding="utf-8") as f:
        rows = [tuple(r) for r in csv.reader(f)]
    towns = collections.defaultdict(list)     # (pref, city, town) → rows
    city_prefs = collections.defaultdict(set)  # city → prefectures
    city_towns = collections.defaultdict(set)  # (pref, city) → towns
    for r in rows:
        zip7, pref, county, city, town, cond = r
        towns[(pref, city, town)].append(r)
        city_prefs[city].add(pref)
        city_towns[(pref, city)].add(town)

    def clean_town(pref, city, town):
        # A name the table can write plainly, not the start of another town of the city (the
        # lookup takes the longest town name that the address starts with).
        return (PLAIN_TOWN.match(town) and town != "以下に掲載がない場合" and "一円" not in town
                and not any(o != town and o.startswith(town) for o in city_towns[(pref, city)]))

    single = collections.defaultdict(list)  # pref → unambiguous single-entry towns
    ranged = []
    for (pref, city, town), rs in towns.items():
        if not clean_town(pref, city, town):
            continue
        if len(rs) == 1 and rs[0][5] == "":
            single[pref].append(rs[0])
        elif len(rs) >= 2 and all(RANGE.match(r[5]) or r[5] == "（その他）" for r in rs):
            ranged.append(rs)

    rnd = random.Random(2226)
    styles = ["full-width", "hyphen", "kanji", "oaza", "ke", "no-pref", "old-code", "no-county"]
    table = []
    prefs = sorted(single)
    assert len(prefs) == 47, len(prefs)
    n = 0
    while len(table) < 188:
        pref = prefs[n % 47]
        style = styles[n % len(styles)]
        n += 1
        cands = single[pref]
        pick = None
        for _ in range(400):
            r = rnd.choice(cands)
            zip7, _, county, city, town, _ = r
            if style == "ke" and not re.search("[ケが]", town):
                continue
            if style == "oaza" and (re.search("[町字大]", town) or any(
                    o.startswith("大") for o in city_towns[(pref, city)])):
                continue
            if style == "no-pref" and len(city_prefs[city]) != 1:
                continue
            if style == "no-county" and not county:
                continue
            if style == "kanji" and any(c in town for c in "番丁"):
                continue
            pick = r
            break
        if pick is None:
            style = "hyphen"
            pick = rnd.choice(cands)
        zip7, _, county, city, town, _ = pick
        cc = county + city
        a, b, c = rnd.randint(1, 9), rnd.randint(1, 30), rnd.randint(1, 20)
        code = ""
        if style == "full-width":
            addr = f"{pref}{cc}{town}{a}丁目{b}番{c}号".translate(FULL)
        elif style == "hyphen":
            addr = f"{pref}{cc}{town}{a}-{b}-{c}"
        elif style == "kanji":
            addr = f"{pref}{cc}{town}{KANJI[a]}丁目{b}-{c}"
        elif style == "oaza":
            addr = f"{pref}{cc}大字{town}{b * 10 + c}番地"
        elif style == "ke":
            t = town.replace("ケ", "ヶ") if "ケ" in town else town.replace("が", "ケ")
            addr = f"{pref}{cc}{t}{a}-{b}"
        elif style == "no-pref":
            addr = f"{cc}{town}{a}-{b}"
        elif style == "old-code":
            addr, code = f"{cc}{town}{a}-{b}", zip7[:3]
            if len({r[1] for r in rows if r[0].startswith(code)}) != 1:
                addr = f"{pref}{cc}{town}{a}-{b}"  # the old code alone names no prefecture
        else:  # no-county
            addr = f"{pref}{city}{town}{a}番地{b}".translate(FULL)
        table.append((addr, code, zip7, style))
    rnd.shuffle(ranged)
    for rs in ranged * 3:
        if len(table) == 200:
            break
        r = rnd.choice([r for r in rs if r[5] != "（その他）"])
        m = RANGE.match(r[5])
        lo, hi = to_int(m.group(1)), to_int(m.group(2))
        k = rnd.randint(lo, hi)
        # The block number must lie in this entry's range alone.
        hits = [o for o in rs if RANGE.match(o[5]) and
                to_int(RANGE.match(o[5]).group(1)) <= k <= to_int(RANGE.match(o[5]).group(2))]
        if len(hits) != 1:
            continue
        zip7, pref, county, city, town, _ = r
        table.append((f"{pref}{county}{city}{town}{k}丁目{rnd.randint(1, 20)}-{rnd.randint(1, 9)}", "", zip7, "block-range"))
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write("# address\tcode\texpected\tstyle  (made by tools/make_postal_address_table.py from data/postal)\n")
        for row in table:
            f.write("\t".join(row) + "\n")
    print(len(table), "addresses,", len({r[0][:3] for r in table}), file=sys.stderr)


if __name__ == "__main__":
    main()
