#include "screens/workforce/visaradar_screen.h"

#include "api/api_service.h"
#include "theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/progress_circle.h"
#include "ui/tint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString frameStyle(const QColor &colour, double fill, double border)
{
    return QStringLiteral("background-color: %1; border: 1px solid %2; border-radius: 12px;")
        .arg(withOpacity(colour, fill).name(QColor::HexArgb), withOpacity(colour, border).name(QColor::HexArgb));
}

QLabel *iconLabel(const QString &name, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(IconFont::glyph(name), parent);
    label->setFont(IconFont::font(size));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(colour.name()));
    return label;
}

QLabel *textLabel(const QString &text, QWidget *parent, int pixelSize = 0, bool bold = false, const QColor &colour = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    QString style = QStringLiteral("background: transparent; border: none;");
    if (colour.isValid())
        style += QStringLiteral(" color: %1;").arg(colour.name(QColor::HexArgb));
    label->setStyleSheet(style);
    return label;
}

} // namespace

const std::array<VisaRadarScreen::BandInfo, 3> &VisaRadarScreen::bands()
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

VisaRadarScreen::VisaRadarScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Visa & Document Expiry Radar"),
                 QStringLiteral("Automated compliance tracking for Visas, Passports, Civil IDs, and Medical fitness tests"),
                 parent),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    QPushButton *sync = header()->addAction(QStringLiteral("Sync Immigration Dates"), QStringLiteral("sync"));
    connect(sync, &QPushButton::clicked, this, &VisaRadarScreen::_loadData);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // The tiles show the current list's counts, also while a reload runs.
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    for (size_t i = 0; i < bands().size(); ++i) {
        const BandInfo &b = bands()[i];
        const QColor colour = visaBandColour(b.band);
        auto *tile = new QFrame(body);
        tile->setObjectName(QStringLiteral("visaTile"));
        tile->setStyleSheet(QStringLiteral("QFrame#visaTile { %1 }").arg(frameStyle(colour, 0.10, 0.30)));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        row->addWidget(iconLabel(b.icon, colour, 30, tile));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(textLabel(b.tileLabel, tile, 13));
        m_tileCounts[i] = textLabel(QString(), tile, 24, true, colour);
        texts->addWidget(m_tileCounts[i]);
        row->addLayout(texts, 1);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    m_stack = new QStackedWidget(body);
    auto *spinnerPage = new QWidget(m_stack);
    auto *centre = new QVBoxLayout(spinnerPage);
    centre->addWidget(new ProgressCircle({}, 40, spinnerPage), 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerPage);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);
    // More cards as the list nears its end, or while it does not fill its view.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    auto nearEnd = [this, bar] {
        if (!listComplete() && bar->value() >= bar->maximum() - m_scroll->viewport()->height())
            buildMoreItems();
    };
    connect(bar, &QScrollBar::valueChanged, this, nearEnd);
    connect(bar, &QScrollBar::rangeChanged, this, nearEnd);
    setBody(body);

    redraw();
    _loadData();
}

void VisaRadarScreen::setClock(Clock clock)
{
    m_clock = std::move(clock);
    redraw();
}

QString VisaRadarScreen::tileText(VisaBand band) const
{
    return m_tileCounts[size_t(band)]->text();
}

QList<Labour> VisaRadarScreen::workersIn(VisaBand band) const
{
    const QDateTime now = m_clock();
    QList<Labour> out;
    for (const Labour &w : m_workers) {
        if (visaBandFor(w.daysUntilVisaExpiry(now)) == band)
            out.append(w);
    }
    return out;
}

