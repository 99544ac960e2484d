#!/usr/bin/python3
"""Reads a workbook with openpyxl, a reader independent of the one that wrote it, and prints every sheet's
non-empty cells as JSON: {"sheets": [name, ...], "cells": {name: {"C1": value, ...}}}. Dates are written
in ISO form. Exits 77 when openpyxl is missing."""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(77)

book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": book.sheetnames, "cells": {}}
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            if isinstance(value, datetime.datetime):
                value = value.isoformat(timespec="seconds")
            cells[cell.coordinate] = value
    out["cells"][sheet.title] = cells
json.dump(out, sys.stdout, ensure_ascii=False)
