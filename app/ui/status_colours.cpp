#include "ui/status_colours.h"

#include "theme/app_theme.h"

StatusColours::StatusColours(std::initializer_list<Entry> entries, std::optional<QColor> otherwise)
    : m_entries(entries), m_otherwise(std::move(otherwise))
{
}

QColor StatusColours::colour(const QString &status) const
{
    for (const Entry &e : m_entries)
        if (e.status == status)
            return e.colour;
    return m_otherwise.value_or(QColor());
}

ChipStyle StatusColours::chip(const QString &status) const
{
    const QColor c = colour(status);
    return c.isValid() ? ChipStyle::tinted(c) : ChipStyle::neutral();
}

const StatusColours &StatusColours::workers()
{
    static const StatusColours table{{QStringLiteral("Deployed"), AppTheme::info()},
                                     {QStringLiteral("Available"), AppTheme::good()}};
    return table;
}

const StatusColours &StatusColours::pipelineStages()
{
    static const StatusColours table({{QStringLiteral("Contract Signed"), AppTheme::good()}}, AppTheme::info());
    return table;
}
