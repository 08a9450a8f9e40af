#!/usr/bin/python3
"""Reads an exported file back with readers that have nothing to do with our writers and
prints what they saw as JSON, for the export tests.

  read_export.py xlsx FILE   sheets: name, frozen cell, column widths, every cell's value,
                             type, number format, fill colour and boldness (openpyxl)
  read_export.py csv FILE    the rows as lists of texts (Python's csv module), and whether the
                             file starts with a UTF-8 byte-order mark
"""
import csv
import datetime
import io
import json
import sys


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        rows = []
        for row in ws.iter_rows():
            cells = []
            for cell in row:
                value = cell.value
                if isinstance(value, datetime.datetime):
                    value = value.strftime("%Y-%m-%d %H:%M:%S")
                fill = None
                if cell.fill is not None and cell.fill.fill_type == "solid":
                    fill = str(cell.fill.fgColor.rgb)[-6:].upper()
                cells.append({
                    "v": value,
                    "t": cell.data_type,
                    "f": cell.number_format,
                    "fill": fill,
                    "bold": bool(cell.font is not None and cell.font.b),
                })
            rows.append(cells)
        widths = {k: v.width for k, v in ws.column_dimensions.items() if v.width}
        sheets.append({"name": ws.title, "freeze": ws.freeze_panes, "widths": widths,
                       "rows": rows})
    return {"sheets": sheets}


def read_csv(path):
    with open(path, "rb") as f:
        raw = f.read()
    bom = raw.startswith(b"\xef\xbb\xbf")
    text = raw.decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return {"bom": bom, "crlf": b"\r\n" in raw, "rows": rows}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    result = read_xlsx(path) if kind == "xlsx" else read_csv(path)
    json.dump(result, sys.stdout, ensure_ascii=False)
