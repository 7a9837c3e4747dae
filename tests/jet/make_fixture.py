#!/usr/bin/env python3
"""Writes an old version's Data.mdb for a test, and beside it what was
written as JSON, so the test compares the import with the rows themselves.

  make_fixture.py OUT.mdb [--style currency|double] [--expected OUT.json]
  make_fixture.py OUT.mdb --types     one table with every kind of value

The JSON holds per table (by its old name) the rows by column: texts as
given (null for NULL), money as decimal text, dates "yyyy-MM-dd hh:mm:ss".
"""

import argparse
import datetime
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import oldtables  # noqa: E402
from jetwriter import JetWriter  # noqa: E402


def plain(value):
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%d %H:%M:%S")
    return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--style", choices=["currency", "double"], default="currency")
    parser.add_argument("--expected")
    parser.add_argument("--types", action="store_true")
    parser.add_argument("--receipts", type=int, default=0,
                        help="this many more receipts of one line each")
    parser.add_argument("--without-twins", action="store_true",
                        help="leave out the receipt whose number differs from another only in letter case")
    args = parser.parse_args()
    if args.types:
        JetWriter(oldtables.PASSWORD, compress_text=True).write(args.out, [oldtables.types_table()])
        return
    rows = oldtables.fixture_rows()
    if args.without_twins:
        rows["tb_ReceiptMain"] = [r for r in rows["tb_ReceiptMain"] if r["ReceiptNO"] != "AB001"]
        rows["tb_ReceiptDetail"] = [r for r in rows["tb_ReceiptDetail"] if r["ReceiptNO"] != "AB001"]
    oldtables.add_generated_receipts(rows, args.receipts)
    oldtables.write_old_file(args.out, rows, args.style)
    if args.expected:
        plain_rows = {t: [{k: plain(v) for k, v in r.items()} for r in rs] for t, rs in rows.items()}
        with open(args.expected, "w", encoding="utf-8") as out:
            json.dump(plain_rows, out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
