#pragma once

#include <QtGlobal>

// The user on whose behalf this thread's request writes: set when the
// request's session is found live, cleared when a request starts. The change
// records a write adds name this user (0: nobody signed in, such as a new
// company's registration).
namespace ChangeActor {

void set(qint64 userId);
void clear();
qint64 current();

} // namespace ChangeActor
