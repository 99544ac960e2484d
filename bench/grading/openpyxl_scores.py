#!/usr/bin/python3
"""The reference for bench_score_export: writes the same two sheets with openpyxl from a tab-separated file
of department, account, name and total, and prints the median time of the workbook writing."""
import statistics
import sys
import time

import openpyxl
from openpyxl.styles import Font


def bands(rows):
    entries, index = [], {}
    for dep, _, _, total in rows:
        if dep not in index:
            index[dep] = len(entries)
            entries.append([dep, 0, 0, 0, 0, 0])
        if total > 100:
            continue
        band = 0 if total < 60 else 1 if total < 70 else 2 if total < 80 else 3 if total < 90 else 4
        entries[index[dep]][1 + band] += 1
    return entries


def write(rows, path):
    book = openpyxl.Workbook()
    band_sheet = book.active
    band_sheet.title = "分数段统计"
    scores = book.create_sheet("成绩列表")
    bold = Font(bold=True)
    scores["C1"] = "安全规程考试(60分合格)"
    scores["C1"].font = bold
    for c, h in enumerate(["部门", "工号", "姓名", "得分"], 1):
        scores.cell(2, c, h).font = bold
    for i, (dep, account, name, total) in enumerate(rows):
        scores.cell(3 + i, 1, dep)
        scores.cell(3 + i, 2, account)
        scores.cell(3 + i, 3, name)
        scores.cell(3 + i, 4, total)
    band_sheet["C1"] = "安全规程考试"
    band_sheet["C1"].font = bold
    for c, h in enumerate(["部门", "60分以下", "60-69.9分", "70-79.9分", "80-89.9分", "90-100分"], 1):
        band_sheet.cell(2, c, h).font = bold
    for i, entry in enumerate(bands(rows)):
        for c, v in enumerate(entry, 1):
            band_sheet.cell(3 + i, c, v)
    book.save(path)


def main():
    rows = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            dep, account, name, total = line.rstrip("\n").split("\t")
            rows.append((dep, int(account), name, float(total)))
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        write(rows, sys.argv[2])
        times.append(time.perf_counter() - start)
    print("openpyxl %s: %d candidates, workbook written in %.3f s (median of %d)"
          % (openpyxl.__version__, len(rows), statistics.median(times), repeats))


main()
