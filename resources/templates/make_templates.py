#!/usr/bin/env python3
"""Writes the seven receipt templates that ship with the program.

Run from this folder: python3 make_templates.py  (the .fr3 files are committed;
the file format is described in docs/templates.md).
"""
from xml.sax.saxutils import escape, quoteattr

DIGITS = ["百", "十", "万", "千", "百", "十", "元", "角", "分"]


def attrs(d):
    return "".join(f" {k}={quoteattr(str(v))}" for k, v in d.items() if v is not None)


def text(x, y, w, h, t, **kw):
    a = {"left": x, "top": y, "width": w, "height": h}
    a.update({k.rstrip("_"): v for k, v in kw.items()})
    return f"    <text{attrs(a)}>{escape(t)}</text>"


def cell(x, y, w, h, t, **kw):
    kw.setdefault("align", "center")
    kw.setdefault("valign", "center")
    kw.setdefault("frame", "all")
    kw.setdefault("wrap", "false")
    return text(x, y, w, h, t, **kw)


def picture(name, x, y, w, h):
    return f"    <picture{attrs({'name': name, 'left': x, 'top': y, 'width': w, 'height': h})}/>"


def line(x, y, w, h, lw=0.2, color=None):
    return f"    <line{attrs({'left': x, 'top': y, 'width': w, 'height': h, 'lineWidth': lw, 'color': color})}/>"


def last_only(obj):
    """The object printed on the last slip only."""
    for tag in ("<text ", "<picture "):
        if tag in obj:
            return obj.replace(tag, tag + 'printOn="lastPage" ', 1)
    return obj


def band(kind, name, height, objs, **kw):
    a = {"type": kind, "name": name, "height": height}
    a.update(kw)
    body = "\n".join(objs)
    return f"  <band{attrs(a)}>\n{body}\n  </band>" if objs else f"  <band{attrs(a)}/>"


def report(name, width, height, bands, margins=(5, 5, 5, 5), print_if_empty=True):
    page = {"width": width, "height": height, "orientation": "portrait",
            "leftMargin": margins[0], "topMargin": margins[1],
            "rightMargin": margins[2], "bottomMargin": margins[3], "font": "宋体", "size": 10}
    if not print_if_empty:
        page["printIfEmpty"] = "false"
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<report version="1" name={quoteattr(name)}>\n  <page{attrs(page)}/>\n'
            + "\n".join(bands) + "\n</report>\n")


def F(ds, field):
    return f'[{ds}."{field}"]'


def reprint_mark(x, y, w, h):
    """"补打（第N次打印）" from the second print on; empty on the first."""
    return text(x, y, w, h, F("Main", "ReprintMark"), size=8, bold="true", color="#d00000",
                align="right", valign="center", wrap="false")


def void_stamp(x, y, w, h, size):
    """"作废" in large red letters over the receipt; empty unless it is voided."""
    return text(x, y, w, h, F("Main", "VoidMark"), size=size, bold="true", color="#d00000",
                align="center", valign="center", wrap="false")


# ---------------------------------------------------------------- digit boxes
# Columns of the digit-box table (mm from the left margin).
DB = {"name": (0, 55), "unit": (55, 67), "num": (67, 80), "price": (80, 102),
      "money": (102, 147), "remark": (147, 190)}


def digit_head(y, h1, h2, size=10):
    o = []
    h = h1 + h2
    for key, title in (("name", "名  称  及  规  格"), ("unit", "单位"), ("num", "数量"),
                       ("price", "单  价"), ("remark", "备   注")):
        x0, x1 = DB[key]
        o.append(cell(x0, y, x1 - x0, h, title, size=size))
    x0, x1 = DB["money"]
    o.append(cell(x0, y, x1 - x0, h1, "金    额", size=size))
    for i, d in enumerate(DIGITS):
        o.append(cell(x0 + 5 * i, y + h1, 5, h2, d, size=8))
    return o


