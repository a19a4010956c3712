#pragma once

#include <stdexcept>
#include <string>

// A failure of the database itself (not of the request): the route answers 500
// and the log keeps the driver's text, which never carries bound values.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
