#include "screens/workforce/visaradar_screen.h"

#include "api/api_service.h"
#include "theme/app_theme.h"
#include "ui/card_list.h"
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

VisaRadarScreen::VisaRadarScreen(QWidget *parent)
    : ModulePage(QStringLiteral("Visa & Document Expiry Radar"),
                 QStringLiteral("Automated compliance tracking for Visas, Passports, Civil IDs, and Medical fitness tests"),
                 parent),
      m_model(new VisaRadarListModel([] { return QDateTime::currentDateTime(); }, this))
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
    m_list = new CardList(m_stack);
    m_list->setModel(m_model);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);
    connect(m_list, &CardList::buttonClicked, this, &VisaRadarScreen::renewalPressed);
    setBody(body);

    showCounts();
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
    QPointer self(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    QList<Labour> workers = co_await ApiService::getLabours();
    if (!self)
        co_return;
    m_model->reset(std::move(workers));
    m_loading = false;
    showCounts();
    m_stack->setCurrentIndex(1);
    emit loadFinished();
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
