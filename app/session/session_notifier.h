#pragma once
// Tells the application root that the back end no longer accepts the signed-in
// session (a request answered 401): the root then shows the login screen with
// endedMessage(). global::endSession() emits it, once per session.

#include <QObject>
#include <QString>

class SessionNotifier : public QObject {
    Q_OBJECT
public:
    // "Your session has ended. Please sign in again."
    static QString endedMessage();

signals:
    void ended();
};
