#!/usr/bin/env python3
"""The speed and scale table: every figure of the server and the client beside
its anchor, measured in one run on this machine. Called by scripts/bench after
the release build; prints a Markdown table (and writes it to --out).

Anchors: nginx serving the very same reply bytes from a file (server reads), a
bare Qt window program (client start-up), a plain QJsonDocument parse of the
same bytes (client reading), one 60 Hz frame (a keystroke). Each time is the
median of repeated runs; ratios matter more than times on a loaded machine.
"""

import argparse
import datetime
import json
import os
import re
import resource
import select
import shutil
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

PASSCODE = "7342"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def median_of(runs, measure):
    return statistics.median(measure() for _ in range(runs))


class Server:
    """crewmark-server on a database file of its own, on a free port."""

    def __init__(self, binary, database, extra=()):
        self.binary = binary
        self.database = database
        self.extra = list(extra)
        self.process = None
        self.base = None

    def start(self, demo=False):
        args = [self.binary, "--listen", "127.0.0.1:0", "--database", "sqlite:" + self.database] + self.extra
        if demo:
            args.append("--demo")
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        deadline = time.time() + 120
        while time.time() < deadline:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("crewmark-server ended before it listened")
            match = re.search(r"listening on (https?://\S+)", line)
            if match:
                self.base = match.group(1)
                # Keep reading its output so that it never blocks on a full pipe.
                subprocess.Popen(["cat"], stdin=self.process.stdout, stdout=subprocess.DEVNULL)
                return self
        raise RuntimeError("crewmark-server did not listen in time")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(60)

    def post(self, path, body, token=None, data_id=None):
        request = urllib.request.Request(self.base + path, data=json.dumps(body).encode(), method="POST")
        request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        if data_id:
            request.add_header("x-dataid", data_id)
        with urllib.request.urlopen(request, timeout=120) as reply:
            return json.loads(reply.read())


class Nginx:
    """nginx serving one folder on a free port (one worker, as the server has one I/O thread)."""

    def __init__(self, root, work):
        self.port = free_port()
        self.conf = os.path.join(work, "nginx.conf")
        with open(self.conf, "w") as conf:
            conf.write(f"""worker_processes 1;
daemon off;
pid {work}/nginx.pid;
error_log {work}/nginx.error.log;
worker_rlimit_nofile 65536;
events {{ worker_connections 8192; }}
http {{
  access_log off;
  default_type application/json;
  keepalive_requests 1000000;
  server {{ listen 127.0.0.1:{self.port}; root {root}; }}
}}
""")
        binary = shutil.which("nginx") or "/usr/sbin/nginx"
        self.process = subprocess.Popen([binary, "-c", self.conf, "-p", work], stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), 1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("nginx did not start")

    def url(self, name):
        return f"http://127.0.0.1:{self.port}/{name}"

    def stop(self):
        self.process.terminate()
        self.process.wait(30)


def curl_seconds(url, token=None, gzip=False):
    args = ["curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", url]
    if token:
        args += ["-H", "Authorization: Bearer " + token]
    if gzip:
        args += ["--compressed"]
    code, seconds = subprocess.run(args, capture_output=True, text=True, check=True).stdout.split()
    if code != "200":
        raise RuntimeError(f"{url} answered {code}")
    return float(seconds)


def fetch(url, token, path):
    subprocess.run(["curl", "-sf", "-H", "Authorization: Bearer " + token, "-o", path, url], check=True)


def wrk_rate(url, token, seconds):
    with tempfile.NamedTemporaryFile("w", suffix=".lua", delete=False) as script:
        headers = f"{{['Authorization'] = 'Bearer {token}'}}" if token else "{}"
        script.write(f"request = function() return wrk.format('GET', nil, {headers}) end\n")
    out = subprocess.run(["wrk", "-t2", "-c32", f"-d{seconds}s", "-s", script.name, url],
                         capture_output=True, text=True, check=True).stdout
    os.unlink(script.name)
    if "Non-2xx" in out:
        raise RuntimeError("wrk saw failed requests:\n" + out)
    return float(re.search(r"Requests/sec:\s+([0-9.]+)", out).group(1))


