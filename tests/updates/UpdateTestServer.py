"""Loopback HTTP server for the update tests, on Debian's /usr/bin/python3 standard library only.

Usage: UpdateTestServer.py FOLDER. Serves the files of FOLDER on 127.0.0.1 at a free port, which it
writes to FOLDER/port once it listens. The first path segment chooses the behaviour, the next names a
file of FOLDER; anything after that (an API path, a query) is ignored:
  /file/NAME        the file, with Content-Length
  /nolength/NAME    the file without Content-Length, ended by closing the connection
  /status/CODE/NAME the file as an HTML page with status CODE
  /trickle/NAME     the file with Content-Length, 8 KiB every 50 ms
  /hold/NAME        the file without Content-Length; the connection is closed once FOLDER/release exists
  /endless/NAME     the file over and over without Content-Length, until the client goes away
  /overlong/NAME    the file twice, with the Content-Length of one
  /slow/SECONDS     waits, then closes without an answer
  /redirect/N       302 to the URL held in file N
Every request line is appended to FOLDER/requests.log.
"""
import http.server
import os
import sys
import time

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def read(self, name):
        with open(os.path.join(folder, os.path.basename(name)), "rb") as f:
            return f.read()

    def send_body(self, body, status=200, length=True, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return body

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        parts = self.path.split("?")[0].strip("/").split("/")
        kind = parts[0]
        try:
            if kind == "file":
                self.wfile.write(self.send_body(self.read(parts[1])))
            elif kind == "nolength":
                self.wfile.write(self.send_body(self.read(parts[1]), length=False))
            elif kind == "status":
                self.wfile.write(self.send_body(self.read(parts[2]), int(parts[1]), content_type="text/html"))
            elif kind == "trickle":
                body = self.send_body(self.read(parts[1]))
                for start in range(0, len(body), 8192):
                    self.wfile.write(body[start:start + 8192])
                    self.wfile.flush()
                    time.sleep(0.05)
            elif kind == "hold":
                self.wfile.write(self.send_body(self.read(parts[1]), length=False))
                self.wfile.flush()
                for _ in range(3000):
                    if os.path.exists(os.path.join(folder, "release")):
                        break
                    time.sleep(0.01)
            elif kind == "endless":
                body = self.send_body(self.read(parts[1]), length=False)
                while True:
                    self.wfile.write(body)
            elif kind == "overlong":
                body = self.send_body(self.read(parts[1]))
                self.wfile.write(body + body)
            elif kind == "slow":
                time.sleep(float(parts[1]))
            elif kind == "redirect":
                self.send_response(302)
                self.send_header("Location", self.read(parts[1]).decode().strip())
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError):
            pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
port_file = os.path.join(folder, "port")
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".part", port_file)
server.serve_forever()
