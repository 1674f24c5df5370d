#!/usr/bin/env python3
"""Prints every sheet of an xlsx file as openpyxl reads it: the sheet's name
on a line of its own, then one line per row, each cell as its type and value
(d:2026-12-16 08:00:01.234, n:220.5, s:text, -: empty), tab-separated."""
import datetime
import sys

import openpyxl


def cell_text(value):
    if value is None:
        return "-"
    if isinstance(value, datetime.datetime):
        return "d:" + value.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % round(value.microsecond / 1000)
    if isinstance(value, (int, float)):
        return "n:%r" % float(value)
    return "s:" + str(value)


book = openpyxl.load_workbook(sys.argv[1], read_only=True)
for sheet in book.worksheets:
    print("[%s]" % sheet.title)
    for row in sheet.iter_rows(values_only=True):
        print("\t".join(cell_text(value) for value in row))
