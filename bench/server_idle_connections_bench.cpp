// crewmark-server answering an ordinary read (the demo company's clients)
// while many other connections sit idle or stop half-way through a request:
// the time of one read on a new connection, with 0 and with 1,000 such
// connections open (half idle, a quarter with half a header, a quarter with
// half a body). The goal is well under a second with 1,000.

#include "server_process.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::unique_ptr<ServerProcess> server;
    std::string request;
    std::vector<int> slow; // descriptors of the connections left waiting
    QString error;
};

int openConnection(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string &bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// The status of one whole reply read off the connection, or 0.
int readReply(int fd)
{
    std::string data;
    char chunk[65536];
    for (;;) {
        const size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            const size_t at = data.find("Content-Length: ");
            if (at != std::string::npos && at < end)
                length = std::stoul(data.substr(at + 16));
            if (data.size() >= end + 4 + length)
                return std::stoi(data.substr(9, 3));
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return 0;
        data.append(chunk, size_t(n));
    }
}

Fixture &fixture()
{
    static Fixture f = [] {
        Fixture made;
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Time-outs long enough that the waiting connections stay for the run.
        made.server = std::make_unique<ServerProcess>(QStringList{"--demo", "--header-timeout", "1h", "--body-timeout", "1h",
                                                                  "--idle-timeout", "1h"});
        if (!made.server->isRunning()) {
            made.error = made.server->failure();
            return made;
        }
        made.request = "GET /api/clients?dataid=cmdemo_ HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
            + made.server->tokenFor(QStringLiteral("cmdemo_")).toStdString() + "\r\nConnection: close\r\n\r\n";
        return made;
    }();
    return f;
}

// Opens (or closes) waiting connections until `count` are open.
bool holdWaitingConnections(Fixture &f, size_t count)
{
    while (f.slow.size() > count) {
        ::close(f.slow.back());
        f.slow.pop_back();
    }
    while (f.slow.size() < count) {
        const int fd = openConnection(f.server->port());
        if (fd < 0)
            return false;
        const size_t kind = f.slow.size() % 4;
        if (kind == 2)
            sendAll(fd, "GET /api/clients?dataid=cmdemo_ HTTP/1.1\r\nHost: 127");
        else if (kind == 3)
            sendAll(fd, "POST /backend/api.php?action=login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                        "Content-Length: 100\r\n\r\n{\"emailid\":");
        f.slow.push_back(fd);
    }
    return true;
}

void BM_ReadBesideWaitingConnections(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    if (!holdWaitingConnections(f, size_t(state.range(0)))) {
        state.SkipWithError("cannot open the waiting connections");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const int fd = openConnection(f.server->port());
        const int status = fd >= 0 && sendAll(fd, f.request) ? readReply(fd) : 0;
        if (fd >= 0)
            ::close(fd);
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (status != 200) {
            state.SkipWithError("the read did not answer 200");
            return;
        }
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["waiting_connections"] = double(f.slow.size());
}
BENCHMARK(BM_ReadBesideWaitingConnections)->Arg(0)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int fd : fixture().slow)
        ::close(fd);
    fixture().server.reset();
    return 0;
}
