#include "http/trusted_proxies.h"

#include "http/header_text.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace http {

namespace {

// An X-Forwarded-For entry without what may surround the address: brackets
// around IPv6 ("[fd00::1]:443") or a port after IPv4 ("10.0.0.5:443").
std::string_view bareAddress(std::string_view entry)
{
    entry = trimmedHeaderText(entry);
    if (!entry.empty() && entry.front() == '[') {
        const size_t close = entry.find(']');
        return close == std::string_view::npos ? std::string_view() : entry.substr(1, close - 1);
    }
    if (std::count(entry.begin(), entry.end(), ':') == 1)
        return entry.substr(0, entry.find(':'));
    return entry;
}

bool inRange(const std::array<unsigned char, 16> &address, const std::array<unsigned char, 16> &base, int prefix)
{
    const int whole = prefix / 8;
    if (std::memcmp(address.data(), base.data(), size_t(whole)) != 0)
        return false;
    const int rest = prefix % 8;
    if (rest == 0)
        return true;
    const unsigned char mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (address[size_t(whole)] & mask) == (base[size_t(whole)] & mask);
}

} // namespace

std::optional<std::array<unsigned char, 16>> TrustedProxies::parse(std::string_view address)
{
    if (address.empty() || address.size() > 64)
        return std::nullopt;
    const std::string text(address);
    std::array<unsigned char, 16> bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return bytes;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(bytes.data(), &v6, 16);
        return bytes;
    }
    return std::nullopt;
}

bool TrustedProxies::add(const std::string &range)
{
    const size_t slash = range.find('/');
    const std::string_view addressPart = std::string_view(range).substr(0, slash);
    const auto base = parse(addressPart);
    if (!base)
        return false;
    const bool v4 = addressPart.find(':') == std::string_view::npos;
    int prefix = v4 ? 32 : 128;
    if (slash != std::string::npos) {
        const std::string_view digits = std::string_view(range).substr(slash + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 || prefix > (v4 ? 32 : 128))
            return false;
    }
    m_ranges.push_back({*base, v4 ? prefix + 96 : prefix});
    return true;
}

bool TrustedProxies::contains(std::string_view address) const
{
    const auto bytes = parse(address);
    if (!bytes)
        return false;
    return std::any_of(m_ranges.begin(), m_ranges.end(), [&](const Range &range) { return inRange(*bytes, range.bytes, range.prefix); });
}

std::string TrustedProxies::caller(const std::string &peer, const std::vector<std::string_view> &forwardedFor) const
{
    if (forwardedFor.empty() || !contains(peer))
        return peer;
    std::vector<std::string_view> entries;
    for (std::string_view value : forwardedFor) {
        for (;;) {
            const size_t comma = value.find(',');
            entries.push_back(bareAddress(value.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            value.remove_prefix(comma + 1);
        }
    }
    std::string_view chosen = entries.front();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!contains(*entry)) {
            chosen = *entry;
            break;
        }
    }
    return parse(chosen) ? canonical(chosen) : peer;
}

std::string TrustedProxies::canonical(std::string_view address)
{
    const auto bytes = parse(address);
    if (!bytes)
        return std::string(address);
    char text[INET6_ADDRSTRLEN] = {};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes->data(), mapped, 12) == 0)
        inet_ntop(AF_INET, bytes->data() + 12, text, sizeof text);
    else
        inet_ntop(AF_INET6, bytes->data(), text, sizeof text);
    return text;
}

} // namespace http
