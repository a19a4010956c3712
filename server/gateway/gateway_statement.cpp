#include "gateway/gateway_statement.h"

#include "repo/domain_error.h"
#include "repo/record_schema.h"

#include <cmath>
#include <optional>

namespace {

// Walks the tokens; every step either consumes what it expects or reports false.
class Cursor {
public:
    explicit Cursor(const SqlTokens &tokens)
        : m_tokens(tokens)
    {
    }

    bool word(const char *keyword)
    {
        if (!peek(SqlToken::Kind::Word) || m_tokens[m_pos].text.compare(QLatin1String(keyword), Qt::CaseInsensitive) != 0)
            return false;
        ++m_pos;
        return true;
    }
    bool symbol(char16_t c)
    {
        if (!peek(SqlToken::Kind::Symbol) || m_tokens[m_pos].text != QChar(c))
            return false;
        ++m_pos;
        return true;
    }
    // A column name, bare or backquoted, in any case.
    bool column(const QString &name)
    {
        if (m_pos >= m_tokens.size())
            return false;
        const SqlToken &t = m_tokens[m_pos];
        if ((t.kind != SqlToken::Kind::Word && t.kind != SqlToken::Kind::Quoted)
            || t.text.compare(name, Qt::CaseInsensitive) != 0)
            return false;
        ++m_pos;
        return true;
    }
    bool column(const char *name) { return column(QString::fromLatin1(name)); }
    // A bare name: the counting statements' alias.
    std::optional<QString> name()
    {
        if (!peek(SqlToken::Kind::Word))
            return std::nullopt;
        return m_tokens[m_pos++].text;
    }
    // A backquoted company table `D<suffix>`; gives back D.
    std::optional<QString> table(const char *suffix)
    {
        if (!peek(SqlToken::Kind::Quoted))
            return std::nullopt;
        const QString &text = m_tokens[m_pos].text;
        const QString tail = QString::fromLatin1(suffix);
        if (!text.endsWith(tail) || text.size() == tail.size())
            return std::nullopt;
        ++m_pos;
        return text.left(text.size() - tail.size());
    }
    std::optional<QString> string()
    {
        if (!peek(SqlToken::Kind::String))
            return std::nullopt;
        return m_tokens[m_pos++].text;
    }
    std::optional<double> number()
    {
        const size_t start = m_pos;
        const bool negative = symbol(u'-');
        if (!peek(SqlToken::Kind::Number)) {
            m_pos = start;
            return std::nullopt;
        }
        bool ok = false;
        const double value = m_tokens[m_pos++].text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            m_pos = start;
            return std::nullopt;
        }
        return negative ? -value : value;
    }
    bool end() const { return m_pos == m_tokens.size(); }

private:
    bool peek(SqlToken::Kind kind) const { return m_pos < m_tokens.size() && m_tokens[m_pos].kind == kind; }

    const SqlTokens &m_tokens;
    size_t m_pos = 0;
};

std::optional<GatewayStatement> selectAll(const SqlTokens &tokens)
{
    for (const auto kind : {GatewayStatement::Kind::SelectClients, GatewayStatement::Kind::SelectLabours}) {
        Cursor c(tokens);
        if (!c.word("SELECT") || !c.symbol(u'*') || !c.word("FROM"))
            return std::nullopt;
        const auto dataId = c.table(kind == GatewayStatement::Kind::SelectClients ? "clients" : "labours");
        if (!dataId)
            continue;
        if (c.word("ORDER") && c.word("BY") && c.column("id") && c.word("DESC") && c.end())
            return GatewayStatement{kind, *dataId, {}, {}, {}, {}};
    }
    return std::nullopt;
}

std::optional<GatewayStatement> countByStatus(const SqlTokens &tokens)
{
    Cursor c(tokens);
    if (!c.word("SELECT") || !c.column("status") || !c.symbol(u',') || !c.word("COUNT") || !c.symbol(u'(')
        || !c.symbol(u'*') || !c.symbol(u')') || !c.word("AS"))
        return std::nullopt;
    const auto alias = c.name();
    if (!alias || !c.word("FROM"))
        return std::nullopt;
    const auto dataId = c.table("labours");
    if (!dataId || !c.word("GROUP") || !c.word("BY") || !c.column("status") || !c.end())
        return std::nullopt;
    return GatewayStatement{GatewayStatement::Kind::CountLaboursByStatus, *dataId, *alias, {}, {}, {}};
}