void VisaRadarScreen::_loadData()
{
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<> VisaRadarScreen::load()
{
    QPointer self(this);
    m_loading = true;
    redraw();
    ApiResult<QList<Labour>> workers = co_await ApiService::getLabours();
    if (!self)
        co_return;
    m_workers = std::move(workers.value);
    m_loading = false;
    redraw();
    reportFailure(workers.failure, QStringLiteral("Workers could not be loaded"));
    emit loadFinished();
}

void VisaRadarScreen::redraw()
{
    const QDateTime now = m_clock();
    std::array<std::vector<qsizetype>, 3> grouped;
    for (qsizetype i = 0; i < m_workers.size(); ++i)
        grouped[size_t(visaBandFor(m_workers[i].daysUntilVisaExpiry(now)))].push_back(i);
    for (const BandInfo &b : bands())
        m_tileCounts[size_t(b.band)]->setText(QString::number(grouped[size_t(b.band)].size()) + QStringLiteral(" Labours"));

    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    if (m_loading)
        return;

    m_items.clear();
    for (const BandInfo &b : bands()) {
        const std::vector<qsizetype> &workers = grouped[size_t(b.band)];
        // The compliant heading stands even when its band is empty.
        if (workers.empty() && b.band != VisaBand::Compliant)
            continue;
        m_items.push_back({b.band, -1});
        for (qsizetype w : workers)
            m_items.push_back({b.band, w});
    }
    m_built = 0;

    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    // Setting the widget already reports a new scroll range: no batch is made
    // until the new list is in place, and none into the old one, which goes.
    m_list = nullptr;
    m_scroll->setWidget(list);
    m_list = list;
    buildMoreItems();
}

void VisaRadarScreen::buildMoreItems()
{
    if (!m_list)
        return;
    auto *layout = static_cast<QVBoxLayout *>(m_list->layout());
    const size_t end = std::min(m_items.size(), m_built + size_t(kCardBatch));
    for (; m_built < end; ++m_built) {
        const Item &item = m_items[m_built];
        const QColor colour = visaBandColour(item.band);
        QWidget *widget;
        if (item.worker < 0) {
            QLabel *heading = textLabel(bands()[size_t(item.band)].heading, m_list, 16, true, colour);
            heading->setObjectName(QStringLiteral("bandHeading"));
            heading->setContentsMargins(0, m_built ? 10 : 0, 0, 0);
            widget = heading;
        } else {
            widget = _buildWorkerRadarCard(m_workers[item.worker], colour);
        }
        layout->insertWidget(layout->count() - 1, widget);
    }
}

QWidget *VisaRadarScreen::_buildWorkerRadarCard(const Labour &worker, const QColor &colour)
{
    const int days = worker.daysUntilVisaExpiry(m_clock());
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("visaCard"));
    card->setProperty("badgeNo", worker.badge_no);
    card->setStyleSheet(QStringLiteral("QFrame#visaCard { %1 }").arg(frameStyle(colour, 0.06, 0.30)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);

    auto *badgeTile = new QFrame(card);
    badgeTile->setObjectName(QStringLiteral("badgeTile"));
    badgeTile->setFixedSize(44, 44);
    badgeTile->setStyleSheet(QStringLiteral("QFrame#badgeTile { background-color: %1; border-radius: 10px; border: none; }")
                                 .arg(withOpacity(colour, 0.15).name(QColor::HexArgb)));
    auto *badgeIcon = new QHBoxLayout(badgeTile);
    badgeIcon->setContentsMargins(0, 0, 0, 0);
    badgeIcon->addWidget(iconLabel(QStringLiteral("badge"), colour, 24, badgeTile), 0, Qt::AlignCenter);
    row->addWidget(badgeTile);

    auto *who = new QVBoxLayout;
    who->setSpacing(4);
    who->addWidget(textLabel(worker.fullName() + QStringLiteral(" (") + worker.badge_no + QLatin1Char(')'), card, 14, true));
    QLabel *detail = textLabel(worker.trade_name + QStringLiteral(" • ") + worker.nationality + QStringLiteral(" • Camp: ")
                                   + worker.camp_location,
                               card, 12, false, AppTheme::current().palette.color(QPalette::PlaceholderText));
    who->addWidget(detail);
    row->addLayout(who, 1);

    auto *expiry = new QVBoxLayout;
    expiry->setSpacing(4);
    QLabel *date = textLabel(QStringLiteral("Visa Expiry: ") + worker.visa_expiry, card, 12);
    date->setAlignment(Qt::AlignRight);
    QLabel *left = textLabel(visaDaysLeftText(days), card, 14, true, colour);
    left->setObjectName(QStringLiteral("daysLeft"));
    left->setAlignment(Qt::AlignRight);
    expiry->addWidget(date);
    expiry->addWidget(left);
    row->addLayout(expiry);

    auto *renew = new QPushButton(QStringLiteral("Process Renewal"), card);
    renew->setCursor(Qt::PointingHandCursor);
    renew->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 8px; padding: 8px 14px; font-weight: 600; }")
                             .arg(withOpacity(colour, 0.15).name(QColor::HexArgb), colour.name(),
                                  withOpacity(colour, 0.5).name(QColor::HexArgb)));
    const QString name = worker.fullName();
    connect(renew, &QPushButton::clicked, this, [this, name] {
        MessageBar::show(this, QStringLiteral("ROP Visa renewal workflow initiated for ") + name);
    });
    row->addWidget(renew);
    return card;
}
