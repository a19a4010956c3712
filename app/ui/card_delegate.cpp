/*
 * Draws the rows of a card list and handles their tooltips and button clicks without a widget per
 * row. Everything rests on geometry(), which turns a card, a row rectangle and a font into the
 * rectangles of its parts; painting, tooltips, hit tests and the shown-text query all call it
 * afresh. No layout is cached, so what is drawn and what reacts to the mouse agree as long as
 * callers pass the same three inputs. A new part therefore has to be placed in geometry() before
 * it is painted or tested.
 */
#include "ui/card_delegate.h"

#include "ui/card_list_model.h"
#include "ui/icon_font.h"
#include "ui/tint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kPad = 14;          // inside the card, left and right
constexpr int kSpacing = 14;      // between the card's parts
constexpr int kTileSize = 44;     // icon tile
constexpr int kBareIconSize = 30; // icon without a tile
constexpr int kButtonHeight = 34;
constexpr int kButtonPad = 14;
constexpr double kSideShare = 0.4; // the right-hand lines take at most this much of the free width

// The pixel size replaces any point size in the base font, keeping text in step with the pixel
// constants above.
QFont sized(QFont f, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// One set of fonts serves both measuring and drawing; a size changed in only one of them would cut
// texts or misplace them.
struct Fonts {
    QFont title, detail, sideTop, sideBottom, button, heading;
    explicit Fonts(const QFont &base)
        : title(sized(base, 14, QFont::Bold)), detail(sized(base, 12)), sideTop(sized(base, 12)),
          sideBottom(sized(base, 14, QFont::Bold)), button(sized(base, 13, QFont::DemiBold)),
          heading(sized(base, 16, QFont::Bold))
    {
    }
};

// Negative widths count as 0, which narrow rows would otherwise pass on.
QString elided(const QString &text, const QFont &font, int width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, qMax(0, width));
}

// A text exactly as wide as its area fits, so it gets no tooltip.
bool fits(const QString &text, const QFont &font, int width)
{
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

} // namespace

// Works inwards from both edges: the icon moves the left limit, the button and then the side lines
// move the right limit, and title and detail share what is left. Parts that are absent keep a null
// rectangle, which paint() tests for. In a row 400 wide starting at 0, with a bare icon and no
// button, the limits start at 14 and 386, and the icon moves the left one to 58.
CardDelegate::Geometry CardDelegate::geometry(const Card &card, const QRect &rect, const QFont &font)
{
    const Fonts fonts(font);
    Geometry g;
    if (card.isHeading()) {
        const int h = QFontMetrics(fonts.heading).height();
        // The heading stands at the bottom of its row, kGap above the edge, so spare height
        // separates it from the cards before it. QRect::bottom() is the last row of pixels, hence
        // the + 1.
        g.title = QRect(rect.left(), rect.bottom() + 1 - kGap - h, rect.width(), h);
        return g;
    }
    g.frame = QRect(rect.left(), rect.top(), rect.width(), qMin(kCardHeight, rect.height()));
    const QRect inner = g.frame.adjusted(kPad, 0, -kPad, 0);
    const int midY = inner.center().y();
    int left = inner.left();
    // An exclusive limit, one past the last pixel, so that widths are plain differences.
    int right = inner.right() + 1;

    if (!card.icon.isEmpty()) {
        const int size = card.iconTile ? kTileSize : kBareIconSize;
        g.icon = QRect(left, midY - size / 2, size, size);
        left += size + kSpacing;
    }
    if (card.hasButton()) {
        // The button gets its full text width and is never shortened; the other texts give way to
        // it.
        const int w = QFontMetrics(fonts.button).horizontalAdvance(card.button) + 2 * kButtonPad;
        g.button = QRect(right - w, midY - kButtonHeight / 2, w, kButtonHeight);
        right = g.button.left() - kSpacing;
    }
    if (!card.sideTop.isEmpty() || !card.sideBottom.isEmpty()) {
        const int natural = qMax(QFontMetrics(fonts.sideTop).horizontalAdvance(card.sideTop),
                                 QFontMetrics(fonts.sideBottom).horizontalAdvance(card.sideBottom));
        // With limits 58 and 386 the side lines may take int(328 * 0.4) = 131 pixels. A natural
        // width of 80 stays 80, which moves the right limit to 386 - 80 - 14 = 292.
        const int w = qMax(0, qMin(natural, int((right - left) * kSideShare)));
        const int top = QFontMetrics(fonts.sideTop).height();
        const int bottom = QFontMetrics(fonts.sideBottom).height();
        // Both lines reserve their height even if one is empty, so a lone line keeps its usual
        // place.
        const int y = midY - (top + 4 + bottom) / 2;
        g.sideTop = QRect(right - w, y, w, top);
        g.sideBottom = QRect(right - w, y + top + 4, w, bottom);
        right = right - w - kSpacing;
    }
    const int titleH = QFontMetrics(fonts.title).height();
    const int detailH = card.detail.isEmpty() ? 0 : QFontMetrics(fonts.detail).height();
    // Without a detail line the title is centred alone; otherwise the two lines and the 4 pixels
    // between them are centred as a block.
    const int y = midY - (titleH + (detailH ? 4 + detailH : 0)) / 2;
    // Icon, button and side lines can use up a narrow row, leaving right below left; the width
    // then stops at 0.
    const int w = qMax(0, right - left);
    g.title = QRect(left, y, w, titleH);
    if (detailH)
        g.detail = QRect(left, y + titleH + 4, w, detailH);
    return g;
}