std::optional<GatewayStatement> countClients(const SqlTokens &tokens)
{
    Cursor c(tokens);
    if (!c.word("SELECT") || !c.word("COUNT") || !c.symbol(u'(') || !c.symbol(u'*') || !c.symbol(u')') || !c.word("AS"))
        return std::nullopt;
    const auto alias = c.name();
    if (!alias || !c.word("FROM"))
        return std::nullopt;
    const auto dataId = c.table("clients");
    if (!dataId || !c.end())
        return std::nullopt;
    return GatewayStatement{GatewayStatement::Kind::CountClients, *dataId, *alias, {}, {}, {}};
}

std::optional<GatewayStatement> signIn(const SqlTokens &tokens)
{
    Cursor c(tokens);
    if (!c.word("SELECT") || !c.symbol(u'*') || !c.word("FROM") || !c.column("registrationdata") || !c.word("WHERE")
        || !c.word("LOWER") || !c.symbol(u'(') || !c.column("emailid") || !c.symbol(u')') || !c.symbol(u'=')
        || !c.word("LOWER") || !c.symbol(u'('))
        return std::nullopt;
    const auto email = c.string();
    if (!email || !c.symbol(u')') || !c.word("AND") || !c.column("password") || !c.symbol(u'='))
        return std::nullopt;
    const auto password = c.string();
    if (!password || !c.end())
        return std::nullopt;
    return GatewayStatement{GatewayStatement::Kind::SignIn, {}, {}, *email, *password, {}};
}

std::optional<GatewayStatement> insert(const SqlTokens &tokens, GatewayStatement::Kind kind, const RecordSchema &schema)
{
    Cursor c(tokens);
    if (!c.word("INSERT") || !c.word("INTO"))
        return std::nullopt;
    const auto dataId = c.table(schema.table.toLatin1().constData());
    if (!dataId || !c.symbol(u'('))
        return std::nullopt;
    const size_t required = schema.gatewayRequired > 0 ? schema.gatewayRequired : schema.fields.size();
    size_t named = 0;
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        if (i == required && c.symbol(u')'))
            break; // the later fields left out
        if ((i > 0 && !c.symbol(u',')) || !c.column(schema.fields[i].key))
            return std::nullopt;
        named = i + 1;
    }
    if ((named == schema.fields.size() && !c.symbol(u')')) || !c.word("VALUES") || !c.symbol(u'('))
        return std::nullopt;
    QJsonObject values;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0 && !c.symbol(u','))
            return std::nullopt;
        const FieldSpec &spec = schema.fields[i];
        if (spec.kind == FieldSpec::Kind::Real) {
            const auto number = c.number();
            if (!number)
                return std::nullopt;
            values.insert(spec.key, *number);
        } else {
            const auto text = c.string();
            if (!text)
                return std::nullopt;
            values.insert(spec.key, *text);
        }
    }
    if (!c.symbol(u')') || !c.end())
        return std::nullopt;
    return GatewayStatement{kind, *dataId, {}, {}, {}, values};
}

// U+0000 can be written in a literal (\0) but stored in no text column:
// refused, naming where it stands.
GatewayStatement withoutNul(GatewayStatement statement)
{
    const auto refuse = [](const QString &where) {
        throw DomainError(QStringLiteral("statement refused: %1 must not contain the character U+0000").arg(where));
    };
    const QChar nul(u'\0');
    if (statement.dataId.contains(nul))
        refuse(QStringLiteral("the table name"));
    if (statement.email.contains(nul))
        refuse(QStringLiteral("emailid"));
    if (statement.password.contains(nul))
        refuse(QStringLiteral("password"));
    for (auto it = statement.values.constBegin(); it != statement.values.constEnd(); ++it)
        if (it.value().isString() && it.value().toString().contains(nul))
            refuse(it.key());
    return statement;
}

} // namespace

GatewayStatement GatewayStatement::match(const SqlTokens &tokens)
{
    if (auto s = selectAll(tokens))
        return withoutNul(*s);
    if (auto s = countByStatus(tokens))
        return withoutNul(*s);
    if (auto s = countClients(tokens))
        return withoutNul(*s);
    if (auto s = signIn(tokens))
        return withoutNul(*s);
    if (auto s = insert(tokens, Kind::InsertClient, clientSchema()))
        return withoutNul(*s);
    if (auto s = insert(tokens, Kind::InsertLabour, labourSchema()))
        return withoutNul(*s);
    throw DomainError(QStringLiteral("statement refused: not one of the statements this gateway runs"));
}
