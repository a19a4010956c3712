/*
 * Paints one colour theme as a fixed-size tile and reports a click or key press through chosen()
 * with the theme's index. Choosing does not mark the tile as current here; that takes a call to
 * setCurrent, which repaints it. The whole look is drawn in paintEvent from m_option and
 * m_current, stacked downwards from the swatch row through the name to the description.
 */
#include "screens/settings/theme_tile.h"

#include "theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/tint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
constexpr int kPad = 12;
constexpr int kSwatch = 22;
constexpr int kPreview = 12;
const QColor kDimText(0x94, 0xA3, 0xB8);
} // namespace

ThemeTile::ThemeTile(const ThemeOption &option, QWidget *parent) : QWidget(parent), m_option(option)
{
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Focus by Tab as well as by click, without which keyPressEvent would not be reached from the
    // keyboard.
    setFocusPolicy(Qt::StrongFocus);
    // The texts are painted rather than held in labels, so assistive tools can learn them only
    // from these properties.
    setAccessibleName(option.name);
    setAccessibleDescription(option.description);
    setToolTip(option.description);
}

void ThemeTile::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

QFont ThemeTile::nameFont() const
{
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    return f;
}

QFont ThemeTile::descriptionFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    return f;
}

// Splits the text into at most two lines: the first breaks where the text layout wraps it, and all
// the rest goes on the second, cut with an ellipsis if too wide. If only "Deep blue with" fits,
// "Deep blue with warm accents" gives that line and then "warm accents".
QStringList ThemeTile::descriptionLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        // The width must be set before textLength() is read, because it decides where the line
        // breaks.
        first.setLineWidth(width);
        lines.append(text.mid(first.textStart(), first.textLength()).trimmed());
        const QString rest = text.mid(first.textStart() + first.textLength()).trimmed();
        if (!rest.isEmpty())
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
    }
    layout.endLayout();
    return lines;
}

void ThemeTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = m_option.primaryColor;

    // Tile: the theme's colour at 18 % with a 2 px border when current, a faint
    // white tint with the panel border otherwise.
    const qreal border = m_current ? 2.0 : 1.0;
    // A pen is centred on its path, so the box shrinks by half the border, 1 px for a 2 px pen and
    // 0.5 px for a 1 px pen; otherwise the outer half would be clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(m_current ? primary : AppTheme::panelBorder(), border));
    p.setBrush(m_current ? withOpacity(primary, 0.18) : withOpacity(Qt::white, 0.02));
    p.drawRoundedRect(box, 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(withOpacity(Qt::white, 0.5), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 8, 8);
    }

    // Top line: the colour (checked when current), the four preview colours at the right.
    const QRect swatch(kPad, kPad, kSwatch, kSwatch);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(swatch);
    if (m_current) {
        p.setFont(IconFont::font(16));
        // A light theme colour gets a black check mark and a darker one white, so the mark stays
        // readable.
        p.setPen(primary.lightnessF() > 0.6 ? Qt::black : Qt::white);
        p.drawText(swatch, Qt::AlignCenter, IconFont::glyph(QStringLiteral("check")));
    }
    // Drawn from right to left starting with the last colour, so the list still reads left to
    // right. Each step is 12 + 4 = 16 px, putting the left edges at width - 24, width - 40 and so
    // on.
    int x = width() - kPad - kPreview;
    for (int i = int(m_option.previewColors.size()) - 1; i >= 0; --i) {
        p.setPen(QPen(withOpacity(Qt::white, 0.25), 1));
        p.setBrush(m_option.previewColors[size_t(i)]);
        p.drawEllipse(QRect(x, kPad + (kSwatch - kPreview) / 2, kPreview, kPreview));
        x -= kPreview + 4;
    }

    // Name, with "DEFAULT" after the first entry's.
    const QFont nf = nameFont();
    const QFontMetrics nfm(nf);
    const int nameTop = kPad + kSwatch + 8;
    int nameWidth = width() - 2 * kPad;
    QFont tagFont = font();
    tagFont.setPixelSize(9);
    tagFont.setWeight(QFont::Bold);
    const QFontMetrics tfm(tagFont);
    const QString tag = QStringLiteral("DEFAULT");
    const int tagWidth = tfm.horizontalAdvance(tag) + 10;
    // Room for the tag and its 6 px gap is set aside before the name is shortened, so a long name
    // cannot push the tag out of the tile.
    if (m_option.index == 0)
        nameWidth -= tagWidth + 6;
    const QString name = nfm.elidedText(m_option.name, Qt::ElideRight, nameWidth);
    p.setFont(nf);
    p.setPen(m_current ? primary : QColor(Qt::white));
    p.drawText(QRect(kPad, nameTop, nameWidth, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (m_option.index == 0) {
        // Placed after the name as drawn, not after the space reserved for it, so a short name
        // keeps its tag close. With a name height of 18 and a tag text height of 11, the box is 15
        // high and sits 1 px down.
        const QRect tagBox(kPad + nfm.horizontalAdvance(name) + 6, nameTop + (nfm.height() - tfm.height() - 4) / 2,
                           tagWidth, tfm.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(AppTheme::deepOrange(), 0.2));
        p.drawRoundedRect(tagBox, 4, 4);
        p.setFont(tagFont);
        p.setPen(AppTheme::deepOrange());
        p.drawText(tagBox, Qt::AlignCenter, tag);
    }

    // Description, two lines at most.
    const QFont df = descriptionFont();
    const QFontMetrics dfm(df);
    p.setFont(df);
    p.setPen(kDimText);
    int y = nameTop + nfm.height() + 4;
    for (const QString &line : descriptionLines(m_option.description, df, width() - 2 * kPad)) {
        p.drawText(QRect(kPad, y, width() - 2 * kPad, dfm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += dfm.height();
    }
}

void ThemeTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the tile before release chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit chosen(m_option.index);
    QWidget::mouseReleaseEvent(event);
}

void ThemeTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit chosen(m_option.index);
        // Handled keys stop here; others go to the base class, which lets them pass on to the
        // parent.
        return;
    }
    QWidget::keyPressEvent(event);
}
