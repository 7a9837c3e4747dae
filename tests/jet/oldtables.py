"""The old Windows version's tables, as its Data.mdb holds them, and a small
set of chosen rows to write into them.

The old files are not all alike, so a file is written in one of two styles:
  "currency"  amounts as Currency, keys AutoNumber, long texts as Memo,
              texts in Jet's compressed form where it is shorter
  "double"    amounts as Double, keys plain Long, short long texts as Text(255),
              texts as plain UTF-16, and some names in other letter case
              (tb_Recheck, id, StudytimeID), as the old statements wrote them

Rows are given by column name; money as decimal text ("123.45"), dates as
datetime values, so the same rows can be compared with what a reader or an
import gives back.
"""

import datetime
from decimal import Decimal

from jetwriter import Column, JetWriter, Table

PASSWORD = "qmt&bxe"

NAME_LISTS = [
    "tb_School", "tb_Major", "tb_Teacher", "tb_StudyTime", "tb_ProductUnit",
    "tb_PayType", "tb_Accountant", "tb_ReCheck", "tb_Cashier", "tb_Remark",
]

# The other letter case the "double" style writes some names in.
OTHER_CASE = {"tb_ReCheck": "tb_Recheck", "ID": "id", "StudyTimeID": "StudytimeID",
              "ReceiptNO": "ReceiptNo"}


def _layout():
    """(table, [(column, kind)]) with kind one of key, int, text, long, money, date."""
    tables = [
        ("tb_User", [("ID", "key"), ("UserName", "text"), ("RealName", "text"), ("PWD", "text"),
                     ("Power", "text"), ("Status", "text")]),
        ("tb_Setting", [("Item", "text"), ("Content", "text")]),
        ("tb_PrintSetting", [("id", "int"), ("Logo", "text"), ("QRCode", "text"),
                             ("ReceiptTitle", "text"), ("RightRemark", "text"),
                             ("BottomRemark", "long")]),
    ]
    tables += [(name, [("ID", "key"), ("Name", "text")]) for name in NAME_LISTS]
    tables += [
        ("tb_Product", [("ID", "key"), ("Code", "text"), ("Name", "text"), ("Unit", "text"),
                        ("Price", "money"), ("Remark", "text")]),
        ("tb_Student", [("ID", "key"), ("SchoolID", "int"), ("MajorID", "int"),
                        ("TeacherID", "int"), ("StudyTimeID", "int"), ("Sex", "text"),
                        ("StudentCardNo", "text"), ("StudentName", "text"), ("Phone", "text"),
                        ("QQ", "text"), ("IDcard", "text"), ("Addr", "long")]),
        ("tb_ReceiptMain", [("ID", "key"), ("ReceiptNO", "text"), ("ReceiptDate", "date"),
                            ("CardNo", "text"), ("PayType", "text"), ("Accountant", "text"),
                            ("Recheck", "text"), ("Cashier", "text"), ("TotalMoney", "money"),
                            ("TotalMoneyBig", "text"), ("Remark", "long")]),
        ("tb_ReceiptDetail", [("ID", "key"), ("index", "int"), ("ReceiptNO", "text"),
                              ("Product", "text"), ("ProUnit", "text"), ("Price", "money"),
                              ("Num", "money"), ("SubTotal", "money"), ("Remark", "long")]
         + [("Money%d" % i, "text") for i in range(9, 0, -1)]),
    ]
    return tables


def stored_name(name, style):
    return OTHER_CASE.get(name, name) if style == "double" else name


def columns_of(table, style):
    """The Jet columns of one old table in a style."""
    for name, columns in _layout():
        if name != table:
            continue
        out = []
        for column, kind in columns:
            stored = stored_name(column, style)
            if kind == "key":
                out.append(Column(stored, "long", autonumber=(style == "currency")))
            elif kind == "int":
                out.append(Column(stored, "long"))
            elif kind == "money":
                out.append(Column(stored, "currency" if style == "currency" else "double"))
            elif kind == "date":
                out.append(Column(stored, "datetime"))
            elif kind == "long":
                # Short long texts are Text(255) in the double style; remarks
                # that can run long are Memo in both.
                short = style == "double" and column in ("BottomRemark", "Addr")
                out.append(Column(stored, "text", 255) if short else Column(stored, "memo"))
            else:
                out.append(Column(stored, "text", 255 if column != "Money1" else 50))
        return out
    raise KeyError(table)


def table_names():
    return [name for name, _ in _layout()]


def _money(value, kind):
    if value is None:
        return None
    if kind == "currency":
        scaled = Decimal(value) * 10000
        if scaled != scaled.to_integral_value():
            raise ValueError("currency keeps four decimals: %s" % value)
        return int(scaled)
    return float(Decimal(value))


def jet_tables(rows, style):
    """Tables for the writer from rows by table and column name."""
    tables = []
    for name in table_names():
        columns = columns_of(name, style)
        layout = dict(_layout())[name]
        values = []
        for row in rows.get(name, []):
            line = []
            for (column, kind), jet in zip(layout, columns):
                value = row.get(column)
                if kind == "money":
                    value = _money(value, jet.kind)
                line.append(value)
            values.append(line)
        tables.append(Table(stored_name(name, style), columns, values))
    return tables


