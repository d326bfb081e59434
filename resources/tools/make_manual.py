#!/usr/bin/env python3
"""Writes the user manual, resources/Documents/Vellora_Manual_v.1.5.2.pdf,
from resources/tools/manual.txt: one page per section, Helvetica, plain
PDF 1.4 with no outside tools. A block "[picture NAME WIDTH]" places the
JPEG resources/tools/manual/NAME (taken by manual_screenshots.sh) WIDTH
points wide. After changing the text or the pictures run
    python3 resources/tools/make_manual.py
and commit the result too."""
import os
import textwrap

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, "manual.txt")
pictures = os.path.join(here, "manual")
target = os.path.join(here, "..", "Documents", "Vellora_Manual_v.1.5.2.pdf")


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def jpeg_size(data):
    """Width and height from the JPEG's first frame header."""
    at = 2
    while at + 9 < len(data):
        marker, length = data[at + 1], int.from_bytes(data[at + 2:at + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return (int.from_bytes(data[at + 7:at + 9], "big"), int.from_bytes(data[at + 5:at + 7], "big"))
        at += 2 + length
    raise ValueError("no frame header in the JPEG")


def pages_of(text):
    pages, lines = [], []
    for block in text.strip().split("\n\n"):
        if block.startswith("# ") and lines:
            pages.append(lines)
            lines = []
        if block.startswith("# "):
            lines.append(("H", block[2:].strip()))
        elif block.startswith("[picture "):
            name, width = block.strip()[len("[picture "):-1].split()
            lines.append(("P", (name, int(width))))
        else:
            for line in textwrap.wrap(" ".join(block.split()), 80):
                lines.append(("T", line))
            lines.append(("T", ""))
    pages.append(lines)
    return pages


def stream_of(lines, images):
    """The page's drawing; images gets the (name, JPEG bytes, size) it shows."""
    out, y = [], 780
    for kind, line in lines:
        if kind == "P":
            name, width = line
            data = open(os.path.join(pictures, name), "rb").read()
            w, h = jpeg_size(data)
            height = width * h // w
            y -= height - 11
            images.append((data, w, h))
            out.append("q %d 0 0 %d 56 %d cm /Im%d Do Q" % (width, height, y, len(images)))
            y -= 24
            continue
        size = 18 if kind == "H" else 11
        out.append("BT /F1 %d Tf 56 %d Td (%s) Tj ET" % (size, y, escape(line)))
        y -= 30 if kind == "H" else 15
    if y < 40:
        raise ValueError("a page runs off the paper: %s" % lines[0][1])
    return "\n".join(out).encode("latin-1")


pages = pages_of(open(source, encoding="utf-8").read())
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
kids = []
for lines in pages:
    images = []
    content = stream_of(lines, images)
    refs = []
    for number, (data, w, h) in enumerate(images, 1):
        objects.append(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                       b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % (w, h, len(data))
                       + data + b"\nendstream")
        refs.append(b"/Im%d %d 0 R" % (number, len(objects)))
    objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    xobjects = b" /XObject << %s >>" % b" ".join(refs) if refs else b""
    objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                   b"/Resources << /Font << /F1 3 0 R >>%s >> /Contents %d 0 R >>" % (xobjects, len(objects)))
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
