#include "session/session_notifier.h"

QString SessionNotifier::endedMessage()
{
    return QStringLiteral("Your session has ended. Please sign in again.");
}
