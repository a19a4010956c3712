#pragma once
// Visa radar: every worker sorted into the three visa bands by the days left
// until the visa expires, a tile with each band's count, and the workers band
// by band with a renewal button. Reads ApiService::getLabours only.

#include "models/labour.h"
#include "screens/workforce/visa_bands.h"
#include "screens/workforce/visaradar_list_model.h"
#include "ui/module_page.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <array>

class CardList;
class QLabel;

class VisaRadarScreen : public ModulePage {
    Q_OBJECT
public:
    using Clock = VisaRadarListModel::Clock;
    using BandInfo = VisaRadarListModel::BandInfo;
    static const std::array<BandInfo, 3> &bands() { return VisaRadarListModel::bands(); }

    explicit VisaRadarScreen(QWidget *parent = nullptr);

    void setClock(Clock clock);
    bool loading() const { return isLoading(); }
    // The count text of a band's tile ("3 Labours").
    QString tileText(VisaBand band) const;
    // The list as shown, top to bottom: band headings and worker cards.
    CardList *list() const { return m_list; }
    VisaRadarListModel *model() const { return m_model; }

    // The workers of a band, in loaded order.
    QList<Labour> workersIn(VisaBand band) const { return m_model->workersIn(band); }

public slots:
    void _loadData();

private:
    QCoro::Task<> load();
    void showCounts();
    void renewalPressed(int row);

    std::array<QLabel *, 3> m_tileCounts{};
    VisaRadarListModel *m_model;
    CardList *m_list;
};
