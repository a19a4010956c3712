/*
 * Feeds standard input to a callback, one line at a time, from a detached thread. Each platform
 * has its own readLines(), which returns when the input ends or fails.
 */
#include "root/input_lines.h"

#include <thread>

#ifdef Q_OS_WIN
#include <QByteArray>
#include <windows.h>
#else
#include <iostream>
#include <string>
#endif

namespace {

#ifdef Q_OS_WIN
void readLines(const std::function<void(const QString &)> &onLine)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return;
    QByteArray pending;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        pending.append(chunk, qsizetype(got));
        qsizetype end;
        // Only whole lines are decoded, so a UTF-8 character split between two chunks stays
        // intact. From "ab\r\ncd", "ab" is delivered and "cd" waits.
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            onLine(QString::fromUtf8(line));
        }
    }
    if (!pending.isEmpty())
        onLine(QString::fromUtf8(pending));
}
#else
void readLines(const std::function<void(const QString &)> &onLine)
{
    std::string line;
    while (std::getline(std::cin, line))
        onLine(QString::fromStdString(line));
}
#endif

} // namespace

void readInputLines(std::function<void(const QString &)> onLine)
{
    // The thread owns the callback, but nothing joins it, so whatever the callback refers to must
    // outlive the reading.
    std::thread([onLine = std::move(onLine)] { readLines(onLine); }).detach();
}
