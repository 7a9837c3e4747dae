#!/usr/bin/env python3
"""Writes the fixtures of the old version's files and reads each back with two
readers written elsewhere: mdbtools (mdb-tables, mdb-schema, mdb-export) and
the npm package mdb-reader. Every table, column, type and value must come back
as written, and the database password as the old files carry it.

mdbtools 1.0 has two gaps the check knows by name rather than skipping: it
turns a character outside the basic plane into one "?" per UTF-16 unit (it
converts from UCS-2), and it gives days outside 1899-12-30 … day 1e6 as its
zero date "1900-01-00 00:00:00". It also reports an empty text as no value.
Those cells are checked exactly by mdb-reader, which has neither gap.

A further file has every table's used-pages map written as a reference map,
as the writer does for a big table, with a table whose data pages run on past
the first bitmap page's reach; both readers must find every row through them.

Exit status: 0 when both readers agree with the writer, 1 when not, 77 (a
skip) when the npm readers are not installed (`npm ci --prefix tests/jet`),
which under CI=true is a failure.
"""

import csv
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import oldtables  # noqa: E402
from jetwriter import (BITMAP_SPAN, LVAL_CHUNK, PAGE, Column, JetWriter, Table,  # noqa: E402
                       access_date, date_from_access)

DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
MDBTOOLS_ZERO_DATE = "1900-01-00 00:00:00"
OUTSIDE_BMP = re.compile("[\U00010000-\U0010FFFF]")

SCHEMA_TYPES = {"long": "Long Integer", "int": "Integer", "currency": "Currency",
                "double": "Double", "datetime": "DateTime", "bool": "Boolean NOT NULL",
                "memo": "Memo/Hyperlink (255)"}
READER_TYPES = {"long": "long", "int": "integer", "currency": "currency", "double": "double",
                "datetime": "datetime", "bool": "boolean", "text": "text", "memo": "memo"}


def run(*command):
    done = subprocess.run(command, capture_output=True, check=True)
    return done.stdout.decode("utf-8")


def fixtures(folder):
    """(file, tables) for every fixture the tests use."""
    out = []
    for style in ("currency", "double"):
        path = os.path.join(folder, "old-%s.mdb" % style)
        tables = oldtables.jet_tables(oldtables.fixture_rows(), style)
        JetWriter(oldtables.PASSWORD, compress_text=(style == "currency")).write(path, tables)
        out.append((path, tables))
    path = os.path.join(folder, "types.mdb")
    tables = [oldtables.types_table()]
    JetWriter(oldtables.PASSWORD, compress_text=True).write(path, tables)
    out.append((path, tables))
    return out


