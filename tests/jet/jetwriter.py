"""A small writer of Jet 4 (Access 2000) database files, for test fixtures.

Nothing on this machine writes Access files, so the tests write their own.
The writer knows just enough of the format to make files that readers
written elsewhere (mdbtools, the npm package mdb-reader) accept: the
database definition page with its masked header and password, one catalog
table (MSysObjects), table definitions, data pages, long-value (LVAL) pages
for memos and two usage maps per table. No indexes: readers walk the data
pages through the usage maps.

A table's used-pages map is a row on a usage-map page. It is inline (type 0:
the first data page's number, then one bit per page from there) when that
row fits on a page beside the table's free-space map, which it does while the
table's data pages lie within some 32,000 pages of the file. Otherwise it is
a reference map (type 1): 0x01, then the numbers of bitmap pages, the n-th
of which maps the pages from n * BITMAP_SPAN up to (n + 1) * BITMAP_SPAN,
0 where none of the table's pages lie in that run. JetWriter(reference_maps=
True) gives every table a reference map, for the tests. The free-space map is
always an empty inline one.

Values by column kind:
  long, int     Python int (AutoNumber is a long with the auto flag)
  currency      Python int: ten-thousandths (12.3456 is 123456)
  double        Python float
  datetime      datetime.datetime (to the second) or a raw float
  bool          True or False (a Yes/No column is never NULL)
  text, memo    str; None is NULL everywhere
"""

import datetime
import struct

PAGE = 4096
JET4 = 0x01

KINDS = {
    # kind: (type byte, fixed size or None for variable)
    "bool": (0x01, 0),
    "int": (0x03, 2),
    "long": (0x04, 4),
    "currency": (0x05, 8),
    "double": (0x07, 8),
    "datetime": (0x08, 8),
    "text": (0x0A, None),
    "ole": (0x0B, None),
    "memo": (0x0C, None),
}

# A memo's bytes stay in the row up to this length; longer ones go to an LVAL
# page row of their own, and past one page's room to a chain of whole pages.
MEMO_INLINE_MAX = 64
LVAL_ROW_MAX = PAGE - 14 - 2
LVAL_CHUNK = PAGE - 14 - 2 - 4

# The room on an empty row page (what _RowPage.room() gives), and the pages
# one usage-map bitmap page maps: 0x05 0x01 0x00 0x00, then a bit per page.
ROW_PAGE_ROOM = PAGE - 14 - 2
BITMAP_SPAN = (PAGE - 4) * 8

EPOCH = datetime.datetime(1899, 12, 30)


class Column:
    def __init__(self, name, kind, size=255, autonumber=False):
        if kind not in KINDS:
            raise ValueError("unknown column kind %r" % kind)
        self.name = name
        self.kind = kind
        self.size = size  # characters, for text
        self.autonumber = autonumber

    @property
    def fixed(self):
        return KINDS[self.kind][1] is not None

    @property
    def byte_size(self):
        if self.kind == "text":
            return 2 * self.size
        return KINDS[self.kind][1] or 0


class Table:
    def __init__(self, name, columns, rows=(), system=False):
        self.name = name
        self.columns = list(columns)
        self.rows = rows  # an iterable of value lists in column order
        self.system = system


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray(len(data))
    i = j = 0
    for n, byte in enumerate(data):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out[n] = byte ^ s[(s[i] + s[j]) & 0xFF]
    return bytes(out)


def access_date(value):
    """Days since 1899-12-30 as Access keeps them: the whole part is the day,
    the fraction the time of day, also for days before the epoch (where the
    fraction is taken away from the negative day, not added)."""
    if isinstance(value, float):
        return value
    delta = value - EPOCH
    days = delta.days  # floor
    fraction = delta.seconds / 86400.0
    return days - fraction if days < 0 else days + fraction


def date_from_access(days):
    """The inverse of access_date, to the second."""
    whole = int(days)  # towards zero
    seconds = round(abs(days - whole) * 86400)
    return EPOCH + datetime.timedelta(days=whole, seconds=seconds)


def utf16_units(text):
    raw = text.encode("utf-16-le")
    return [raw[i] | (raw[i + 1] << 8) for i in range(0, len(raw), 2)]