def write_old_file(path, rows, style="currency"):
    JetWriter(PASSWORD, compress_text=(style == "currency")).write(path, jet_tables(rows, style))


def _digits(amount):
    """The printed digit columns of an amount, Money9 … Money1, as the old
    program filled them: the digits right-aligned, ￥ just left of them."""
    cents = int((Decimal(amount) * 100).to_integral_value())
    text = "%d" % abs(cents)
    text = text.rjust(3, "0")
    marks = (["-", "￥"] if cents < 0 else ["￥"])
    columns = [""] * 9
    filled = list(reversed(text)) + marks
    for i, ch in enumerate(filled[:9]):
        columns[i] = ch
    return {"Money%d" % (i + 1): columns[i] for i in range(9)}


def fixture_rows():
    """A small old file's worth of rows: every kind of value and every case
    the import must carry over as it was."""
    d = datetime.datetime
    long_remark = "长备注第一行\r\n" + "学费说明，含引号\"与'。" * 200 + "\r\n末行𠀀"
    page_remark = "单页备注" * 250  # 2000 bytes: an LVAL row of its own
    rows = {
        "tb_User": [
            {"ID": 1, "UserName": "admin", "RealName": "管理员", "PWD": "", "Power": "管理员", "Status": "有效"},
            {"ID": 4, "UserName": "Li", "RealName": "李会计", "PWD": "pass'word", "Power": "普通用户", "Status": "有效"},
            {"ID": 6, "UserName": "wang", "RealName": "王老师", "PWD": "旧密码123", "Power": "管理员", "Status": "有效"},
            {"ID": 9, "UserName": "zhao", "RealName": "赵出纳", "PWD": "gone", "Power": "普通用户", "Status": "失效"},
        ],
        "tb_Setting": [
            {"Item": "DirectLogin", "Content": "0"},
            {"Item": "SchoolMotto", "Content": "学而时习之"},
        ],
        "tb_PrintSetting": [
            {"id": 1, "Logo": "C:\\Receipts\\Data\\logo.bmp", "QRCode": "", "ReceiptTitle": "培训学校收费收据",
             "RightRemark": "第一联 存根", "BottomRemark": "说明：\r\n1. 学费一经缴纳概不退还。\r\n2. 请妥善保管。"},
        ],
        "tb_School": [{"ID": 3, "Name": "第一中学"}, {"ID": 7, "Name": "实验小学"}, {"ID": 12, "Name": "O'Brien 学院"}],
        "tb_Major": [{"ID": 2, "Name": "钢琴"}, {"ID": 5, "Name": "书法𠀀"}],
        "tb_Teacher": [{"ID": 1, "Name": "张老师"}, {"ID": 8, "Name": "刘老师"}],
        "tb_StudyTime": [{"ID": 4, "Name": "周六上午"}, {"ID": 6, "Name": "周日下午"}],
        "tb_ProductUnit": [{"ID": 1, "Name": "课时"}, {"ID": 2, "Name": "本"}],
        "tb_PayType": [{"ID": 1, "Name": "现金"}, {"ID": 3, "Name": "微信"}],
        "tb_Accountant": [{"ID": 1, "Name": "李会计"}],
        "tb_ReCheck": [{"ID": 1, "Name": "复核甲"}],
        "tb_Cashier": [{"ID": 2, "Name": "赵出纳"}],
        "tb_Remark": [{"ID": 1, "Name": "已付清"}, {"ID": 4, "Name": None}],
        "tb_Product": [
            {"ID": 10, "Code": "GQ", "Name": "钢琴课", "Unit": "课时", "Price": "150.00", "Remark": ""},
            {"ID": 11, "Code": "SF", "Name": "书法课", "Unit": "课时", "Price": "80.50", "Remark": None},
            {"ID": 15, "Code": "JC", "Name": "教材", "Unit": "本", "Price": "35.25", "Remark": "含光盘"},
        ],
        "tb_Student": [
            {"ID": 21, "SchoolID": 7, "MajorID": 2, "TeacherID": 8, "StudyTimeID": 4, "Sex": "女",
             "StudentCardNo": "S001", "StudentName": "陈小红", "Phone": "13800000001", "QQ": "12345",
             "IDcard": "110101200001010021", "Addr": "北京市\r\n东城区"},
            {"ID": 22, "SchoolID": 3, "MajorID": 5, "TeacherID": 1, "StudyTimeID": 6, "Sex": "男",
             "StudentCardNo": "s002", "StudentName": "𠀀王", "Phone": None, "QQ": "wx_abc",
             "IDcard": "", "Addr": None},
            # A school deleted long ago: the reference points at nothing.
            {"ID": 30, "SchoolID": 99, "MajorID": 2, "TeacherID": 1, "StudyTimeID": 4, "Sex": "男",
             "StudentCardNo": "S003", "StudentName": "孙悟", "Phone": "010-1234", "QQ": "",
             "IDcard": "", "Addr": "花果山"},
        ],
        "tb_ReceiptMain": [],
        "tb_ReceiptDetail": [],
    }

    def receipt(rid, number, when, card, total, lines, remark="", big="", pay="现金"):
        rows["tb_ReceiptMain"].append({
            "ID": rid, "ReceiptNO": number, "ReceiptDate": when, "CardNo": card, "PayType": pay,
            "Accountant": "李会计", "Recheck": "复核甲", "Cashier": "赵出纳", "TotalMoney": total,
            "TotalMoneyBig": big, "Remark": remark})
        for index, (product, unit, price, num, sub, line_remark) in enumerate(lines, 1):
            line = {"ID": 100 + len(rows["tb_ReceiptDetail"]), "index": index, "ReceiptNO": number,
                    "Product": product, "ProUnit": unit, "Price": price, "Num": num, "SubTotal": sub,
                    "Remark": line_remark}
            line.update(_digits(sub))
            rows["tb_ReceiptDetail"].append(line)

    receipt(1, "NO20240101001", d(2024, 1, 1, 9, 30, 15), "S001", "335.25",
            [("钢琴课", "课时", "150.00", "2.00", "300.00", ""), ("教材", "本", "35.25", "1.00", "35.25", "")],
            big="叁佰叁拾伍元贰角伍分")
    receipt(2, "NO18980701001", d(1898, 7, 1, 10, 11, 12), "s002", "80.50",
            [("书法课", "课时", "80.50", "1.00", "80.50", page_remark)], big="捌拾元伍角", remark=long_remark)
    receipt(3, "NO21010203001", d(2101, 2, 3, 4, 5, 6), "S001", "-150.00",
            [("钢琴课", "课时", "150.00", "-1.00", "-150.00", "退课")], big="负壹佰伍拾元整", pay="微信")
    # Receipts the program would refuse today: kept as they were.
    receipt(4, "NO20240102001", d(2024, 1, 2, 14, 0, 0), "S001", "0.00", [], big="零元整", remark="无明细")
    receipt(5, "NO20240103001", d(2024, 1, 3, 8, 0, 1), "S003", "999.99",
            [("教材", "本", "35.25", "2.00", "70.50", "")], big="玖佰玖拾玖元玖角玖分")
    receipt(6, "ab001", d(2023, 12, 31, 23, 59, 59), "S001", "0.01",
            [("教材", "本", "0.01", "1.00", "0.01", "")], big="壹分")
    receipt(7, "AB001", d(2023, 12, 31, 23, 59, 58), "S003", "12345678.90",
            [("钢琴课", "课时", "12345678.90", "1.00", "12345678.90", "")], big="壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角")
    return rows