def read_beside_waiting_connections(host_port, path, token, count=1000):
    """Seconds until a normal read is answered while `count` connections sit
    idle (half of them) or half-sent (the other half)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, count + 512)), hard))
    waiting = []
    try:
        for i in range(count):
            # From 127.0.0.2, 127.0.0.3, …: as many callers, each below the
            # server's cap of connections per address.
            s = socket.create_connection(host_port, 5, source_address=(f"127.0.0.{2 + i // 200}", 0))
            if i % 2:
                s.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
            waiting.append(s)
        time.sleep(0.5)
        start = time.monotonic()
        s = socket.create_connection(host_port, 30)
        s.settimeout(30)
        auth = f"Authorization: Bearer {token}\r\n" if token else ""
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n{auth}Connection: close\r\n\r\n".encode())
        try:
            head = s.recv(64)
        except socket.timeout:
            head = b""
        elapsed = time.monotonic() - start
        s.close()
        if not head.startswith(b"HTTP/1.1 200"):
            return None
        return elapsed
    finally:
        for s in waiting:
            s.close()


def register(server, name):
    reply = server.post("backend/api.php?action=register", {
        "emailid": "owner@bench-agency.om", "password": "bench-password", "firstname": "Bench", "lastname": "Owner",
        "companyname": name, "mobile": "+968 9000 0000", "passcode": PASSCODE})
    return reply["user"]["dataid"], reply["user"]["token"]


def seed_workers(database, data_id, count):
    """Writes `count` workers straight into the stopped server's database file;
    a quarter have visas ending within 60 days."""
    db = sqlite3.connect(database)
    company = db.execute("SELECT id FROM companies WHERE data_id = ?", (data_id,)).fetchone()[0]
    today = datetime.date.today()
    statuses = ("Deployed", "Available", "On Leave")
    rows = ((company, f"LB-{100000 + i}", f"Worker{i}", f"Family{i % 977}", "India", "Steel Fixer", f"P{5000000 + i}",
             (today + datetime.timedelta(days=1 + i % 250)).isoformat(), 1.7, 3.5, "Camp Al-Mabeela", statuses[i % 3])
            for i in range(count))
    with db:
        db.executemany(
            "INSERT INTO labours (company_id, badge_no, first_name, last_name, nationality, trade_name, passport_no, "
            "visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
            rows)
        columns = [row[1] for row in db.execute("PRAGMA table_info(companies)")]
        if "data_version" in columns:
            db.execute("UPDATE companies SET data_version = data_version + 1 WHERE id = ?", (company,))
    db.close()


class Tour:
    """The real client (Varnel_Crewmark --tour), offscreen, with settings of its own."""

    def __init__(self, binary, server_url, work):
        env = dict(os.environ)
        env.update({"QT_QPA_PLATFORM": "offscreen", "XDG_DATA_HOME": os.path.join(work, "data"),
                    "XDG_CONFIG_HOME": os.path.join(work, "config"),
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/crewmark-bench-no-bus"})
        folder = os.path.join(work, "data", "Varnel", "Varnel Crewmark")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "preferences.json"), "w") as prefs:
            json.dump({"server": server_url}, prefs)
        self.started = time.monotonic()
        self.process = subprocess.Popen([binary, "--tour"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, env=env, bufsize=1)
        self.expect("ready")
        self.ready_after = time.monotonic() - self.started

    def expect(self, text, timeout=300):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline().strip() if ready else ""
        if line != text:
            raise RuntimeError(f"the client answered {line!r}, expected {text!r}")

    def step(self, command, *words):
        start = time.monotonic()
        self.process.stdin.write(" ".join((command,) + words) + "\n")
        self.expect("ok " + command)
        return time.monotonic() - start

    def shown_seconds(self):
        """The client's own time of the last `open`: click to the loaded data drawn."""
        self.process.stdin.write("shown\n")
        ready, _, _ = select.select([self.process.stdout], [], [], 60)
        line = self.process.stdout.readline().strip() if ready else ""
        match = re.fullmatch(r"ok shown (\d+)", line)
        if not match:
            raise RuntimeError(f"the client answered {line!r} to shown")
        return int(match.group(1)) / 1000

    def peak_kb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return int(re.search(r"VmHWM:\s+(\d+) kB", status.read()).group(1))

    def quit(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.wait(60)
        except Exception:
            self.process.kill()


def window_start(program, work, server_url=None):
    """Seconds from process start to its window's first frame drawn: the bare
    program's "shown" and the client's "ready" are both printed once the window's
    first expose has been handled (painted and flushed). The bare program's own
    end is not counted."""
    if server_url is not None:
        tour = Tour(program, server_url, tempfile.mkdtemp(dir=work))
        seconds = tour.ready_after
        tour.quit()
        return seconds
    start = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    ready, _, _ = select.select([process.stdout], [], [], 60)
    line = process.stdout.readline().strip() if ready else ""
    seconds = time.monotonic() - start
    if line != "shown":
        process.kill()
        process.wait()
        raise RuntimeError(program + " did not report its window")
    process.wait(60)
    return seconds


def google_benchmark_medians(program, pattern):
    """{benchmark name: its median entry} from a Google Benchmark program (the
    entry holds real_time, time_unit and the benchmark's own counters)."""
    out = subprocess.run([program, f"--benchmark_filter={pattern}", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    return {bench["run_name"]: bench for bench in json.loads(out)["benchmarks"]
            if bench.get("aggregate_name") == "median"}


def google_benchmark(program, pattern):
    """{benchmark name: median real time in ms} from a Google Benchmark program."""
    figures = {}
    for name, bench in google_benchmark_medians(program, pattern).items():
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench["time_unit"]]
        figures[name] = bench["real_time"] * unit
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--workers", type=int, default=100000)
    parser.add_argument("--out")
    args = parser.parse_args()
    bin_dir = os.path.join(args.build, "bin")
    bench_dir = bin_dir  # the benchmark programs land beside the others
    server_bin = os.path.join(bin_dir, "crewmark-server")
    client_bin = os.path.join(bin_dir, "Varnel_Crewmark")
    work = tempfile.mkdtemp(prefix="crewmark-bench-")
    os.chmod(work, 0o755)  # nginx's worker reads the reply files as an unprivileged user
    rows = []

    def row(figure, now, anchor, goal, holds):
        rows.append((figure, now, anchor, goal, "yes" if holds else "**no**"))
        print(f"  {figure}: {now} | {anchor} | {goal} | {'holds' if holds else 'MISSED'}", file=sys.stderr, flush=True)

    www = os.path.join(work, "www")
    os.makedirs(www, mode=0o755)
    servers = []
    nginx = None
    try:
        # --- The demo agency: small reads and waiting connections.
        demo = Server(server_bin, os.path.join(work, "demo.sqlite")).start(demo=True)
        servers.append(demo)
        demo_token = demo.post("backend/api.php?action=login",
                               {"emailid": "demo@varnel-crewmark.om", "password": "crewmark-demo"})["user"]["token"]
        clients_url = demo.base + "api/clients?dataid=cmdemo_"
        fetch(clients_url, demo_token, os.path.join(www, "clients.json"))

        # --- An agency of N workers.
        big = Server(server_bin, os.path.join(work, "big.sqlite")).start()
        servers.append(big)
        data_id, token = register(big, "Bench Manpower LLC")
        big.stop()
        seed_workers(big.database, data_id, args.workers)
        big.start()
        labours_url = big.base + f"api/labours?dataid={data_id}"
        fetch(labours_url, token, os.path.join(www, "labours.json"))
        size_mb = os.path.getsize(os.path.join(www, "labours.json")) / 1e6

        nginx = Nginx(www, work)
        nginx_list = median_of(7, lambda: curl_seconds(nginx.url("labours.json")))
        kept = median_of(7, lambda: curl_seconds(labours_url, token))
        row(f"GET `api/labours`, {args.workers:,} workers ({size_mb:.0f} MB), nothing changed since the last read",
            f"{kept * 1000:,.1f} ms", f"nginx, same bytes: {nginx_list * 1000:,.1f} ms",
            "≤ 10 × nginx", kept <= 10 * nginx_list)

        def after_write():
            big.post("api/labours", {"first_name": "Fresh", "status": "Available"}, token, data_id)
            return curl_seconds(labours_url, token)
        written = median_of(5, after_write)
        row("the same read right after a write", f"{written * 1000:,.1f} ms",
            f"nginx: {nginx_list * 1000:,.1f} ms", "≤ 50 × nginx", written <= 50 * nginx_list)

        server_rate = median_of(3, lambda: wrk_rate(clients_url, demo_token, 5))
        nginx_rate = median_of(3, lambda: wrk_rate(nginx.url("clients.json"), None, 5))
        row("small reads, GET `api/clients` of the demo agency, `wrk -t2 -c32`", f"{server_rate:,.0f} requests/s",
            f"nginx, same bytes: {nginx_rate:,.0f} requests/s", "≥ 0.3 × nginx", server_rate >= 0.3 * nginx_rate)

        port = int(re.search(r":(\d+)/", demo.base).group(1))
        waiting = read_beside_waiting_connections(("127.0.0.1", port), "/api/clients?dataid=cmdemo_", demo_token)
        nginx_waiting = read_beside_waiting_connections(("127.0.0.1", nginx.port), "/clients.json", None)
        row("a normal read while 1,000 connections sit idle or half-sent",
            "no answer" if waiting is None else f"{waiting * 1000:,.1f} ms",
            "nginx: " + ("no answer" if nginx_waiting is None else f"{nginx_waiting * 1000:,.1f} ms"),
            "answered within 1 s", waiting is not None and waiting <= 1.0)

        # --- Callers that never finish their requests (bench/server_limits_bench.py).
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import server_limits_bench
        for figure in server_limits_bench.measure(args.build, 64):
            row(*figure)

        # --- The client.
        bare = os.path.join(bench_dir, "bare_window")
        if os.path.exists(bare) and os.path.exists(client_bin):
            # Taken in turns, so that a change in the machine's load weighs on both alike.
            client_runs, bare_runs = [], []
            for _ in range(7):
                bare_runs.append(window_start(bare, work))
                client_runs.append(window_start(client_bin, work, demo.base))
            client_start = statistics.median(client_runs)
            bare_start = statistics.median(bare_runs)
            row("client, process start to its first frame drawn", f"{client_start * 1000:,.0f} ms",
                f"a bare Qt 6 window program: {bare_start * 1000:,.0f} ms", "≤ 1.5 ×", client_start <= 1.5 * bare_start)

        if os.path.exists(client_bin):
            tour = Tour(client_bin, big.base, tempfile.mkdtemp(dir=work))
            try:
                tour.step("signin", "owner@bench-agency.om", "bench-password")
                tour.step("open", "Dashboard")
                opened = []
                for _ in range(3):
                    tour.step("open", "Workforce")
                    opened.append(tour.shown_seconds())
                    tour.step("open", "Dashboard")
                tour.step("open", "Visa", "Radar")
                peak = tour.peak_kb() / 1024
            finally:
                tour.quit()
            workforce = statistics.median(opened)
            row(f"client, Workforce clicked → the {args.workers:,}-worker table shown (server warm)",
                f"{workforce * 1000:,.0f} ms", "—", "≤ 1 s", workforce <= 1.0)
            row(f"client peak memory, {args.workers:,} workers, after dashboard, workforce and visa radar",
                f"{peak:,.0f} MB", "—", "≤ 250 MB", peak <= 250)

        records = os.path.join(bench_dir, "bench_labour_records")
        if os.path.exists(records):
            # The two taken in turns in one benchmark, so that a change in the
            # machine's speed weighs on both alike; the ratio is of their sums.
            paired = next(iter(google_benchmark_medians(records, "BM_RecordsBesideParse").values()), None)
            if paired is not None:
                read, parse, ratio = paired["records_ms"], paired["parse_ms"], paired["ratio"]
                row(f"client, reply bytes to records, {args.workers:,} workers", f"{read:,.0f} ms",
                    f"QJsonDocument parse of the same bytes: {parse:,.0f} ms (ratio {ratio:.2f})",
                    "≤ 0.5 × that parse", ratio <= 0.5)
        workforce_bench = os.path.join(bench_dir, "bench_modules_workforce")
        if os.path.exists(workforce_bench):
            figures = google_benchmark(workforce_bench, "BM_WorkforceKeystroke/")
            if figures:
                name, key = max(figures.items(), key=lambda item: item[1])
                row(f"one keystroke of the workforce search over {args.workers:,} workers, drawn on the real "
                    f"screen (slowest case: {name.split('/')[-1]})", f"{key:,.1f} ms", "one 60 Hz frame: 16.7 ms",
                    "≤ 16 ms", key <= 16)
            opened = google_benchmark(workforce_bench, "BM_WorkforceOpenUntilShown").get(
                "BM_WorkforceOpenUntilShown/iterations:3/real_time")
            if opened is not None:
                row("the client's own share of opening the workforce register (a ready reply on the loopback)",
                    f"{opened:,.0f} ms", "—", "≤ 1 s with the server's part", opened <= 1000)
    finally:
        if nginx:
            nginx.stop()
        for server in servers:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)

    cores = os.cpu_count()
    lines = [f"Measured {datetime.date.today().isoformat()} on {cores} cores (`scripts/bench`, release build, "
             f"medians of repeated runs):", "",
             "| figure | now | anchor in the same run | goal | holds |", "|---|---|---|---|---|"]
    lines += [f"| {' | '.join(r)} |" for r in rows]
    table = "\n".join(lines) + "\n"
    print(table)
    if args.out:
        with open(args.out, "w") as out:
            out.write(table)


if __name__ == "__main__":
    main()
