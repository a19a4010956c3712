#include "repo/change_actor.h"

namespace {
thread_local qint64 actingUser = 0;
}

void ChangeActor::set(qint64 userId)
{
    actingUser = userId;
}

void ChangeActor::clear()
{
    actingUser = 0;
}

qint64 ChangeActor::current()
{
    return actingUser;
}