def digit_row(h, with_data=True):
    o = []
    def v(field, **kw):
        return F("Detail", field) if with_data else ""
    x0, x1 = DB["name"]
    o.append(cell(x0, 0, x1 - x0, h, v("Product"), name="memProduct" if with_data else None))
    x0, x1 = DB["unit"]
    o.append(cell(x0, 0, x1 - x0, h, v("ProUnit")))
    x0, x1 = DB["num"]
    o.append(cell(x0, 0, x1 - x0, h, v("Num")))
    x0, x1 = DB["price"]
    o.append(cell(x0, 0, x1 - x0, h, v("Price"), align="right",
                  format="%2.2+n" if with_data else None))
    x0, x1 = DB["money"]
    for i in range(9):
        o.append(cell(x0 + 5 * i, 0, 5, h, F("Detail", f"Money{9 - i}") if with_data else "",
                      size=9))
    x0, x1 = DB["remark"]
    o.append(cell(x0, 0, x1 - x0, h, v("Remark"), align="left"))
    return o


def digit_box(name, fixed, half):
    """三等分 (a third of A4) or 二等分 (half of A4) with digit boxes."""
    if half:
        height, row_h, rows = 148.5, 7, 8
        head = [
            picture("picLogo", 0, 0, 40, 10),
            text(40, 0, 110, 10, F("Setting", "ReceiptTitle"), font="新宋体", size=18, bold="true",
                 align="center", valign="center", wrap="false"),
            text(130, 1, 60, 7, 'NO.' + F("Main", "ReceiptNO"), font="新宋体", size=12, bold="true",
                 color="#d00000", align="right", valign="center", wrap="false"),
            line(60, 11, 70, 0, 0.3), line(60, 12, 70, 0, 0.3),
            text(0, 14, 62, 5.5, "学生编号：" + F("Main", "StudentCardNo"), wrap="false"),
            text(62, 14, 64, 5.5, "在读学校：" + F("Main", "SchoolName"), wrap="false"),
            text(126, 14, 64, 5.5, "专业班级：" + F("Main", "MajorName"), wrap="false"),
            text(0, 20, 100, 5.5, "交款单位：" + F("Main", "StudentName"), wrap="false"),
            text(110, 20, 80, 5.5, F("Main", "ReceiptDate"), format="yyyy 年 MM 月 dd 日",
                 align="right", wrap="false"),
            reprint_mark(140, 8, 50, 4.5),
        ] + digit_head(26, 4.5, 4.5) + [
            text(191, 26, 5, 65, F("Setting", "RightRemark"), font="新宋体", size=8,
                 vertical="true", align="center", rotation=270),
            void_stamp(70, 12, 60, 14, 36),
        ]
        head_h = 35
        total_h = 8
        foot = [
            (cell(0, 0, 147, 8, "合计人民币（大写）：" + F("Main", "TotalMoneyBig"), align="left",
                  size=12, font="新宋体"), True),
            (cell(147, 0, 43, 8, "￥" + F("Main", "TotalMoney"), align="left", format="%2.2n",
                  underline="true", size=12, bold="true"), True),
            (text(0, 9.5, 42, 6, "付款方式：" + F("Main", "PayType"), wrap="false",
                  valign="center"), True),
            (text(42, 9.5, 42, 6, "会计：" + F("Main", "Accountant"), wrap="false",
                  valign="center"), True),
            (text(84, 9.5, 42, 6, "复核：" + F("Main", "Recheck"), wrap="false", valign="center"),
             True),
            (text(126, 9.5, 42, 6, "收款人：" + F("Main", "Cashier"), wrap="false",
                  valign="center"), True),
            (text(0, 16, 168, 9, F("Setting", "BottomRemark"), size=9), False),
            (picture("picQRCode", 172, 9, 16, 16), False),
        ]
        foot_h = 26
    else:
        # Fixed rows are lower, so the totals and the page mark fit below them.
        height, row_h, rows = 99, 5 if fixed else 5.5, 8
        head = [
            picture("picLogo", 0, 0, 32, 9),
            text(40, 0, 110, 8.5, F("Setting", "ReceiptTitle"), font="新宋体", size=16, bold="true",
                 align="center", valign="center", wrap="false"),
            text(130, 0, 60, 6, 'NO.' + F("Main", "ReceiptNO"), font="新宋体", size=12, bold="true",
                 color="#d00000", align="right", valign="center", wrap="false"),
            text(0, 9.5, 62, 5, "交款单位：" + F("Main", "StudentName"), wrap="false"),
            text(62, 9.5, 58, 5, "学生编号：" + F("Main", "StudentCardNo"), wrap="false"),
            text(120, 9.5, 70, 5, F("Main", "ReceiptDate"), format="yyyy 年 MM 月 dd 日",
                 align="right", wrap="false"),
            reprint_mark(150, 5.9, 40, 3.6),
        ] + digit_head(15, 4.5, 4.5) + [
            text(191, 15, 5, 64, F("Setting", "RightRemark"), font="新宋体", size=7,
                 vertical="true", align="center", rotation=270),
            void_stamp(70, 4, 60, 14, 32),
        ]
        head_h = 24
        total_h = 6
        foot = [
            (cell(0, 0, 147, 6, "合计人民币（大写）：" + F("Main", "TotalMoneyBig"), align="left",
                  font="新宋体", size=11), True),
            (cell(147, 0, 43, 6, "￥" + F("Main", "TotalMoney"), align="left", format="%2.2n",
                  underline="true", size=11, bold="true"), True),
            (text(0, 6.5, 42, 5, "付款方式：" + F("Main", "PayType"), wrap="false",
                  valign="center"), True),
            (text(42, 6.5, 42, 5, "会计：" + F("Main", "Accountant"), wrap="false",
                  valign="center"), True),
            (text(84, 6.5, 42, 5, "复核：" + F("Main", "Recheck"), wrap="false", valign="center"),
             True),
            (text(126, 6.5, 42, 5, "收款人：" + F("Main", "Cashier"), wrap="false",
                  valign="center"), True),
            (text(0, 11.5, 172, 7, F("Setting", "BottomRemark"), size=8), False),
            (picture("picQRCode", 177, 6.5, 12, 12), False),
        ]
        foot_h = 19
    return with_slips(name, 210, height, head, head_h, digit_row(row_h), digit_row(row_h, False),
                      row_h, rows if fixed else 0, foot, foot_h, total_h)


