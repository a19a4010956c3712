#pragma once
// Visa radar: every worker sorted into the three visa bands by the days left
// until the visa expires, a tile with each band's count, and the workers band
// by band with a renewal button. Reads ApiService::getLabours only.

#include "models/labour.h"
#include "screens/workforce/visa_bands.h"
#include "ui/module_page.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <array>
#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class VisaRadarScreen : public ModulePage {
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

    explicit VisaRadarScreen(QWidget *parent = nullptr);

    void setClock(Clock clock);
    bool loading() const { return m_loading; }
    // The count text of a band's tile ("3 Labours").
    QString tileText(VisaBand band) const;
    // The list as shown, top to bottom: band headings and worker cards. Cards
    // are made in batches as the list scrolls towards its end, so a very large
    // register opens at once.
    QWidget *listWidget() const { return m_list; }
    static constexpr int kCardBatch = 100;
    // Every heading and card is made.
    bool listComplete() const { return m_built == m_items.size(); }

    // The workers of a band, in loaded order, as of now.
    QList<Labour> workersIn(VisaBand band) const;

signals:
    void loadFinished();

public slots:
    void _loadData();

private:
    QCoro::Task<> load();
    void redraw();
    QWidget *_buildWorkerRadarCard(const Labour &worker, const QColor &colour);
    void buildMoreItems();

    // One entry of the list: a band heading (worker < 0) or a worker's card.
    struct Item {
        VisaBand band;
        qsizetype worker;
    };

    Clock m_clock;
    bool m_loading = true;
    QList<Labour> m_workers;
    std::array<QLabel *, 3> m_tileCounts{};
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QWidget *m_list = nullptr;
    std::vector<Item> m_items;
    size_t m_built = 0;
};
