#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// The proxies (load balancers) allowed to name a request's caller. Behind
// one, every connection comes from the proxy; the proxy tells the caller's
// address in X-Forwarded-For, appending the address it was called from to
// what the request already carried. Only a peer inside one of the ranges may
// do so: anyone else's header is ignored, since a caller can write anything
// there.
class TrustedProxies {
public:
    // Adds a range: an address ("10.0.0.5", "fd00::1") or an address with a
    // prefix length ("10.0.0.0/8", "fd00::/8"). False, and nothing added, for
    // anything else.
    bool add(const std::string &range);
    bool empty() const { return m_ranges.empty(); }

    // Whether the address (IPv4, IPv6, or IPv4 mapped into IPv6) lies in a range.
    bool contains(std::string_view address) const;

    // The caller of a request that came from `peer` carrying these
    // X-Forwarded-For values, in the order received: the peer itself unless
    // it is a trusted proxy; otherwise the last entry of the header that is
    // not a trusted proxy (the first entry when all are). The peer again when
    // there is no header or that entry is not an address.
    std::string caller(const std::string &peer, const std::vector<std::string_view> &forwardedFor) const;

    // An address in one written form: IPv4 mapped into IPv6 as plain IPv4,
    // IPv6 as inet_ntop writes it; any other text as it is.
    static std::string canonical(std::string_view address);

private:
    struct Range {
        std::array<unsigned char, 16> bytes{}; // IPv4 as IPv4-mapped IPv6
        int prefix = 0;                        // of the 128 bits
    };
    static std::optional<std::array<unsigned char, 16>> parse(std::string_view address);

    std::vector<Range> m_ranges;
};

} // namespace http
