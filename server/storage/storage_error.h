#pragma once

#include <stdexcept>
#include <string>

// A failure of the database itself (not of the request): the route answers 500
// and logs where it happened. Its text names the database's error code, never
// the driver's message (which can quote the statement and its values).
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
