#!/usr/bin/env python3
"""A fast HTTPS receiver for the upload benchmark, written with the standard library only.

It answers the requests pavlex-cli makes for a project upload the way the Pavlex server
does (JSON with the fields inside "root"), and reads upload bodies in 1 MiB pieces and
throws them away, so that the receiver is not what limits a client. HTTP/1.1 with
keep-alive, TCP_NODELAY, one thread per connection, 127.0.0.1 only.

    fast_sink.py --cert server.pem --key server-key.pem
prints "fast-sink listening=127.0.0.1:PORT" and serves until it is killed.
"""
import argparse
import json
import socket
import ssl
import sys
import threading
import urllib.parse

CHUNK = 1 << 20
MAX_FORM = 1 << 20

PROJECTS = [{"id": 12, "project_name": "Harbour Lights (feature)"}]
FOLDERS = [{"id": 201, "project_id": 12, "name": "Footage", "parent": None, "sort_order": 1}]
PERMISSIONS = [{"table": "projects", "access": True}, {"table": "media", "access": True}]

upload_count = 0
count_lock = threading.Lock()


def answer_for(path, form):
    if path.endswith("/pavlex/get_token/"):
        return {"status": "success", "api_token": "sink-token", "userid": 7, "username": "demo"}
    if path.endswith("/pavlex/get_permissions"):
        return {"status": "success", "api_permissions": {"tables": PERMISSIONS}}
    if path.endswith("/main/select_all/"):
        section = form.get("section", [""])[0]
        rows = {"project": PROJECTS, "project_category": FOLDERS}.get(section, [])
        return {"status": "success", section: rows}
    if path.endswith("/pavlex/get_quota/"):
        return {"total": 100000, "used": 0}
    if path.endswith("/pavlex/get_tagging_option/"):
        return {"status": "success", "managed_tags": "false"}
    if path.endswith("/pavlex/put_project_file/") or path.endswith("/pavlex/put_media_library/"):
        global upload_count
        with count_lock:
            upload_count += 1
            number = upload_count
        return {"status": "success", "message": "File uploaded", "session": "S-sink",
                "upload_id": number}
    return None


def serve(connection, context):
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    try:
        tls = context.wrap_socket(connection, server_side=True)
    except (ssl.SSLError, OSError):
        connection.close()
        return
    piece = bytearray(CHUNK)
    view = memoryview(piece)
    pending = b""
    try:
        while True:
            while b"\r\n\r\n" not in pending:
                data = tls.recv(65536)
                if not data:
                    return
                pending += data
            head, _, pending = pending.partition(b"\r\n\r\n")
            lines = head.split(b"\r\n")
            method, target, _ = lines[0].split(b" ", 2)
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(b":")
                headers[name.strip().lower()] = value.strip()
            length = int(headers.get(b"content-length", b"0"))
            if headers.get(b"expect", b"").lower() == b"100-continue":
                tls.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
            keep = length <= MAX_FORM and not headers.get(b"content-type", b"").startswith(
                b"multipart/")
            body = pending[:length]
            pending = pending[length:]
            remaining = length - len(body)
            kept = bytearray(body) if keep else None
            while remaining > 0:
                got = tls.recv_into(view, min(CHUNK, remaining))
                if got == 0:
                    return
                remaining -= got
                if keep:
                    kept += view[:got]
            path = urllib.parse.urlsplit(target.decode("latin-1")).path
            form = urllib.parse.parse_qs(bytes(kept).decode("utf-8")) if keep else {}
            root = answer_for(path, form) if method == b"POST" else None
            if root is None:
                status, content = b"404 Not Found", b'{"root":{"status":"error"}}'
            else:
                status, content = b"200 OK", json.dumps({"root": root}).encode()
            tls.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: application/json\r\n"
                        b"Content-Length: " + str(len(content)).encode() +
                        b"\r\nConnection: keep-alive\r\n\r\n" + content)
    except (ssl.SSLError, OSError, ValueError):
        pass
    finally:
        try:
            tls.close()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    print(f"fast-sink listening=127.0.0.1:{listener.getsockname()[1]}", flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, context), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