PAGE_MARK = text(120, 0, 70, 4.5, "第 [Page#] 页 共 [TotalPages#] 页", size=8, align="right",
                 valign="center", wrap="false")


def with_slips(name, width, height, head, head_h, row, empty_row, row_h, rows, foot, foot_h,
               total_h, margins=(5, 5, 5, 5)):
    """The bands of a receipt whose lines may run over several slips.

    Every slip has the header and the page mark. Fixed rows: the totals stand
    in the page footer right below the rows, on the last slip; the others say
    （续下页） there. Adaptive rows: the totals follow the last line; a slip
    that goes on says （续下页） at its foot, right below its last line.
    `foot` holds (object, on the last slip only) pairs; the total row is
    `total_h` high at its top.
    """
    mark = PAGE_MARK
    go_on = "（续下页）"
    body = height - margins[1] - margins[3]
    bands = [band("pageHeader", "PageHeader1", head_h, head)]
    if rows:
        bands.append(band("masterData", "MasterData1", row_h, row, dataset="Detail",
                          rowsPerPage=rows, child="Child1"))
        bands.append(band("child", "Child1", row_h, empty_row))
        pf_h = round(body - head_h - rows * row_h, 2)
        assert pf_h >= foot_h + 4.5, (name, pf_h)
        objs = [last_only(o) if last else o for o, last in foot]
        objs.insert(0, cell(0, 0, 190, total_h, go_on, size=11, printOn="notLastPage"))
        objs.append(mark.replace('top="0"', f'top="{foot_h + 0.5:g}"'))
        bands.append(band("pageFooter", "PageFooter1", pf_h, objs))
    else:
        bands.append(band("masterData", "MasterData1", row_h, row, dataset="Detail"))
        bands.append(band("footer", "Footer1", foot_h, [o for o, _ in foot]))
        bands.append(band("pageFooter", "PageFooter1", 5, [
            text(0, 0, 100, 4.5, go_on, size=10, valign="center", wrap="false",
                 printOn="notLastPage"), mark]))
    return report(name, width, height, bands, margins)