def compressed_text(text):
    """Jet's compressed unicode: FF FE, then one byte per character below
    U+0100 and two per other character, a zero byte switching between the
    two modes. None when the text cannot be written so (a code unit whose
    low byte is zero would read as a switch) or would not be shorter."""
    units = utf16_units(text)
    if any(u == 0 or (u > 0xFF and (u & 0xFF) == 0) for u in units):
        return None
    out = bytearray(b"\xff\xfe")
    one_byte = True
    for u in units:
        if u <= 0xFF:
            if not one_byte:
                out.append(0)
                one_byte = True
            out.append(u)
        else:
            if one_byte:
                out.append(0)
                one_byte = False
            out += struct.pack("<H", u)
    return bytes(out) if len(out) < 2 * len(units) else None


def encode_text(text, compress):
    if compress:
        packed = compressed_text(text)
        if packed is not None:
            return packed
    return text.encode("utf-16-le")


class _Pages:
    def __init__(self):
        self.pages = []

    def new(self, content=None):
        self.pages.append(content if content is not None else bytearray(PAGE))
        return len(self.pages) - 1


class _RowPage:
    """A data or LVAL page being filled: rows from the end towards the top."""

    def __init__(self, pages, owner):
        self.number = pages.new()
        self.page = pages.pages[self.number]
        self.page[0] = 0x01
        self.page[1] = 0x01
        self.page[4:8] = owner
        self.rows = 0
        self.top = PAGE

    def room(self):
        return self.top - (14 + 2 * (self.rows + 1))

    def add(self, row):
        assert len(row) <= self.room()
        self.top -= len(row)
        self.page[self.top:self.top + len(row)] = row
        struct.pack_into("<H", self.page, 14 + 2 * self.rows, self.top)
        self.rows += 1
        struct.pack_into("<H", self.page, 12, self.rows)
        struct.pack_into("<H", self.page, 2, self.top - (14 + 2 * self.rows))
        return self.rows - 1