def add_generated_receipts(rows, count, start=datetime.datetime(2020, 1, 1, 8, 0, 0)):
    """`count` more receipts of one line each, numbered GEN000001 …, a minute
    apart: a file that takes a while to import."""
    receipts = rows["tb_ReceiptMain"]
    lines = rows["tb_ReceiptDetail"]
    next_id = max([r["ID"] for r in receipts] + [0]) + 1
    next_line = max([r["ID"] for r in lines] + [0]) + 1
    for n in range(count):
        number = "GEN%06d" % (n + 1)
        amount = "%d.%02d" % (10 + n % 990, n % 100)
        receipts.append({"ID": next_id + n, "ReceiptNO": number,
                         "ReceiptDate": start + datetime.timedelta(minutes=n), "CardNo": "S001",
                         "PayType": "现金", "Accountant": "李会计", "Recheck": "复核甲", "Cashier": "赵出纳",
                         "TotalMoney": amount, "TotalMoneyBig": "", "Remark": ""})
        line = {"ID": next_line + n, "index": 1, "ReceiptNO": number, "Product": "钢琴课", "ProUnit": "课时",
                "Price": amount, "Num": "1.00", "SubTotal": amount, "Remark": ""}
        line.update(_digits(amount))
        lines.append(line)


def types_table():
    """One table with a row per case of each Jet column kind the import reads,
    for checking the writer against the readers."""
    d = datetime.datetime
    columns = [
        Column("ID", "long", autonumber=True), Column("Small", "int"), Column("Amount", "currency"),
        Column("Ratio", "double"), Column("At", "datetime"), Column("Flag", "bool"),
        Column("Short", "text", 20), Column("Long", "memo"),
    ]
    rows = [
        [1, 0, 0, 0.0, d(1899, 12, 30), False, "", ""],
        [2, -32768, 922337203685477 * 10000 + 5807, 1e300, d(1753, 1, 1, 0, 0, 1), True, "中文", "短"],
        [3, 32767, -922337203685477 * 10000 - 5808, -2.5, d(9999, 12, 31, 23, 59, 59), False, "𠀀𪚥", "\r\n"],
        [4, None, None, None, None, True, None, None],
        [5, 7, 1, 0.1, d(1899, 12, 29, 6, 0, 0), False, "a\"b'c", "x" * 5000],
        [6, 1, -1, 123.456, d(2100, 3, 1, 12, 0, 0), True, "Ab\u00e9\u4e00\u0100", "长" * 1024],
    ]
    return Table("tb_Types", columns, rows)
