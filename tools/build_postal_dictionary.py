#!/usr/bin/env python3
"""Builds the postal-code dictionary, a read-only SQLite file, from data/postal/ken_all.csv.xz.

Usage: build_postal_dictionary.py SOURCE.csv.xz OUT.db

Table YUBIN: ID (entry number), Todoufuken, Shikucyouson, Cyouiki, ZIP5, ZIP7, Banchi, with the
ten lookup indexes by name, and Gun, the county of a county town (Shikucyouson is the name after
it).  ZIP5 is empty: the source has no old 3/5-digit codes, and the
program matches an old code as a prefix of the 7-digit codes.

Names are stored with ケ where the source writes ヶ (煤ヶ谷 → 煤ケ谷), as most of its names do: the
address search tries the ケ spelling of what the user wrote, so either spelling is found.

Entry numbers keep the order of the source, except that an entry whose condition is
"（その他）" ("all other block numbers") is numbered after every other entry, so that block-number
matching, which takes the entries of a town in entry-number order, tries it last.
"""

import csv
import io
import lzma
import os
import sqlite3
import sys

INDEXES = [
    ("iTodoufuken", "Todoufuken"),
    ("iShikucyouson", "Shikucyouson"),
    ("iZIP5", "ZIP5"),
    ("iZIP7", "ZIP7"),
    ("ixShikuCYou", "Shikucyouson, Cyouiki"),
    ("iTodoShiku", "Todoufuken, Shikucyouson"),
    ("iTodoCyou", "Todoufuken, Cyouiki"),
    ("iTodoCyouShiku", "Todoufuken, Cyouiki, Shikucyouson"),
    ("iTodoShikuCyou", "Todoufuken, Shikucyouson, Cyouiki"),
    ("iTodoShikuCyouID", "Todoufuken, Shikucyouson, Cyouiki, ID"),
]
LAST_GROUP = 500_000_000


def main():
    src, out = sys.argv[1:3]
    with lzma.open(src, "rt", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if not 100_000 <= len(rows) < LAST_GROUP:
        sys.exit(f"{src}: {len(rows)} entries")
    tmp = out + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.execute("PRAGMA journal_mode=OFF")
    db.execute("PRAGMA page_size=4096")
    db.execute("CREATE TABLE YUBIN (ID INTEGER PRIMARY KEY, Todoufuken TEXT NOT NULL,"
               " Shikucyouson TEXT NOT NULL, Cyouiki TEXT NOT NULL, ZIP5 TEXT NOT NULL,"
               " ZIP7 TEXT NOT NULL, Banchi TEXT NOT NULL, Gun TEXT NOT NULL)")
    entries = []
    for n, (zip7, pref, county, city, town, cond) in enumerate(rows, 1):
        if len(zip7) != 7 or not zip7.isdigit():
            sys.exit(f"{src}:{n}: bad code {zip7!r}")
        entry_id = n + (LAST_GROUP if cond == "（その他）" else 0)
        city, town, county = (t.replace("ヶ", "ケ") for t in (city, town, county))
        entries.append((entry_id, pref, city, town, "", zip7, cond, county))
    db.executemany("INSERT INTO YUBIN VALUES (?,?,?,?,?,?,?,?)", entries)
    for name, cols in INDEXES:
        db.execute(f"CREATE INDEX {name} ON YUBIN ({cols})")
    db.commit()
    db.execute("ANALYZE")
    db.commit()
    db.execute("VACUUM")
    db.close()
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
