#pragma once
// The visa radar's list: band by band (critical, warning, compliant), a
// heading and then one card per worker of the band in loaded order. The
// critical and warning headings stand only when their band has workers; the
// compliant heading always stands. Days are counted afresh whenever a card is
// drawn; the bands are those of the last reset.

#include "models/labour.h"
#include "screens/workforce/visa_bands.h"
#include "ui/card_list_model.h"

#include <QDateTime>
#include <QList>

#include <array>
#include <functional>
#include <vector>

class VisaRadarListModel : public CardListModel {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    struct BandInfo {
        VisaBand band;
        QString tileLabel;
        QString heading;
        QString icon;
    };
    // In band order: critical, warning, compliant.
    static const std::array<BandInfo, 3> &bands();

    explicit VisaRadarListModel(Clock clock, QObject *parent = nullptr);

    void setClock(Clock clock);
    // Sorts `workers` into the bands as of now, in one model reset.
    void reset(QList<Labour> workers);
    // The same list sorted again (after the clock changed).
    void regroup() { reset(m_workers); }

    int count(VisaBand band) const { return m_counts[size_t(band)]; }
    // The workers of a band, in loaded order.
    QList<Labour> workersIn(VisaBand band) const;
    // The worker of a card row; nullptr for a heading.
    const Labour *workerAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    bool isHeading(int row) const override;
    Card cardAt(int row) const override;

    // One worker's card in its band's colour.
    static Card _buildWorkerRadarCard(const Labour &worker, VisaBand band, const QDateTime &now);

private:
    struct Row {
        qint32 worker;  // index into m_workers; -1 for the band's heading
        VisaBand band;
    };
    Clock m_clock;
    QList<Labour> m_workers;
    std::vector<Row> m_rows;
    std::array<int, 3> m_counts{};
};
