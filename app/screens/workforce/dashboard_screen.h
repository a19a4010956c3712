#pragma once
// The dashboard: the agency's key figures in four cards, the month's finance
// panel and the visa-expiry alerts, all from ApiService::getDashboardSummary.
// Refreshed by its button, F5, or scrolling on past the top of the content.

#include "screens/workforce/dashboard_figures.h"
#include "ui/module_page.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <optional>

class CardList;
class DashboardAlertsModel;
class DashboardCardGrid;
class QScrollArea;
class QVBoxLayout;

class DashboardScreen : public ModulePage {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget *parent = nullptr);

    bool loading() const { return isLoading(); }
    // The figures of the last load (the fixed ones where the back end gave none).
    const std::optional<DashboardFigures> &figures() const { return m_figures; }
    DashboardCardGrid *cardGrid() const { return m_grid; }
    // The visa alerts, one card per entry; nullptr while there are none.
    CardList *alertList() const { return m_alertList; }
    DashboardAlertsModel *alerts() const { return m_alerts; }

public slots:
    void _loadDashboard();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> load();
    void redraw();
    QWidget *_buildKpiCard(const QColor &accent, const QString &icon, const QString &caption,
                           const QString &title, const QString &value);
    QWidget *_buildFinanceCol(const QString &title, const QString &value, const QString &note,
                              const QColor &valueColour);

    std::optional<DashboardFigures> m_figures;
    QScrollArea *m_scroll;
    DashboardCardGrid *m_grid = nullptr;
    DashboardAlertsModel *m_alerts;
    CardList *m_alertList = nullptr;
    int m_pull = 0;  // wheel travel past the top, towards a refresh
};
