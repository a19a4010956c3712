#include "screens/workforce/visaradar_list_model.h"

#include "ui/tint.h"

const std::array<VisaRadarListModel::BandInfo, 3> &VisaRadarListModel::bands()
{
    static const std::array<BandInfo, 3> info = {{
        {VisaBand::Critical, QStringLiteral("Critical Action (< 30 Days)"),
         QStringLiteral("\U0001F6A8 Action Immediately Required (Avoid Fines)"), QStringLiteral("error_outline")},
        {VisaBand::Warning, QStringLiteral("Upcoming Warning (30-60 Days)"),
         QStringLiteral("\u26A0\uFE0F Renewals to Schedule in Next 30 Days"), QStringLiteral("warning")},
        {VisaBand::Compliant, QStringLiteral("Fully Compliant (> 60 Days)"),
         QStringLiteral("\u2713 Compliant Workforce"), QStringLiteral("check_circle")},
    }};
    return info;
}

VisaRadarListModel::VisaRadarListModel(Clock clock, QObject *parent)
    : CardListModel(parent), m_clock(std::move(clock))
{
    reset({});
}

void VisaRadarListModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    regroup();
}

void VisaRadarListModel::reset(QList<Labour> workers)
{
    const QDateTime now = m_clock();
    std::vector<VisaBand> bandOf(size_t(workers.size()));
    std::array<int, 3> counts{};
    // Read through a const view: the list stays shared with the caller's.
    const QList<Labour> &list = workers;
    for (qsizetype i = 0; i < list.size(); ++i) {
        bandOf[size_t(i)] = visaBandFor(list[i].daysUntilVisaExpiry(now));
        ++counts[size_t(bandOf[size_t(i)])];
    }

    std::vector<Row> rows;
    rows.reserve(size_t(workers.size()) + bands().size());
    for (const BandInfo &b : bands()) {
        // The compliant heading stands even when its band is empty.
        if (counts[size_t(b.band)] == 0 && b.band != VisaBand::Compliant)
            continue;
        rows.push_back({-1, b.band});
        for (size_t i = 0; i < bandOf.size(); ++i) {
            if (bandOf[i] == b.band)
                rows.push_back({qint32(i), b.band});
        }
    }

    beginResetModel();
    m_workers = std::move(workers);
    m_rows = std::move(rows);
    m_counts = counts;
    endResetModel();
}

QList<Labour> VisaRadarListModel::workersIn(VisaBand band) const
{
    QList<Labour> out;
    for (const Row &r : m_rows) {
        if (r.band == band && r.worker >= 0)
            out.append(m_workers[r.worker]);
    }
    return out;
}

const Labour *VisaRadarListModel::workerAt(int row) const
{
    const Row &r = m_rows[size_t(row)];
    return r.worker < 0 ? nullptr : &m_workers[r.worker];
}

int VisaRadarListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool VisaRadarListModel::isHeading(int row) const
{
    return m_rows[size_t(row)].worker < 0;
}

Card VisaRadarListModel::cardAt(int row) const
{
    const Row &r = m_rows[size_t(row)];
    if (r.worker < 0)
        return Card::heading(bands()[size_t(r.band)].heading, visaBandColour(r.band));
    return _buildWorkerRadarCard(m_workers[r.worker], r.band, m_clock());
}

Card VisaRadarListModel::_buildWorkerRadarCard(const Labour &worker, VisaBand band, const QDateTime &now)
{
    const QColor colour = visaBandColour(band);
    Card c;
    c.accent = colour;
    c.icon = QStringLiteral("badge");
    c.iconTile = true;
    c.title = worker.fullName() + QStringLiteral(" (") + worker.badge_no + QLatin1Char(')');
    c.detail = worker.trade_name + QStringLiteral(" • ") + worker.nationality + QStringLiteral(" • Camp: ")
        + worker.camp_location;
    c.sideTop = QStringLiteral("Visa Expiry: ") + worker.visa_expiry;
    c.sideBottom = visaDaysLeftText(worker.daysUntilVisaExpiry(now));
    c.button = QStringLiteral("Process Renewal");
    c.buttonLook = Card::ButtonLook::Tinted;
    c.fill = withOpacity(colour, 0.06);
    c.border = withOpacity(colour, 0.30);
    return c;
}
