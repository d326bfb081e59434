#!/usr/bin/env python3
"""A stand-in for the maker's web services on 127.0.0.1, for online_help.sh.

Usage: online_service.py PORT_FILE LOG_FILE
Listens on a port the system chooses, writes it to PORT_FILE and logs one
line per request to LOG_FILE: the method, the path and, for a form, the
names and values of its parts. Serves a splash definition with one spot
and its picture, an update announcement, the feedback answer and the
gallery: an account check answered "msgNewUser" and a publication answered
with success, whose picture is kept as "published.jpg" beside LOG_FILE.
"""
import http.server
import os
import re
import struct
import sys
import zlib

PORT_FILE, LOG_FILE = sys.argv[1], sys.argv[2]
APP = "/products/vellora/app_interface"
SPLASH_SIZE = (360, 240)


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes((40, 110, 180)) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


class Service(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def note(self, parts=()):
        with open(LOG_FILE, "a") as log:
            log.write(" ".join([self.command, self.path] + list(parts)) + "\n")

    def answer(self, body, kind="text/plain"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def base(self):
        return "http://127.0.0.1:%d" % self.server.server_port

    def do_GET(self):
        self.note()
        if self.path == "/pics/splash.png":
            self.answer(png(*SPLASH_SIZE), "image/png")
        elif self.path == APP + "/news/release.html":
            self.answer(b"<b>Vellora 9.9.9</b> is here.", "text/html")
        else:
            self.send_error(404)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        parts = self.parts(body)
        self.note(name + "=" + ("<%d bytes>" % len(value) if name == "image"
                                else value.decode("utf-8", "replace").replace("\n", "\\n"))
                  for name, value in parts)
        if self.path == APP + "/splash.php":
            self.answer(("version = 7\ntimeout = 4\nurl = %s/pics/splash.png\n"
                         "spot[] = [0, 0, 179, 119]\nspot_target[] = https://example.org/spot-a\n"
                         % self.base()).encode())
        elif self.path == APP + "/update_check.php":
            self.answer(("version = 999\ndata_version = 1\nhtml = news/release.html\n"
                         "url_ok = %s/download\nmenu_item = Update to 9.9.9...\n" % self.base()).encode())
        elif self.path == APP + "/feedback.php":
            self.answer(b"")
        elif self.path == "/gallery/list.php":
            self.answer(b"msgNewUser")
        elif self.path == "/gallery/xx_publish.php":
            image = dict(parts).get("image", b"")
            target = os.path.join(os.path.dirname(os.path.abspath(LOG_FILE)), "published.jpg")
            with open(target + ".tmp", "wb") as out:
                out.write(image)
            os.rename(target + ".tmp", target)
            self.answer(b"")
        else:
            self.send_error(404)

    def parts(self, body):
        """The (name, value) pairs of a multipart form, in order."""
        found = re.search(r'boundary="?([^";]+)', self.headers.get("Content-Type", ""))
        if not found:
            return []
        pairs = []
        for chunk in body.split(b"--" + found.group(1).encode())[1:]:
            if chunk.startswith(b"--"):
                break
            head, _, value = chunk[2:].partition(b"\r\n\r\n")
            name = re.search(rb'name="([^"]*)"', head)
            pairs.append((name.group(1).decode() if name else "", value[:-2]))
        return pairs


server = http.server.HTTPServer(("127.0.0.1", 0), Service)
with open(PORT_FILE + ".tmp", "w") as port:
    port.write(str(server.server_port))
os.rename(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
