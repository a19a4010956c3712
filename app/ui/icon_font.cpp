#include "ui/icon_font.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>

// Outside any namespace: the resource initialiser must have external linkage.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

struct FontData {
    QString family;
    QHash<QString, char32_t> codepoints;
};

// Reads the name → code point map that ships beside the font: lines of the form
//   "account_balance_wallet": e850,
QHash<QString, char32_t> readCodepoints()
{
    QHash<QString, char32_t> map;
    QFile file(QStringLiteral(":/icons/codepoints.scss"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Icon font: code point table missing";
        return map;
    }
    static const QRegularExpression line(QStringLiteral("^\\s*\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]+)\\s*,?\\s*$"));
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        const auto m = line.match(text);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const uint cp = m.captured(2).toUInt(&ok, 16);
        if (ok && cp > 0)
            map.insert(m.captured(1), char32_t(cp));
    }
    return map;
}

const FontData &data()
{
    static const FontData d = [] {
        initIconResources();
        FontData fd;
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/icons/MaterialIcons-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty())
            qWarning() << "Icon font: the embedded font could not be registered";
        else
            fd.family = families.first();
        fd.codepoints = readCodepoints();
        return fd;
    }();
    return d;
}

// Draws one glyph at whatever size the icon is asked for, so icons stay sharp.
class GlyphEngine : public QIconEngine {
public:
    GlyphEngine(QString glyph, QColor colour) : m_glyph(std::move(glyph)), m_colour(colour) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_colour;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(IconFont::font(qMax(1, qMin(rect.width(), rect.height()))));
        painter->setPen(c);
        painter->drawText(rect, Qt::AlignCenter, m_glyph);
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph, m_colour); }

private:
    QString m_glyph;
    QColor m_colour;
};

} // namespace

QString IconFont::family()
{
    return data().family;
}

QFont IconFont::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(qMax(1, pixelSize));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

char32_t IconFont::codepoint(const QString &name)
{
    const auto &map = data().codepoints;
    const auto it = map.constFind(name);
    if (it != map.constEnd())
        return *it;
    static QSet<QString> warned;
    if (!warned.contains(name)) {
        warned.insert(name);
        qWarning() << "Icon font: no glyph named" << name;
    }
    return 0;
}

QString IconFont::glyph(const QString &name)
{
    const char32_t cp = codepoint(name);
    return cp ? QString::fromUcs4(&cp, 1) : QString();
}

QIcon IconFont::icon(const QString &name, const QColor &colour)
{
    const QString g = glyph(name);
    if (g.isEmpty())
        return QIcon();
    return QIcon(new GlyphEngine(g, colour));
}
