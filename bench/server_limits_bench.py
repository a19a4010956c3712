#!/usr/bin/env python3
"""crewmark-server's memory under callers that never finish their requests,
all on the loopback: 4,000 connections that each declare a 1 MiB body and send
half of it, then 50 connections that send a chunk-size line that never ends.
For each: the server's resident memory beside its budgets, and the time a
normal read (the demo agency's client list) takes meanwhile.

    python3 bench/server_limits_bench.py --build build [--body-memory-mib 64]

Every loop is bounded in count and time; the run ends by itself (in well under
two minutes) and stops the server it started. Prints a Markdown table and exits
1 when a figure misses its goal. scripts/bench (bench/run_bench.py) adds the
same rows to its table.
"""

import argparse
import json
import os
import re
import resource
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HALF_SENT = 4000            # connections with half a body each
DECLARED = 1024 * 1024      # the length each of them declares
SENT = DECLARED // 2        # and what each sends of it
ENDLESS = 50                # connections with a chunk-size line that never ends
ENDLESS_BYTES = 8 << 20     # at most this much sent on each of them
CALLERS = 20                # source addresses 127.0.0.2 … (the per-address cap is 256)
SLACK_MIB = 48              # beyond the body budget: connection state, buffers, allocator


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1))


def raise_open_files(needed):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, needed), hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


class Server:
    def __init__(self, binary, work, body_memory_mib):
        self.process = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--database", "sqlite:" + os.path.join(work, "limits.sqlite"), "--demo",
             "--max-body-memory", str(body_memory_mib)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        deadline = time.time() + 120
        while time.time() < deadline:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("crewmark-server ended before it listened")
            match = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
            if match:
                self.port = int(match.group(1))
                subprocess.Popen(["cat"], stdin=self.process.stdout, stdout=subprocess.DEVNULL)
                break
        else:
            raise RuntimeError("crewmark-server did not listen in time")
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/backend/api.php?action=login",
                                         data=json.dumps({"emailid": "demo@varnel-crewmark.om",
                                                          "password": "crewmark-demo"}).encode(),
                                         headers={"Content-Type": "application/json"}, method="POST")
        with urllib.request.urlopen(request, timeout=60) as reply:
            self.token = json.loads(reply.read())["user"]["token"]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(60)


def normal_read_seconds(server):
    """Seconds until the demo agency's client list has come back whole (None: no 200 within 10 s)."""
    start = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", server.port), 10)
        s.settimeout(10)
        s.sendall(f"GET /api/clients?dataid=cmdemo_ HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {server.token}"
                  f"\r\nConnection: close\r\n\r\n".encode())
        reply = b""
        while True:
            piece = s.recv(65536)
            if not piece:
                break
            reply += piece
        s.close()
    except OSError:
        return None
    return time.monotonic() - start if reply.startswith(b"HTTP/1.1 200") else None


