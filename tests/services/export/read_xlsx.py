#!/usr/bin/python3
"""Prints a workbook as JSON for the export tests: per sheet its cells (value,
number format, font and left border colour), merged ranges, column widths (characters), row heights
(points), tab colour and orientation, as openpyxl reads them back."""
import json
import sys

import openpyxl


def colour(c):
    """"FFRRGGBB", "auto" for automatic colour, None when none is set."""
    if c is None:
        return None
    if c.type == "rgb":
        return c.rgb
    if c.type == "auto" or c.auto:
        return "auto"
    return None


def main(path):
    wb = openpyxl.load_workbook(path)
    out = {"sheets": []}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                cells[c.coordinate] = {
                    "v": c.value,
                    "t": "n" if isinstance(c.value, (int, float)) else "s",
                    "fmt": c.number_format,
                    "bold": bool(c.font.b),
                    "rot": c.alignment.textRotation or 0,
                    "fc": colour(c.font.color),
                    "bc": colour(c.border.left.color) if c.border.left.style else None,
                }
        tab = ws.sheet_properties.tabColor
        out["sheets"].append({
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
            "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
            "tab": tab.rgb if tab is not None else None,
            "orientation": ws.page_setup.orientation,
        })
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