// Repeats the layout and elision that paint() uses, so the answer is the text as drawn, with its
// ellipsis where it was cut. Parts the card lacks give an empty string.
QString CardDelegate::shownText(const Card &card, const QRect &rect, const QFont &font, Part part)
{
    const Fonts fonts(font);
    const Geometry g = geometry(card, rect, font);
    switch (part) {
    case Part::Title: return elided(card.title, card.isHeading() ? fonts.heading : fonts.title, g.title.width());
    case Part::Detail: return elided(card.detail, fonts.detail, g.detail.width());
    case Part::SideTop: return elided(card.sideTop, fonts.sideTop, g.sideTop.width());
    case Part::SideBottom: return elided(card.sideBottom, fonts.sideBottom, g.sideBottom.width());
    case Part::Button: return card.hasButton() ? card.button : QString();
    }
    return {};
}

// Gives the full text under the cursor only when it was cut for lack of width; a text shown whole,
// the icon, the button and empty space give an empty string.
QString CardDelegate::toolTipAt(const Card &card, const QRect &rect, const QFont &font, const QPoint &pos)
{
    const Fonts fonts(font);
    const Geometry g = geometry(card, rect, font);
    // The entries refer to the card's strings and to the local fonts, so this table must not
    // outlive the call.
    const struct {
        QRect area;
        const QString &text;
        const QFont &font;
    } parts[] = {
        {g.title, card.title, card.isHeading() ? fonts.heading : fonts.title},
        {g.detail, card.detail, fonts.detail},
        {g.sideTop, card.sideTop, fonts.sideTop},
        {g.sideBottom, card.sideBottom, fonts.sideBottom},
    };
    for (const auto &p : parts) {
        if (p.area.contains(pos) && !fits(p.text, p.font, p.area.width()))
            return p.text;
    }
    return {};
}