# ---------------------------------------------------------------- A4 (reference layout)
A4 = [("序号", 0, 12), ("名  称  及  规  格", 12, 74), ("单位", 74, 90), ("数量", 90, 106),
      ("单  价", 106, 130), ("小    计", 130, 156), ("备   注", 156, 190)]


def a4(name, fixed):
    head = [
        picture("picLogo", 0, 0, 45, 14),
        text(45, 1, 100, 12, F("Setting", "ReceiptTitle"), font="宋体", size=18, bold="true",
             align="center", valign="center", wrap="false"),
        text(140, 1, 50, 7, "NO." + F("Main", "ReceiptNO"), size=12, bold="true",
             color="#d00000", align="right", valign="center", wrap="false"),
        text(130, 8.5, 60, 6, F("Main", "ReceiptDate"), format="yyyy 年 MM 月 dd 日",
             align="right", valign="center", wrap="false"),
        line(0, 16, 190, 0, 0.5),
        reprint_mark(100, 12, 40, 4),
    ]
    block = [
        [("学生姓名：", "StudentName"), ("学生编号：", "StudentCardNo"), ("性    别：", "Sex")],
        [("在读学校：", "SchoolName"), ("专业班级：", "MajorName"), ("学生类型：", "StudyTimeName")],
        [("常用电话：", "Phone"), ("常用  QQ：", "QQ"), ("身份证号：", "IDcard")],
    ]
    for r, row in enumerate(block):
        y = 19 + r * 7.5
        for c, (label, field) in enumerate(row):
            x = c * 64
            head.append(text(x, y, 21, 6.5, label, valign="bottom", wrap="false"))
            head.append(text(x + 21, y, 40 if c < 2 else 42, 6.5, F("Main", field),
                             valign="bottom", wrap="false", frame="bottom"))
    for title, x0, x1 in A4:
        head.append(cell(x0, 44, x1 - x0, 8, title, bold="true", fill="#f0f0f0"))
    head.append(text(192, 44, 6, 110, F("Setting", "RightRemark"), size=10, vertical="true",
                     align="center", rotation=270))
    head.append(void_stamp(65, 18, 60, 24, 48))

    def row(with_data):
        fields = [("index", "center", None), ("Product", "left", None), ("ProUnit", "center", None),
                  ("Num", "center", None), ("Price", "right", "%2.2+n"),
                  ("SubTotal", "right", "%2.2n"), ("Remark", "left", None)]
        o = []
        for (title, x0, x1), (field, align, fmt) in zip(A4, fields):
            o.append(cell(x0, 0, x1 - x0, 8, F("Detail", field) if with_data else "",
                          align=align, format=fmt if with_data else None))
        return o

    foot = [
        (cell(0, 0, 130, 9, "合计人民币（大写）：" + F("Main", "TotalMoneyBig"), align="left",
              size=12), True),
        (cell(130, 0, 60, 9, "￥" + F("Main", "TotalMoney"), align="left", format="%2.2n",
              underline="true", size=12, bold="true"), True),
        (text(0, 11, 47.5, 7, "付款方式：" + F("Main", "PayType"), valign="center", wrap="false"),
         True),
        (text(47.5, 11, 47.5, 7, "会计：" + F("Main", "Accountant"), valign="center",
              wrap="false"), True),
        (text(95, 11, 47.5, 7, "复核：" + F("Main", "Recheck"), valign="center", wrap="false"),
         True),
        (text(142.5, 11, 47.5, 7, "出纳：" + F("Main", "Cashier"), valign="center", wrap="false"),
         True),
        (picture("picQRCode", 0, 20, 25, 25), False),
        (text(28, 20, 162, 25, F("Setting", "BottomRemark"), valign="center"), False),
    ]
    return with_slips(name, 210, 297, head, 52, row(True), row(False), 8, 20 if fixed else 0,
                      foot, 46, 9)


