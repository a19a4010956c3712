#pragma once
// Reads SQL text the way a MySQL tokenizer does for string literals: the
// literals in order, with their escapes undone. Tests use it to prove that a
// hostile typed value arrives as exactly one literal holding the value.

#include <optional>

#include <QString>
#include <QStringList>

// The decoded literals of `sql`, or nothing when a literal is left open.
inline std::optional<QStringList> sqlStringLiterals(const QString &sql)
{
    QStringList out;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != u'\'')
            continue;
        QString value;
        bool closed = false;
        for (++i; i < sql.size(); ++i) {
            const QChar c = sql[i];
            if (c == u'\\' && i + 1 < sql.size()) {
                const QChar e = sql[++i];
                switch (e.unicode()) {
                case u'0': value += QChar(0); break;
                case u'n': value += u'\n'; break;
                case u'r': value += u'\r'; break;
                case u'Z': value += QChar(0x1A); break;
                default: value += e; break;
                }
            } else if (c == u'\'') {
                if (i + 1 < sql.size() && sql[i + 1] == u'\'') {   // '' inside a literal
                    value += u'\'';
                    ++i;
                } else {
                    closed = true;
                    break;
                }
            } else {
                value += c;
            }
        }
        if (!closed)
            return std::nullopt;
        out.append(value);
    }
    return out;
}
