#include "screens/workforce/dashboard_screen.h"

#include "api/api_service.h"
#include "net/freed_memory.h"
#include "session/global.h"
#include "screens/workforce/dashboard_alerts_model.h"
#include "screens/workforce/dashboard_card_grid.h"
#include "screens/workforce/dashboard_figures.h"
#include "theme/app_theme.h"
#include "ui/amount.h"
#include "ui/card_list.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/tint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Wheel travel past the top of the content that counts as a pull (three notches).
constexpr int kPullThreshold = 3 * QWheelEvent::DefaultDeltasPerStep;

const QColor kPanel = AppTheme::panel();
const QColor kPanelBorder = AppTheme::panelBorder();

QLabel *label(const QString &text, QWidget *parent, int pixelSize, bool bold, const QColor &colour = {})
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    QString style = QStringLiteral("background: transparent; border: none;");
    if (colour.isValid())
        style += QStringLiteral(" color: %1;").arg(colour.name(QColor::HexArgb));
    l->setStyleSheet(style);
    return l;
}

QLabel *icon(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *l = new QLabel(IconFont::glyph(name), parent);
    l->setFont(IconFont::font(size));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(colour.name()));
    return l;
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 14px; }")
                             .arg(name, kPanel.name(), kPanelBorder.name()));
    return frame;
}

} // namespace

DashboardScreen::DashboardScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Labour Operations & Financial Overview"), QString(), parent),
      m_alerts(new DashboardAlertsModel(this))
{
    QPushButton *refresh = header()->addAction(QString(), QStringLiteral("refresh"), false);
    refresh->setToolTip(QStringLiteral("Refresh Metrics"));
    refresh->setAccessibleName(QStringLiteral("Refresh Metrics"));
    connect(refresh, &QPushButton::clicked, this, &DashboardScreen::_loadDashboard);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, &DashboardScreen::_loadDashboard);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->installEventFilter(this);
    setBody(m_scroll);
    setRetry([this] { _loadDashboard(); });
    _loadDashboard();
}

void DashboardScreen::_loadDashboard()
{
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<> DashboardScreen::load()
{
    LoadTicket ticket = beginLoad();
    // While loading only the spinner shows, the title row included.
    header()->setVisible(false);
    ApiResult<QVariantMap> summary = co_await ApiService::getDashboardSummary();
    if (!ticket)
        co_return;
    // The summary holds the fixed figures wherever the back end gave none;
    // the message bar says why. Only the figures are kept: the summary's
    // entries (thousands of alerts, each a map of texts) go once read, and
    // the memory they took goes back to the system.
    m_figures = DashboardFigures::fromSummary(summary.value);
    summary.value.clear();
    net::returnFreedMemoryLater();
    redraw();
    // Figures the back end did not give are the fixed example ones: said on
    // the screen for as long as they stand.
    reportExampleFigures(summary.failure);
    endLoad(ticket);
    header()->setVisible(true);
}

bool DashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling on upwards while the content is already at its top is the
    // desktop form of pulling the content down to refresh.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel && !isLoading()) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int dy = wheel->angleDelta().y();
        if (dy > 0 && m_scroll->verticalScrollBar()->value() == m_scroll->verticalScrollBar()->minimum()) {
            m_pull += dy;
            if (m_pull >= kPullThreshold) {
                m_pull = 0;
                _loadDashboard();
            }
        } else {
            m_pull = 0;
        }
    }
    return ModulePage::eventFilter(watched, event);
}

