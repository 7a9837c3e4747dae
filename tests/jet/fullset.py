#!/usr/bin/env python3
"""Writes the full data set as an old version's Data.mdb, for the import's
figure in bench/: 20,000 students, 200,000 receipts of three lines each over
five years, the name lists and course items of a busy school. Rows are made
as they are written, so the set never sits in memory whole.

  fullset.py OUT.mdb [--receipts N] [--students N] [--style currency|double]
"""

import argparse
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import oldtables  # noqa: E402
from jetwriter import JetWriter, Table  # noqa: E402


def generate(receipts, students, style):
    names = {t: ["%s%02d" % (t[3:], i) for i in range(1, 21)] for t in oldtables.NAME_LISTS}
    products = [("P%03d" % i, "课程%03d" % i, "课时", "%d.%02d" % (50 + i, i % 100)) for i in range(1, 201)]

    def rows_of(table):
        if table in oldtables.NAME_LISTS:
            for i, name in enumerate(names[table], 1):
                yield {"ID": i, "Name": name}
        elif table == "tb_User":
            yield {"ID": 1, "UserName": "admin", "RealName": "管理员", "PWD": "", "Power": "管理员", "Status": "有效"}
        elif table == "tb_Setting":
            yield {"Item": "DirectLogin", "Content": "0"}
        elif table == "tb_PrintSetting":
            yield {"id": 1, "Logo": "", "QRCode": "", "ReceiptTitle": "收费收据", "RightRemark": "",
                   "BottomRemark": "请妥善保管。"}
        elif table == "tb_Product":
            for i, (code, name, unit, price) in enumerate(products, 1):
                yield {"ID": i, "Code": code, "Name": name, "Unit": unit, "Price": price, "Remark": ""}
        elif table == "tb_Student":
            for i in range(1, students + 1):
                yield {"ID": i, "SchoolID": i % 20 + 1, "MajorID": i % 19 + 1, "TeacherID": i % 17 + 1,
                       "StudyTimeID": i % 13 + 1, "Sex": "男" if i % 2 else "女", "StudentCardNo": "S%06d" % i,
                       "StudentName": "学生%06d" % i, "Phone": "138%08d" % i, "QQ": "", "IDcard": "",
                       "Addr": "某市某区某路%d号" % i}
        elif table == "tb_ReceiptMain":
            start = datetime.datetime(2019, 1, 1, 8, 0, 0)
            for n in range(receipts):
                total = sum(int(products[(n + k) % 200][3].replace(".", "")) for k in range(3))
                yield {"ID": n + 1, "ReceiptNO": "NO%08d" % (n + 1),
                       "ReceiptDate": start + datetime.timedelta(minutes=13 * n), "CardNo": "S%06d" % (n % students + 1),
                       "PayType": "现金", "Accountant": "会计", "Recheck": "复核", "Cashier": "出纳",
                       "TotalMoney": "%d.%02d" % divmod(total, 100), "TotalMoneyBig": "", "Remark": ""}
        elif table == "tb_ReceiptDetail":
            line_id = 0
            for n in range(receipts):
                for k in range(3):
                    line_id += 1
                    code, name, unit, price = products[(n + k) % 200]
                    row = {"ID": line_id, "index": k + 1, "ReceiptNO": "NO%08d" % (n + 1), "Product": name,
                           "ProUnit": unit, "Price": price, "Num": "1.00", "SubTotal": price, "Remark": ""}
                    row.update(oldtables._digits(price))
                    yield row

    for table in oldtables.table_names():
        columns = oldtables.columns_of(table, style)
        layout = [name for name, _ in dict(oldtables._layout())[table]]
        kinds = dict(dict(oldtables._layout())[table])

        def values(table=table, columns=columns, layout=layout, kinds=kinds):
            for row in rows_of(table):
                line = []
                for name, jet in zip(layout, columns):
                    value = row.get(name)
                    if kinds[name] == "money":
                        value = oldtables._money(value, jet.kind)
                    line.append(value)
                yield line

        yield Table(oldtables.stored_name(table, style), columns, values())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--receipts", type=int, default=200000)
    parser.add_argument("--students", type=int, default=20000)
    parser.add_argument("--style", choices=["currency", "double"], default="currency")
    args = parser.parse_args()
    JetWriter(oldtables.PASSWORD, compress_text=(args.style == "currency")).write(
        args.out, list(generate(args.receipts, args.students, args.style)))


if __name__ == "__main__":
    main()
