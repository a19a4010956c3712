#pragma once

#include <chrono>
#include <cstddef>

namespace engine {

// What one connection may take from the server, and for how long.
struct EngineLimits {
    std::size_t bodyBytes = 1024 * 1024;   // a larger body answers 413, however it is framed
    std::size_t headerBytes = 16 * 1024;   // request line and header fields together; larger answers 431
    std::chrono::milliseconds headerTimeout{10'000}; // from a request's first byte to its last header line
    std::chrono::milliseconds bodyTimeout{30'000};   // for the whole body
    std::chrono::milliseconds idleTimeout{30'000};   // a kept-alive connection waiting for its next request
    std::chrono::milliseconds writeTimeout{30'000};  // for writing one reply
    std::chrono::milliseconds lingerTimeout{2'000};  // reading what a refused client still sends before closing
    int maxConnections = 10'000;                     // beyond this, a new connection gets 503
    int maxConnectionsPerAddress = 256;              // from one caller address; beyond this 503 (see ConnectionSlots)
    std::size_t bodyMemory = 256 * 1024 * 1024;      // bodies in flight, all connections together; beyond it 503
    std::size_t chunkLineBytes = 4 * 1024;           // a chunk-size line with its extensions, or the trailer; longer answers 400
    std::size_t readBufferSlack = 4 * 1024;          // a connection's read buffer holds headerBytes and this much more
    std::size_t gzipFrom = 1024;                     // bodies of this size or more are compressed for gzip clients
};

} // namespace engine
