#pragma once
// COM for the calling thread as a single-threaded apartment, for the life of the
// object (the launcher's main thread runs the message loop).

namespace win32 {

class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // False when COM refused (the thread already runs in another apartment kind).
    bool initialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

} // namespace win32
