#include "gateway/sql_tokenizer.h"

#include "repo/domain_error.h"

namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw DomainError(QStringLiteral("statement refused: ") + why);
}

bool isWordStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QChar unescape(QChar c)
{
    switch (c.unicode()) {
    case u'0': return QChar(u'\0');
    case u'b': return QChar(u'\b');
    case u'n': return QChar(u'\n');
    case u'r': return QChar(u'\r');
    case u't': return QChar(u'\t');
    case u'Z': return QChar(u'\x1a');
    default: return c; // \\ \' \" and every other character stand for themselves
    }
}

} // namespace

SqlTokens tokenizeSql(const QString &text)
{
    SqlTokens tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++i;
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < n && isWordPart(text.at(i)))
                ++i;
            tokens.push_back({SqlToken::Kind::Word, text.mid(start, i - start)});
        } else if (c == u'`') {
            QString name;
            ++i;
            for (;;) {
                if (i >= n)
                    refuse(QStringLiteral("unterminated quoted name"));
                if (text.at(i) == u'`') {
                    if (i + 1 < n && text.at(i + 1) == u'`') {
                        name += u'`';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text.at(i++);
            }
            if (name.isEmpty())
                refuse(QStringLiteral("empty quoted name"));
            tokens.push_back({SqlToken::Kind::Quoted, name});
        } else if (c == u'\'') {
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    refuse(QStringLiteral("unterminated text literal"));
                const QChar d = text.at(i);
                if (d == u'\\') {
                    if (i + 1 >= n)
                        refuse(QStringLiteral("unterminated text literal"));
                    const QChar e = text.at(i + 1);
                    if (e == u'%' || e == u'_')
                        value += u'\\'; // MySQL keeps the backslash before % and _
                    value += unescape(e);
                    i += 2;
                } else if (d == u'\'') {
                    if (i + 1 < n && text.at(i + 1) == u'\'') {
                        value += u'\'';
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    value += d;
                    ++i;
                }
            }
            tokens.push_back({SqlToken::Kind::String, value});
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(text.at(i + 1)))) {
            const qsizetype start = i;
            while (i < n && isDigit(text.at(i)))
                ++i;
            if (i < n && text.at(i) == u'.') {
                ++i;
                while (i < n && isDigit(text.at(i)))
                    ++i;
            }
            if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
                    ++j;
                if (j >= n || !isDigit(text.at(j)))
                    refuse(QStringLiteral("malformed number"));
                while (j < n && isDigit(text.at(j)))
                    ++j;
                i = j;
            }
            if (i < n && (isWordPart(text.at(i)) || text.at(i) == u'.'))
                refuse(QStringLiteral("malformed number"));
            tokens.push_back({SqlToken::Kind::Number, text.mid(start, i - start)});
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            refuse(QStringLiteral("comments are not accepted"));
        } else if (c == u'#' || (c == u'/' && i + 1 < n && text.at(i + 1) == u'*')) {
            refuse(QStringLiteral("comments are not accepted"));
        } else if (c == u';') {
            refuse(QStringLiteral("only one statement is accepted"));
        } else if (c == u'"') {
            refuse(QStringLiteral("double-quoted text is not accepted"));
        } else if (c == u'(' || c == u')' || c == u',' || c == u'*' || c == u'=' || c == u'-') {
            tokens.push_back({SqlToken::Kind::Symbol, QString(c)});
            ++i;
        } else {
            refuse(QStringLiteral("unexpected character at offset %1").arg(i));
        }
    }
    return tokens;
}
