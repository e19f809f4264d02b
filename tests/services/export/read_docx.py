#!/usr/bin/python3
"""Prints a .docx as JSON for the export tests: its paragraphs with their
style names, its tables as rows of texts and the page orientation and size,
as python-docx reads them back. A cell's text is what a word processor
shows: a break element is a line break ("\\n"), a tab element a tab, and a
line break written inside a run's text only a blank."""
import json
import sys

import docx
from docx.enum.section import WD_ORIENT
from docx.oxml.ns import qn


def shown(paragraph):
    text = ""
    for run in paragraph.runs:
        for child in run._r:
            if child.tag == qn("w:t"):
                text += (child.text or "").replace("\r", " ").replace("\n", " ")
            elif child.tag in (qn("w:br"), qn("w:cr")):
                text += "\n"
            elif child.tag == qn("w:tab"):
                text += "\t"
    return text


def cell_text(cell):
    return "\n".join(shown(p) for p in cell.paragraphs)


def main(path):
    d = docx.Document(path)
    s = d.sections[0]
    out = {
        "paragraphs": [{"text": p.text, "style": p.style.name} for p in d.paragraphs],
        "tables": [[[cell_text(c) for c in r.cells] for r in t.rows] for t in d.tables],
        "landscape": s.orientation == WD_ORIENT.LANDSCAPE,
        "width": s.page_width,
        "height": s.page_height,
    }
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