// Paints from back to front: frame, icon tile, glyph, texts, button, focus ring. A heading draws
// its text and leaves early.
void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Card card = index.data(CardListModel::CardRole).value<Card>();
    const Fonts fonts(option.font);
    const Geometry g = geometry(card, option.rect, option.font);
    const QColor text = option.palette.color(QPalette::WindowText);

    // The painter is shared by all rows of the view, so every way out has to restore it, including
    // the early one for headings.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(option.rect);

    if (card.isHeading()) {
        painter->setFont(fonts.heading);
        painter->setPen(card.accent.isValid() ? card.accent : text);
        painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, elided(card.title, fonts.heading, g.title.width()));
        painter->restore();
        return;
    }

    // Frame.
    painter->setPen(card.border.isValid() ? QPen(card.border, 1) : QPen(Qt::NoPen));
    painter->setBrush(card.fill.isValid() ? QBrush(card.fill) : QBrush(Qt::NoBrush));
    // A 1-pixel pen is centred on its path, so the half-pixel inset puts it on whole pixels. A
    // frame from 0 to 300 has its path from 0.5 to 299.5 and stays sharp under antialiasing.
    painter->drawRoundedRect(QRectF(g.frame).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Icon.
    if (!g.icon.isNull()) {
        if (card.iconTile) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(card.accent, 0.15));
            painter->drawRoundedRect(g.icon, 10, 10);
        }
        painter->setFont(IconFont::font(card.iconTile ? 24 : 26));
        painter->setPen(card.accent);
        painter->drawText(g.icon, Qt::AlignCenter, IconFont::glyph(card.icon));
    }

    // Texts.
    painter->setFont(fonts.title);
    painter->setPen(card.titleColour.isValid() ? card.titleColour : text);
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter, elided(card.title, fonts.title, g.title.width()));
    if (!g.detail.isNull()) {
        painter->setFont(fonts.detail);
        painter->setPen(card.detailColour.isValid() ? card.detailColour
                                                    : option.palette.color(QPalette::PlaceholderText));
        painter->drawText(g.detail, Qt::AlignLeft | Qt::AlignVCenter, elided(card.detail, fonts.detail, g.detail.width()));
    }
    // geometry() places the two side lines together, so testing one rectangle covers both.
    if (!g.sideTop.isNull()) {
        painter->setFont(fonts.sideTop);
        painter->setPen(card.titleColour.isValid() ? card.titleColour : text);
        painter->drawText(g.sideTop, Qt::AlignRight | Qt::AlignVCenter, elided(card.sideTop, fonts.sideTop, g.sideTop.width()));
        painter->setFont(fonts.sideBottom);
        painter->setPen(card.accent);
        painter->drawText(g.sideBottom, Qt::AlignRight | Qt::AlignVCenter,
                          elided(card.sideBottom, fonts.sideBottom, g.sideBottom.width()));
    }

    // Button, with its hover and keyboard-focus marks.
    if (card.hasButton()) {
        // The state flag speaks for the whole row, so the cursor position has to tell the button
        // from the rest of the card. An option without a widget draws the button unhovered.
        bool hovered = false;
        if ((option.state & QStyle::State_MouseOver) && option.widget) {
            const QPoint cursor = option.widget->mapFromGlobal(QCursor::pos());
            hovered = g.button.contains(cursor);
        }
        const QRectF b = QRectF(g.button).adjusted(0.5, 0.5, -0.5, -0.5);
        if (card.buttonLook == Card::ButtonLook::Filled) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(hovered ? card.accent.lighter(112) : card.accent);
            painter->drawRoundedRect(b, 8, 8);
            painter->setPen(QColor(0x1F, 0x13, 0x00));
        } else {
            painter->setPen(QPen(withOpacity(card.accent, 0.5), 1));
            painter->setBrush(withOpacity(card.accent, hovered ? 0.28 : 0.15));
            painter->drawRoundedRect(b, 8, 8);
            painter->setPen(card.accent);
        }
        painter->setFont(fonts.button);
        painter->drawText(g.button, Qt::AlignCenter, card.button);
        // The ring goes round the button when there is one and round the card otherwise. Here the
        // 2-pixel pen covers 1 to 3 pixels outside the button, within the card's padding; on a
        // card it lies just inside the edge.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(g.button).adjusted(-2, -2, 2, 2), 10, 10);
        }
    } else if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(g.frame).adjusted(1, 1, -1, -1), 12, 12);
    }
    painter->restore();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Fixed per kind: laying out a long list never makes a Card.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : 200;
    // A card row is kGap taller than the card. geometry() caps the frame at kCardHeight, so the
    // extra stays blank below it and separates the rows.
    return {width, index.data(CardListModel::HeadingRole).toBool() ? kHeadingHeight : kCardHeight + kGap};
}

// Tooltip requests on a valid row are answered here in full, even when there is nothing to show;
// other requests go to the base class.
bool CardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Card card = index.data(CardListModel::CardRole).value<Card>();
    const QString tip = toolTipAt(card, option.rect, option.font, event->pos());
    // Hiding explicitly removes a tip left over from another part of the list.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

// Left presses and releases on the button are consumed; all other events, including clicks
// elsewhere on the card, go to the base class.
bool CardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            const Card card = index.data(CardListModel::CardRole).value<Card>();
            // The hit area is recomputed from the current row rectangle and font, so it follows
            // resizing and scrolling.
            if (card.hasButton() && geometry(card, option.rect, option.font).button.contains(me->position().toPoint())) {
                // Only the release emits, so a click reports once, although the press is consumed
                // too.
                if (event->type() == QEvent::MouseButtonRelease)
                    emit buttonClicked(index);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
