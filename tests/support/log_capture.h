#pragma once
// Collects the debug log of the test process while it lives, so that tests can
// check the one-line failure messages ("Error saving settings: ..." and the like).

#include <QList>
#include <QString>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture() { s_lines = {}; s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<QString> lines() const { return s_lines; }
    // The captured lines that begin with `prefix`.
    QList<QString> startingWith(const QString &prefix) const
    {
        QList<QString> found;
        for (const QString &line : s_lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }
    void clear() { s_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_lines.append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QList<QString> s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
