#!/usr/bin/env python3
"""Serves a folder on a loopback port with the right content types (a development aid)."""
import argparse, functools, http.server, mimetypes

mimetypes.add_type("application/wasm", ".wasm")
mimetypes.add_type("text/javascript", ".js")
mimetypes.add_type("text/javascript", ".mjs")
mimetypes.add_type("application/manifest+json", ".webmanifest")
mimetypes.add_type("image/webp", ".webp")
mimetypes.add_type("font/woff2", ".woff2")

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, default=8390)
parser.add_argument("folder")
args = parser.parse_args()
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=args.folder)
http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler).serve_forever()
