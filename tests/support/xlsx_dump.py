#!/usr/bin/env python3
"""Reads a workbook with openpyxl, a reader independent of the one that wrote it, and
prints what each cell holds as JSON: per sheet its name, frozen cell, column widths and
rows, each cell "d:<date-time to the millisecond>", "n:<number>", "s:<text>" or "" when
empty; with --formats, the number format of each date-time and number cell after a '|'.
Exit 3 with the package's name when openpyxl is missing."""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    print("python3-openpyxl is not installed (scripts/setup.sh installs it)", file=sys.stderr)
    sys.exit(3)


def cell_text(cell, formats):
    v = cell.value
    if v is None:
        return ""
    if isinstance(v, datetime.datetime):
        text = "d:" + v.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % (v.microsecond // 1000)
    elif isinstance(v, bool):
        text = "b:" + str(v)
    elif isinstance(v, (int, float)):
        text = "n:" + repr(float(v))
    else:
        return "s:" + str(v)
    return text + ("|" + cell.number_format if formats else "")


def main():
    formats = "--formats" in sys.argv
    path = [a for a in sys.argv[1:] if not a.startswith("--")][0]
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        rows = [[cell_text(c, formats) for c in row] for row in ws.iter_rows()]
        widths = {k: round(v.width, 2) for k, v in ws.column_dimensions.items() if v.width}
        sheets.append({"name": ws.title, "freeze": ws.freeze_panes or "", "widths": widths, "rows": rows})
    json.dump(sheets, sys.stdout, ensure_ascii=False)


main()