void DashboardScreen::redraw()
{
    m_pull = 0;
    header()->setSubtitle(QStringLiteral("Real-time manpower allocations, timesheet billing, and accounting health for ")
                          + global::userCompany);

    const DashboardFigures f = m_figures.value_or(DashboardFigures::fromSummary(QVariantMap()));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(24);

    m_grid = new DashboardCardGrid(content);
    m_grid->addCard(_buildKpiCard(QColor::fromRgba(0xFFFF7043), QStringLiteral("people"),
                                  f.availableLabours + QStringLiteral(" on bench ready for hire"),
                                  QStringLiteral("Total Workforce"), f.totalLabours + QStringLiteral(" Labours")));
    m_grid->addCard(_buildKpiCard(AppTheme::info(), QStringLiteral("engineering"),
                                  f.benchUtilizationRate + QStringLiteral("% Bench Utilization"),
                                  QStringLiteral("Site Deployments"), f.deployedLabours + QStringLiteral(" Workers")));
    m_grid->addCard(_buildKpiCard(AppTheme::good(), QStringLiteral("business"), QStringLiteral("8 Active Project Sites"),
                                  QStringLiteral("Active Clients"), f.totalClients + QStringLiteral(" Contracting Cos")));
    m_grid->addCard(_buildKpiCard(AppTheme::warning(), QStringLiteral("warning"), QStringLiteral("Action required < 60 days"),
                                  QStringLiteral("Visa Expiry Radar"),
                                  QString::number(f.expiringVisas.size()) + QStringLiteral(" Expiring Soon")));
    column->addWidget(m_grid);

    // The month's finance panel.
    QFrame *finance = panel(QStringLiteral("financePanel"), content);
    auto *fin = new QVBoxLayout(finance);
    fin->setContentsMargins(20, 18, 20, 20);
    fin->setSpacing(18);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(10);
    headingRow->addWidget(icon(QStringLiteral("account_balance_wallet"), QColor::fromRgba(0xFFFF7043), 22, finance));
    // The panel is navy in every theme: its heading is white in every theme too.
    QLabel *financeHeading = label(QStringLiteral("Monthly Accounting & Profitability Pulse"), finance, 16, true, Qt::white);
    financeHeading->setObjectName(QStringLiteral("financeHeading"));
    headingRow->addWidget(financeHeading);
    headingRow->addStretch(1);
    QLabel *margin = label(QStringLiteral("74.1% Gross Margin"), finance, 12, true, AppTheme::good());
    margin->setObjectName(QStringLiteral("marginBadge"));
    margin->setStyleSheet(QStringLiteral("QLabel#marginBadge { color: %1; background-color: %2; border: 1px solid %3;"
                                         " border-radius: 10px; padding: 3px 10px; }")
                              .arg(AppTheme::good().name(), withOpacity(AppTheme::good(), 0.12).name(QColor::HexArgb),
                                   withOpacity(AppTheme::good(), 0.3).name(QColor::HexArgb)));
    headingRow->addWidget(margin);
    fin->addLayout(headingRow);
    auto *cols = new QHBoxLayout;
    cols->setSpacing(16);
    cols->addWidget(_buildFinanceCol(QStringLiteral("Gross Invoiced Revenue"), formatAmount(f.monthlyBilling, 3),
                                     QStringLiteral("From client timesheets"), Qt::white), 1);
    cols->addWidget(_buildFinanceCol(QStringLiteral("Worker Direct Wages (WPS)"), formatAmount(f.monthlyWages, 3),
                                     QStringLiteral("Base hourly wage + OT"), withOpacity(Qt::white, 0.7)), 1);
    cols->addWidget(_buildFinanceCol(QStringLiteral("Net Operating Margin"), formatAmount(f.netMargin, 3),
                                     QStringLiteral("Agency Gross Profit"), AppTheme::good()), 1);
    cols->addWidget(_buildFinanceCol(QStringLiteral("Accounts Receivable Due"), formatAmount(f.receivables, 3),
                                     QStringLiteral("Pending client collections"), AppTheme::info()), 1);
    fin->addLayout(cols);
    column->addWidget(finance);

    // Visa alerts, only when there are any.
    m_alerts->reset(f.expiringVisas);
    m_alertList = nullptr;
    if (!f.expiringVisas.isEmpty()) {
        auto *alerts = new QVBoxLayout;
        alerts->setSpacing(10);
        alerts->addWidget(label(QStringLiteral("Compliance & Visa Expiry Alerts"), content, 16, true));
        m_alertList = new CardList(content);
        m_alertList->setFitToContents(true);
        m_alertList->setModel(m_alerts);
        connect(m_alertList, &CardList::buttonClicked, this, [this](int row) {
            MessageBar::show(this, QStringLiteral("Initiated renewal workflow for ") + m_alerts->alertAt(row).firstName);
        });
        alerts->addWidget(m_alertList);
        column->addLayout(alerts);
    }
    column->addStretch(1);
    m_scroll->setWidget(content);  // the previous content goes
}

QWidget *DashboardScreen::_buildKpiCard(const QColor &accent, const QString &iconName, const QString &caption,
                                        const QString &title, const QString &value)
{
    QFrame *card = panel(QStringLiteral("kpiCard"), nullptr);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *tile = new QFrame(card);
    tile->setObjectName(QStringLiteral("kpiIcon"));
    tile->setFixedSize(36, 36);
    tile->setStyleSheet(QStringLiteral("QFrame#kpiIcon { background-color: %1; border-radius: 9px; border: none; }")
                            .arg(withOpacity(accent, 0.15).name(QColor::HexArgb)));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(icon(iconName, accent, 20, tile), 0, Qt::AlignCenter);
    top->addWidget(tile);
    top->addWidget(label(title, card, 13, false, withOpacity(Qt::white, 0.7)), 1);
    layout->addLayout(top);
    layout->addStretch(1);
    QLabel *valueLabel = label(value, card, 21, true, Qt::white);
    valueLabel->setObjectName(QStringLiteral("kpiValue"));
    layout->addWidget(valueLabel);
    QLabel *captionLabel = label(caption, card, 12, false, accent);
    captionLabel->setObjectName(QStringLiteral("kpiCaption"));
    layout->addWidget(captionLabel);
    return card;
}

QWidget *DashboardScreen::_buildFinanceCol(const QString &title, const QString &value, const QString &note,
                                           const QColor &valueColour)
{
    auto *col = new QWidget;
    auto *layout = new QVBoxLayout(col);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label(title, col, 12, false, withOpacity(Qt::white, 0.6)));
    QLabel *amount = label(value, col, 20, true, valueColour);
    amount->setObjectName(QStringLiteral("financeAmount"));
    layout->addWidget(amount);
    layout->addWidget(label(note, col, 11, false, withOpacity(Qt::white, 0.5)));
    return col;
}