# ---------------------------------------------------------------- without lines
def no_lines(name):
    head = [
        picture("picLogo", 0, 0, 32, 9),
        text(40, 0, 110, 8.5, F("Setting", "ReceiptTitle"), font="新宋体", size=16, bold="true",
             align="center", valign="center", wrap="false"),
        text(130, 0, 60, 6, "NO." + F("Main", "ReceiptNO"), font="新宋体", size=12, bold="true",
             color="#d00000", align="right", valign="center", wrap="false"),
        text(120, 9.5, 70, 5, F("Main", "ReceiptDate"), format="yyyy 年 MM 月 dd 日",
             align="right", wrap="false"),
        text(191, 15, 5, 64, F("Setting", "RightRemark"), font="新宋体", size=7,
             vertical="true", align="center", rotation=270),
        reprint_mark(0, 10, 60, 4.5),
    ]
    def pair(x, y, w, h, label, field, lw=22):
        return [cell(x, y, lw, h, label, fill="#f0f0f0"),
                cell(x + lw, y, w - lw, h, F("Main", field), align="left")]
    body = []
    body += pair(0, 0, 63, 8, "交 款 人", "StudentName")
    body += pair(63, 0, 63, 8, "学生编号", "StudentCardNo")
    body += pair(126, 0, 64, 8, "在读学校", "SchoolName")
    body += pair(0, 8, 63, 8, "专业班级", "MajorName")
    body += pair(63, 8, 63, 8, "授课老师", "TeacherName")
    body += pair(126, 8, 64, 8, "联系电话", "Phone")
    body += [cell(0, 16, 22, 9, "备    注", fill="#f0f0f0"),
             cell(22, 16, 168, 9, F("Main", "Remark"), align="left", wrap="true")]
    body += [cell(0, 25, 140, 9, "合计人民币（大写）：" + F("Main", "TotalMoneyBig"), align="left",
                  font="新宋体", size=11),
             cell(140, 25, 50, 9, "￥" + F("Main", "TotalMoney"), align="left", format="%2.2n",
                  underline="true", size=11, bold="true")]
    body += [
        text(0, 35.5, 42, 5, "付款方式：" + F("Main", "PayType"), wrap="false", valign="center"),
        text(42, 35.5, 42, 5, "会计：" + F("Main", "Accountant"), wrap="false", valign="center"),
        text(84, 35.5, 42, 5, "复核：" + F("Main", "Recheck"), wrap="false", valign="center"),
        text(126, 35.5, 42, 5, "出纳：" + F("Main", "Cashier"), wrap="false", valign="center"),
        text(0, 41.5, 172, 8, F("Setting", "BottomRemark"), size=8),
        picture("picQRCode", 176, 35, 14, 14),
        void_stamp(65, 1, 60, 15, 36),
    ]
    bands = [band("pageHeader", "PageHeader1", 15, head), band("footer", "Footer1", 50, body),
             band("pageFooter", "PageFooter1", 5, [PAGE_MARK])]
    return report(name, 210, 99, bands)


TEMPLATES = {
    "三等分（固定行数）": digit_box("三等分（固定行数）", True, False),
    "三等分（自适应行数）": digit_box("三等分（自适应行数）", False, False),
    "二等分（固定行数）": digit_box("二等分（固定行数）", True, True),
    "二等分（自适应行数）": digit_box("二等分（自适应行数）", False, True),
    "A4纸张（固定行数）": a4("A4纸张（固定行数）", True),
    "A4纸张（自适应行数）": a4("A4纸张（自适应行数）", False),
    "三等分无明细": no_lines("三等分无明细"),
}

if __name__ == "__main__":
    for name, xml in TEMPLATES.items():
        with open(name + ".fr3", "w", encoding="utf-8") as f:
            f.write(xml)
    with open("templates.qrc", "w", encoding="utf-8") as f:
        f.write('<RCC>\n  <qresource prefix="/templates">\n')
        for name in TEMPLATES:
            f.write(f"    <file>{name}.fr3</file>\n")
        f.write("  </qresource>\n</RCC>\n")
