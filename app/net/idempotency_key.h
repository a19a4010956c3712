#pragma once
// The Idempotency-Key of one save: a fresh random value for each action of the
// user. Every request of that action carries it (the REST save, its gateway
// insert fallback, and whatever the HTTP stack sends again by itself after a
// connection closed before the answer), so that the back end applies the save
// once however many of them reach it. A user who confirms the form again after
// a failure makes a new action, with a new key.

#include <QByteArray>

namespace net {

inline constexpr char kIdempotencyKeyHeader[] = "Idempotency-Key";

// 128 random bits from the system's generator, as a UUID text (36 characters).
QByteArray newIdempotencyKey();

} // namespace net