def connect_from(index, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((f"127.0.0.{2 + index % CALLERS}", 0))
    s.settimeout(10)
    s.connect(("127.0.0.1", port))
    return s


def half_sent_bodies(server, body_memory_mib):
    """4,000 connections each declaring 1 MiB and sending half of it."""
    before = resident_kib(server.process.pid)
    header = (b"POST /backend/api.php?action=login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              b"Content-Length: " + str(DECLARED).encode() + b"\r\n\r\n")
    sockets = []
    refused = 0
    try:
        for i in range(HALF_SENT):
            s = connect_from(i, server.port)
            s.sendall(header)
            sockets.append(s)
        time.sleep(1.0)  # the server answers a body that finds no room at once
        half = b"{\"emailid\":\"" + b"x" * (SENT - 12)
        held = []
        for s in sockets:
            s.setblocking(False)
            try:
                answer = s.recv(64)
            except BlockingIOError:
                answer = b""
            except OSError:
                answer = b"closed"
            if answer:
                refused += 1
                continue
            s.settimeout(10)
            try:
                s.sendall(half)
                held.append(s)
            except OSError:
                refused += 1
        time.sleep(1.0)
        peak = resident_kib(server.process.pid)
        read = normal_read_seconds(server)
        return before, peak, read, len(held), refused
    finally:
        for s in sockets:
            s.close()


def endless_chunk_lines(server):
    """50 connections whose chunked body starts with a chunk-size line that never ends."""
    before = resident_kib(server.process.pid)
    header = (b"POST /backend/api.php?action=login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              b"Transfer-Encoding: chunked\r\n\r\n")
    stop = time.monotonic() + 30
    sent = [0] * ENDLESS
    peaks = []
    answers = [b""] * ENDLESS

    def flood(i):
        s = None
        try:
            s = connect_from(i, server.port)
            s.sendall(header + (b"2;x=" if i % 2 else b""))
            piece = (b"e" if i % 2 else b"0") * 65536
            while sent[i] < ENDLESS_BYTES and time.monotonic() < stop:
                s.sendall(piece)
                sent[i] += len(piece)
        except OSError:
            pass  # the server has refused the line and closed
        if s is None:
            return
        try:
            s.settimeout(2)
            answers[i] = s.recv(64)
        except OSError:
            pass
        finally:
            s.close()

    threads = [threading.Thread(target=flood, args=(i,)) for i in range(ENDLESS)]
    for t in threads:
        t.start()
    time.sleep(0.3)
    read = normal_read_seconds(server)
    while any(t.is_alive() for t in threads):
        peaks.append(resident_kib(server.process.pid))
        time.sleep(0.05)
    for t in threads:
        t.join()
    peaks.append(resident_kib(server.process.pid))
    refused = sum(1 for a in answers if a.startswith(b"HTTP/1.1 400"))
    return before, max(peaks), read, refused, max(sent)


def measure(build, body_memory_mib):
    """The rows: (figure, now, anchor, goal, holds)."""
    raise_open_files(HALF_SENT + 1024)
    work = tempfile.mkdtemp(prefix="crewmark-limits-")
    server = Server(os.path.join(build, "bin", "crewmark-server"), work, body_memory_mib)
    rows = []
    try:
        for _ in range(20):  # warm: lists made and kept, threads and allocator settled
            normal_read_seconds(server)
        budget_kib = (body_memory_mib + SLACK_MIB) * 1024
        before, peak, read, held, refused = half_sent_bodies(server, body_memory_mib)
        grown = peak - before
        rows.append((f"resident memory growth with {HALF_SENT:,} connections each half-sending a 1 MiB body "
                     f"({held} held, {refused} answered 503)", f"{grown / 1024:,.0f} MiB",
                     f"--max-body-memory {body_memory_mib} MiB", f"≤ budget + {SLACK_MIB} MiB", grown <= budget_kib))
        rows.append(("a normal read meanwhile", "no answer" if read is None else f"{read * 1000:,.1f} ms", "—",
                     "≤ 1 s", read is not None and read <= 1.0))
        time.sleep(3)  # the refused connections' lingering ends
        before, peak, read, refused, most = endless_chunk_lines(server)
        grown = peak - before
        rows.append((f"resident memory growth with {ENDLESS} connections sending a chunk-size line without end "
                     f"({refused} answered 400, at most {most / 1024:,.0f} KiB sent on one)",
                     f"{grown / 1024:,.1f} MiB", "a chunk-size line is refused past 4 KiB", "≤ 16 MiB",
                     grown <= 16 * 1024 and refused == ENDLESS))
        rows.append(("a normal read meanwhile", "no answer" if read is None else f"{read * 1000:,.1f} ms", "—",
                     "≤ 1 s", read is not None and read <= 1.0))
    finally:
        server.stop()
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--body-memory-mib", type=int, default=64)
    args = parser.parse_args()
    rows = measure(args.build, args.body_memory_mib)
    print("| figure | now | anchor | goal | holds |\n|---|---|---|---|---|")
    for figure, now, anchor, goal, holds in rows:
        print(f"| {figure} | {now} | {anchor} | {goal} | {'yes' if holds else '**no**'} |")
    sys.exit(0 if all(r[4] for r in rows) else 1)


if __name__ == "__main__":
    main()
