#!/usr/bin/env python3
"""Writes the user manual, resources/Documents/Vellora_Manual_v.1.5.2.pdf,
from resources/tools/manual.txt: one page per section, Helvetica, plain
PDF 1.4 with no outside tools. After changing the text run
    python3 resources/tools/make_manual.py
and commit both files."""
import os
import textwrap

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, "manual.txt")
target = os.path.join(here, "..", "Documents", "Vellora_Manual_v.1.5.2.pdf")


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def pages_of(text):
    pages, lines = [], []
    for block in text.strip().split("\n\n"):
        if block.startswith("# ") and lines:
            pages.append(lines)
            lines = []
        if block.startswith("# "):
            lines.append(("H", block[2:].strip()))
        else:
            for line in textwrap.wrap(" ".join(block.split()), 80):
                lines.append(("T", line))
            lines.append(("T", ""))
    pages.append(lines)
    return pages


def stream_of(lines):
    out, y = [], 780
    for kind, line in lines:
        size = 18 if kind == "H" else 11
        out.append("BT /F1 %d Tf 56 %d Td (%s) Tj ET" % (size, y, escape(line)))
        y -= 30 if kind == "H" else 15
    return "\n".join(out).encode("latin-1")


pages = pages_of(open(source, encoding="utf-8").read())
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
kids = []
for lines in pages:
    content = stream_of(lines)
    objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                   b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % len(objects))
    kids.append(len(objects))
objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
    b" ".join(b"%d 0 R" % k for k in kids), len(kids))

data = bytearray(b"%PDF-1.4\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    data += b"%010d 00000 n \n" % offset
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
with open(target, "wb") as f:
    f.write(data)