def reference_map_file(folder):
    """A file whose used-pages maps are all reference maps. Between "Near" and
    "Across" lies a memo of some 32,700 pages of its own (in "Filler", which
    the readers are not asked for), so that Across's data pages run on past
    the first bitmap page's reach and the catalog's lie wholly beyond it.
    Gives the file, the tables to read back and where the writer put them."""
    columns = [Column("ID", "long"), Column("Name", "text", 40)]
    near = Table("Near", columns, [[n, "近 %04d" % n] for n in range(1, 301)])
    filler = Table("Filler", [Column("ID", "long"), Column("Body", "memo")],
                   [[1, "x" * ((BITMAP_SPAN - 40) * LVAL_CHUNK // 2)]])
    across = Table("Across", columns, [[n, "Across row %05d" % n] for n in range(1, 6001)])
    writer = JetWriter(oldtables.PASSWORD, reference_maps=True)
    path = os.path.join(folder, "reference-maps.mdb")
    writer.write(path, [near, filler, across])
    return path, [near, across], writer.layout


def used_pages_map(data, tdef):
    """The row of the used-pages map of the table defined on page tdef."""
    pointer = struct.unpack_from("<I", data, tdef * PAGE + 55)[0]
    base, row = (pointer >> 8) * PAGE, pointer & 0xFF
    start = struct.unpack_from("<H", data, base + 14 + 2 * row)[0]
    end = PAGE if row == 0 else struct.unpack_from("<H", data, base + 14 + 2 * (row - 1))[0]
    return data[base + start:base + end]


def mdbtools_text(column, value):
    """What mdb-export prints for a value written by our writer."""
    if value is None:
        return "" if column.kind != "bool" else "0"
    kind = column.kind
    if kind in ("text", "memo"):
        return OUTSIDE_BMP.sub("??", value)
    if kind == "bool":
        return "1" if value else "0"
    if kind == "datetime":
        days = access_date(value)
        return value.strftime(DATE_FORMAT) if 0 <= days <= 1e6 else MDBTOOLS_ZERO_DATE
    return value


def same_number(kind, printed, value):
    if value is None:
        return printed == ""
    if kind == "currency":
        return Decimal(printed) == Decimal(value) / 10000
    if kind == "double":
        return float(printed) == value
    return int(printed) == value


class Readers(unittest.TestCase):
    folder = None
    files = []

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vesmor-jet-")
        cls.files = fixtures(cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_mdbtools_lists_the_tables(self):
        for path, tables in self.files:
            listed = run("mdb-tables", "-1", path).split()
            self.assertEqual(listed, [t.name for t in tables], path)

    def test_mdbtools_schema_has_every_column_and_type(self):
        for path, tables in self.files:
            schema = run("mdb-schema", "--no-relations", path, "access")
            for table in tables:
                block = re.search(r"CREATE TABLE \[%s\]\s*\((.*?)\);" % re.escape(table.name), schema, re.S)
                self.assertIsNotNone(block, "%s: %s" % (path, table.name))
                found = re.findall(r"\[([^\]]+)\]\s+([^,\n]+?),?\s*$", block.group(1), re.M)
                expected = [(c.name, SCHEMA_TYPES.get(c.kind, "Text (%d)" % c.size)) for c in table.columns]
                self.assertEqual(found, expected, "%s: %s" % (path, table.name))

    def test_mdbtools_export_gives_every_value(self):
        for path, tables in self.files:
            for table in tables:
                printed = run("mdb-export", "-D", DATE_FORMAT, "-T", DATE_FORMAT, path, table.name)
                lines = list(csv.reader(io.StringIO(printed, newline="")))
                self.assertEqual(lines[0], [c.name for c in table.columns])
                self.assertEqual(len(lines) - 1, len(table.rows), "%s: %s" % (path, table.name))
                for got, written in zip(lines[1:], table.rows):
                    for column, cell, value in zip(table.columns, got, written):
                        where = "%s: %s.%s row %r" % (os.path.basename(path), table.name, column.name, written[0])
                        if column.kind in ("long", "int", "currency", "double"):
                            self.assertTrue(same_number(column.kind, cell, value), "%s: %r" % (where, cell))
                        else:
                            self.assertEqual(cell, mdbtools_text(column, value), where)

    def test_mdb_reader_gives_password_columns_and_values(self):
        for path, tables in self.files:
            read = json.loads(run("node", os.path.join(HERE, "read-with-mdb-reader.mjs"), path))
            self.assertEqual(read["password"], oldtables.PASSWORD, path)
            self.assertEqual(list(read["tables"]), [t.name for t in tables], path)
            for table in tables:
                got = read["tables"][table.name]
                self.assertEqual([(c["name"], c["type"]) for c in got["columns"]],
                                 [(c.name, READER_TYPES[c.kind]) for c in table.columns])
                for c, column in zip(got["columns"], table.columns):
                    self.assertEqual(c["autoLong"], column.autonumber, column.name)
                    if column.kind == "text":
                        self.assertEqual(c["size"], 2 * column.size, column.name)
                self.assertEqual(len(got["rows"]), len(table.rows), table.name)
                for row, written in zip(got["rows"], table.rows):
                    for column, cell, value in zip(table.columns, row, written):
                        where = "%s: %s.%s row %r" % (os.path.basename(path), table.name, column.name, written[0])
                        if column.kind == "currency" and value is not None:
                            self.assertEqual(Decimal(cell), Decimal(value) / 10000, where)
                        elif column.kind == "datetime" and value is not None:
                            self.assertEqual(date_from_access(cell), value, where)
                        elif column.kind == "bool":
                            self.assertEqual(cell, bool(value), where)
                        else:
                            self.assertEqual(cell, value, where)


class ReferenceMaps(unittest.TestCase):
    folder = None

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vesmor-jet-")
        cls.path, cls.tables, cls.layout = reference_map_file(cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_each_map_gives_its_table_s_pages_and_0_for_runs_without_them(self):
        near, across, catalog = (self.layout[t][1] for t in ("Near", "Across", "MSysObjects"))
        self.assertLess(near[-1], BITMAP_SPAN)
        self.assertTrue(across[0] < BITMAP_SPAN <= across[-1], "Across lies on pages %d to %d" % (across[0], across[-1]))
        self.assertGreaterEqual(catalog[0], BITMAP_SPAN)
        with open(self.path, "rb") as f:
            data = f.read()
        for name, (tdef, pages) in self.layout.items():
            row = used_pages_map(data, tdef)
            self.assertEqual(row[0], 0x01, name)
            slots = struct.unpack_from("<%dI" % ((len(row) - 1) // 4), row, 1)
            found = []
            for n, bitmap in enumerate(slots):
                if bitmap == 0:
                    continue
                self.assertEqual(data[bitmap * PAGE:bitmap * PAGE + 4], b"\x05\x01\x00\x00", name)
                bits = int.from_bytes(data[bitmap * PAGE + 4:(bitmap + 1) * PAGE], "little")
                found += [n * BITMAP_SPAN + i for i in range(BITMAP_SPAN) if bits >> i & 1]
            # Every page once, in order; a slot whose run holds none of them is 0.
            self.assertEqual(found, pages, name)
            self.assertEqual([n for n, bitmap in enumerate(slots) if bitmap],
                             sorted({p // BITMAP_SPAN for p in pages}), name)

    def test_mdbtools_reads_every_row_through_the_maps(self):
        self.assertEqual(run("mdb-tables", "-1", self.path).split(), ["Near", "Filler", "Across"])
        for table in self.tables:
            done = subprocess.run(["mdb-export", self.path, table.name], capture_output=True, check=True)
            # mdbtools skips a page the map names that is not the table's, with a warning.
            self.assertEqual(done.stderr.decode("utf-8"), "", table.name)
            lines = list(csv.reader(io.StringIO(done.stdout.decode("utf-8"), newline="")))
            self.assertEqual(lines[0], ["ID", "Name"])
            self.assertEqual(lines[1:], [[str(n), name] for n, name in table.rows], table.name)

    def test_mdb_reader_reads_every_row_through_the_maps(self):
        names = [t.name for t in self.tables]
        read = json.loads(run("node", os.path.join(HERE, "read-with-mdb-reader.mjs"), self.path, *names))
        for table in self.tables:
            self.assertEqual(read["tables"][table.name]["rows"], table.rows, table.name)


def main():
    have_node = shutil.which("node") and os.path.isdir(os.path.join(HERE, "node_modules", "mdb-reader"))
    if not have_node or not shutil.which("mdb-export"):
        reason = "the readers are not installed (mdbtools; node with `npm ci --prefix tests/jet`)"
        if os.environ.get("CI") == "true":
            print("check_readers: " + reason, file=sys.stderr)
            return 1
        print("check_readers: skipped, " + reason)
        return 77
    result = unittest.main(exit=False, argv=[sys.argv[0]] + sys.argv[1:]).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