class JetWriter:
    def __init__(self, password="", compress_text=False, created=1.0e4 + 0.5, reference_maps=False):
        self.password = password
        self.compress_text = compress_text
        self.created = created  # the creation date, which masks the password
        self.reference_maps = reference_maps  # every used-pages map a reference map
        self._pages = _Pages()
        self._lval = None
        # After write(): per table name, its definition page and data pages.
        self.layout = {}

    # -- memos -----------------------------------------------------------
    def _memo(self, data):
        if len(data) <= MEMO_INLINE_MAX:
            return struct.pack("<III", len(data) | 0x80000000, 0, 0) + data
        if len(data) <= LVAL_ROW_MAX:
            if self._lval is None or self._lval.room() < len(data):
                self._lval = _RowPage(self._pages, b"LVAL")
            row = self._lval.add(data)
            pointer = (self._lval.number << 8) | row
            return struct.pack("<III", len(data) | 0x40000000, pointer, 0)
        # A chain of pages of their own; each row names the next one.
        chunks = [data[i:i + LVAL_CHUNK] for i in range(0, len(data), LVAL_CHUNK)]
        pages = [_RowPage(self._pages, b"LVAL") for _ in chunks]
        for n, (page, chunk) in enumerate(zip(pages, chunks)):
            following = (pages[n + 1].number << 8) if n + 1 < len(pages) else 0
            page.add(struct.pack("<I", following) + chunk)
        return struct.pack("<III", len(data), pages[0].number << 8, 0)

    # -- rows --------------------------------------------------------------
    def _row(self, table, values):
        columns = table.columns
        if len(values) != len(columns):
            raise ValueError("%s: %d values for %d columns" % (table.name, len(values), len(columns)))
        fixed = bytearray(sum(c.byte_size for c in columns if c.fixed))
        nulls = bytearray((len(columns) + 7) // 8)
        parts = []
        offset = 0
        for number, (column, value) in enumerate(zip(columns, values)):
            if column.kind == "bool":
                if value:
                    nulls[number // 8] |= 1 << (number % 8)
                continue
            if value is not None:
                nulls[number // 8] |= 1 << (number % 8)
            if column.fixed:
                if value is not None:
                    fixed[offset:offset + column.byte_size] = self._fixed(column, value)
                offset += column.byte_size
                continue
            if value is None:
                parts.append(b"")
            elif column.kind == "memo":
                parts.append(self._memo(encode_text(value, self.compress_text and len(value) <= 1024)))
            elif column.kind == "text":
                if len(utf16_units(value)) > column.size:
                    raise ValueError("%s.%s: text longer than %d" % (table.name, column.name, column.size))
                parts.append(encode_text(value, self.compress_text))
            else:
                parts.append(bytes(value))
        row = bytearray(struct.pack("<H", len(columns))) + fixed
        starts = []
        for part in parts:
            starts.append(len(row))
            row += part
        if parts:
            tail = struct.pack("<H", len(row))
            for start in reversed(starts):
                tail += struct.pack("<H", start)
            row += tail + struct.pack("<H", len(parts))
        return bytes(row + nulls)

    @staticmethod
    def _fixed(column, value):
        if column.kind == "int":
            return struct.pack("<h", value)
        if column.kind == "long":
            return struct.pack("<i", value)
        if column.kind == "currency":
            return struct.pack("<q", value)
        if column.kind == "double":
            return struct.pack("<d", value)
        if column.kind == "datetime":
            return struct.pack("<d", access_date(value))
        raise ValueError(column.kind)

    # -- table definitions -------------------------------------------------
    def _tdef(self, table, rows, used_map, free_map, next_auto):
        columns = table.columns
        variable = [c for c in columns if not c.fixed]
        body = bytearray(63)
        struct.pack_into("<I", body, 16, rows)
        struct.pack_into("<I", body, 20, next_auto)
        body[24] = 1 if any(c.autonumber for c in columns) else 0
        body[40] = 0x53 if table.system else 0x4E
        struct.pack_into("<HHH", body, 41, len(columns), len(variable), len(columns))
        struct.pack_into("<IIII", body, 47, 0, 0, used_map, free_map)
        fixed_offset = 0
        for number, column in enumerate(columns):
            entry = bytearray(25)
            entry[0] = KINDS[column.kind][0]
            struct.pack_into("<H", entry, 5, number)
            struct.pack_into("<H", entry, 7, variable.index(column) if not column.fixed else 0)
            struct.pack_into("<H", entry, 9, number)
            if column.kind in ("text", "memo"):
                struct.pack_into("<H", entry, 11, 0x0409)
                entry[16] = 0x01 if self.compress_text else 0
            entry[15] = (0x01 if column.fixed else 0) | 0x02 | (0x04 if column.autonumber else 0)
            struct.pack_into("<H", entry, 21, fixed_offset if column.fixed else 0)
            struct.pack_into("<H", entry, 23, column.byte_size)
            if column.fixed:
                fixed_offset += column.byte_size
            body += entry
        for column in columns:
            name = column.name.encode("utf-16-le")
            body += struct.pack("<H", len(name)) + name
        body += b"\xff\xff"
        struct.pack_into("<I", body, 8, len(body))
        if len(body) > PAGE:
            raise ValueError("%s: table definition longer than a page" % table.name)
        body[0] = 0x02
        body[1] = 0x01
        struct.pack_into("<H", body, 2, PAGE - len(body) - 8)
        return body + bytearray(PAGE - len(body))

    # -- usage maps ----------------------------------------------------------
    @staticmethod
    def _inline_map(data_pages):
        first = data_pages[0] if data_pages else 0
        bits = bytearray(((data_pages[-1] - first) // 8 + 1) if data_pages else 1)
        for number in data_pages:
            bits[(number - first) // 8] |= 1 << ((number - first) % 8)
        return struct.pack("<BI", 0, first) + bits

    def _reference_map(self, data_pages):
        """The row of a reference map, writing its bitmap pages."""
        bitmaps = {}  # slot: (page number, page)
        for number in data_pages:
            slot, bit = divmod(number, BITMAP_SPAN)
            if slot not in bitmaps:
                page = bytearray(PAGE)
                page[0:4] = b"\x05\x01\x00\x00"
                bitmaps[slot] = (self._pages.new(page), page)
            bitmaps[slot][1][4 + bit // 8] |= 1 << (bit % 8)
        slots = [bitmaps[n][0] if n in bitmaps else 0 for n in range(max(bitmaps, default=-1) + 1)]
        return struct.pack("<B%dI" % len(slots), 0x01, *slots)

    # -- the file ------------------------------------------------------------
    def _header(self):
        page = bytearray(PAGE)
        page[0:4] = b"\x00\x01\x00\x00"
        page[4:20] = b"Standard Jet DB\x00"
        struct.pack_into("<I", page, 0x14, JET4)
        struct.pack_into("<H", page, 0x3C, 1252)
        struct.pack_into("<I", page, 0x3E, 0)  # no page encryption
        struct.pack_into("<HH", page, 0x6E, 0x0409, 0)
        struct.pack_into("<d", page, 0x72, self.created)
        secret = self.password.encode("utf-16-le")
        if len(secret) > 40:
            raise ValueError("password longer than 20 characters")
        mask = struct.pack("<i", int(self.created)) * 10
        page[0x42:0x42 + 40] = bytes(a ^ b for a, b in zip(secret.ljust(40, b"\x00"), mask))
        page[0x18:0x18 + 128] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), page[0x18:0x18 + 128])
        return page

    def write(self, path, tables):
        pages = self._pages
        pages.new()  # 0: the database definition page, made last
        pages.new()  # 1: the first page of usage maps
        pages.new()  # 2: MSysObjects' definition, where every reader looks
        catalog_columns = [
            Column("Id", "long"),
            Column("ParentId", "long"),
            Column("Name", "text", 128),
            Column("Type", "int"),
            Column("Flags", "long"),
            Column("LvProp", "ole"),
        ]
        placed = []
        for table in tables:
            tdef = pages.new()
            data_pages, count, next_auto = [], 0, 1
            current = None
            for values in table.rows:
                values = list(values)
                for column, value in zip(table.columns, values):
                    if column.autonumber and value is not None:
                        next_auto = max(next_auto, value + 1)
                row = self._row(table, values)
                if current is None or current.room() < len(row):
                    current = _RowPage(pages, struct.pack("<I", tdef))
                    data_pages.append(current.number)
                current.add(row)
                count += 1
            placed.append((table, tdef, data_pages, count, next_auto))
        catalog = Table("MSysObjects", catalog_columns, system=True)
        catalog_rows = [[2, 0, "MSysObjects", 1, -2147483646, None]]
        for table, tdef, _, _, _ in placed:
            catalog_rows.append([tdef, 0, table.name, 1, -2147483646 if table.system else 0, None])
        catalog.rows = catalog_rows
        catalog_pages = []
        current = None
        for values in catalog_rows:
            row = self._row(catalog, values)
            if current is None or current.room() < len(row):
                current = _RowPage(pages, struct.pack("<I", 2))
                catalog_pages.append(current.number)
            current.add(row)
        placed.append((catalog, 2, catalog_pages, len(catalog_rows), 1))

        # Usage maps: per table a used-pages map, inline when it fits (see
        # above) and otherwise a reference map, and an empty free-space map,
        # the two in rows of the same usage-map page.
        map_page = _RowPage(pages, b"\x00\x00\x00\x00")
        pages.pages[1] = map_page.page
        pages.pages.pop()
        map_page.number = 1
        free = struct.pack("<BI", 0, 0) + b"\x00"
        for table, tdef, data_pages, count, next_auto in placed:
            used = None if self.reference_maps else self._inline_map(data_pages)
            if used is None or len(used) + len(free) + 4 > ROW_PAGE_ROOM:
                used = self._reference_map(data_pages)
            if len(used) + len(free) + 4 > map_page.room():
                map_page = _RowPage(pages, b"\x00\x00\x00\x00")
            used_ref = (map_page.number << 8) | map_page.add(used)
            free_ref = (map_page.number << 8) | map_page.add(free)
            pages.pages[tdef] = self._tdef(table, count, used_ref, free_ref, next_auto)
            self.layout[table.name] = (tdef, data_pages)
        pages.pages[0] = self._header()
        with open(path, "wb") as out:
            for page in pages.pages:
                out.write(page)
