#include "screens/workforce/visaradar_screen.h"

#include "api/api_service.h"
#include "theme/app_theme.h"
#include "ui/card_list.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/tint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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

VisaRadarScreen::VisaRadarScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Visa & Document Expiry Radar"),
                 QStringLiteral("Automated compliance tracking for Visas, Passports, Civil IDs, and Medical fitness tests"),
                 parent),
      m_model(new VisaRadarListModel([] { return QDateTime::currentDateTime(); }, this))
{
    QPushButton *sync = header()->addAction(QStringLiteral("Sync Immigration Dates"), QStringLiteral("sync"));
    connect(sync, &QPushButton::clicked, this, &VisaRadarScreen::_loadData);

    // The tiles stay on display while the list loads: they show the current
    // list's counts, 0 during the first load and the previous counts during a reload.
    auto *tiles = new QWidget(this);
    auto *tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(16);
    for (size_t i = 0; i < bands().size(); ++i) {
        const BandInfo &b = bands()[i];
        const QColor colour = visaBandColour(b.band);
        auto *tile = new QFrame(tiles);
        tile->setObjectName(QStringLiteral("visaTile"));
        tile->setStyleSheet(QStringLiteral("QFrame#visaTile { %1 }").arg(frameStyle(colour, 0.10, 0.30)));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        row->addWidget(iconLabel(b.icon, colour, 30, tile));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        // The band's name wraps in a narrow window rather than widening it.
        QLabel *name = textLabel(b.tileLabel, tile, 13);
        name->setWordWrap(true);
        texts->addWidget(name);
        m_tileCounts[i] = textLabel(QString(), tile, 24, true, colour);
        texts->addWidget(m_tileCounts[i]);
        row->addLayout(texts, 1);
        tileRow->addWidget(tile, 1);
    }
    setToolbar(tiles);

    m_list = new CardList(this);
    m_list->setModel(m_model);
    connect(m_list, &CardList::buttonClicked, this, &VisaRadarScreen::renewalPressed);
    setBody(m_list);

    showCounts();
    setRetry([this] { _loadData(); });
    _loadData();
}

void VisaRadarScreen::setClock(Clock clock)
{
    m_model->setClock(std::move(clock));
    showCounts();
}

QString VisaRadarScreen::tileText(VisaBand band) const
{
    return m_tileCounts[size_t(band)]->text();
}

void VisaRadarScreen::_loadData()
{
    QCoro::connect(load(), this, [] {});
}

QCoro::Task<> VisaRadarScreen::load()
{
    LoadTicket ticket = beginLoad();
    ApiResult<QList<Labour>> workers = co_await ApiService::getLabours();
    if (!ticket)
        co_return;
    // A failed load keeps its empty list, and the message bar says why.
    m_model->reset(std::move(workers.value));
    showCounts();
    reportLoad(workers.failure, QStringLiteral("Workers could not be loaded"));
    endLoad(ticket);
}

void VisaRadarScreen::showCounts()
{
    // The tiles show the current list's counts, also while a reload runs.
    for (const BandInfo &b : bands())
        m_tileCounts[size_t(b.band)]->setText(QString::number(m_model->count(b.band)) + QStringLiteral(" Labours"));
}

void VisaRadarScreen::renewalPressed(int row)
{
    if (const Labour *worker = m_model->workerAt(row))
        MessageBar::show(this, QStringLiteral("ROP Visa renewal workflow initiated for ") + worker->fullName());
}
