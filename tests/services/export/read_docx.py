#!/usr/bin/python3
"""Prints a .docx as JSON for the export tests: its paragraphs with their
style names, its tables as rows of texts and the page orientation and size,
as python-docx reads them back."""
import json
import sys

import docx
from docx.enum.section import WD_ORIENT


def main(path):
    d = docx.Document(path)
    s = d.sections[0]
    out = {
        "paragraphs": [{"text": p.text, "style": p.style.name} for p in d.paragraphs],
        "tables": [[[c.text for c in r.cells] for r in t.rows] for t in d.tables],
        "landscape": s.orientation == WD_ORIENT.LANDSCAPE,
        "width": s.page_width,
        "height": s.page_height,
    }
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
