#include "ui/record_table_delegate.h"

#include "ui/cell.h"
#include "ui/icon_font.h"
#include "ui/record_table_model_base.h"
#include "theme/app_theme.h"
#include "ui/tint.h"
#include "ui/status_chip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kPadX = 12;
constexpr int kActionSize = 30;

QFont smaller(QFont f)
{
    if (f.pixelSize() > 0)
        f.setPixelSize(qMax(9, f.pixelSize() - 2));
    else
        f.setPointSizeF(qMax(7.0, f.pointSizeF() - 1.5));
    return f;
}
} // namespace

QRect RecordTableDelegate::actionRect(const QRect &cellRect)
{
    const int size = qMin(kActionSize, cellRect.height());
    return {cellRect.left() + kPadX - 6, cellRect.top() + (cellRect.height() - size) / 2, size, size};
}

void RecordTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Background, selection and hover as the style draws them, without the text.
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const Cell cell = index.data(RecordTableModelBase::CellRole).value<Cell>();
    const QRect r = option.rect.adjusted(kPadX, 0, -kPadX / 2, 0);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor normalText = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->setClipRect(option.rect);
    switch (cell.kind) {
    case Cell::Kind::Chip:
        StatusChip::paint(painter, r, cell.text, cell.chipStyle, option.font);
        break;
    case Cell::Kind::Action: {
        const QRect a = actionRect(option.rect);
        if (option.state & QStyle::State_MouseOver) {
            const QPoint cursor = widget ? widget->mapFromGlobal(QCursor::pos()) : QPoint();
            if (a.contains(cursor)) {
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(withOpacity(normalText, 0.10));
                painter->drawEllipse(a);
            }
        }
        painter->setFont(IconFont::font(18));
        painter->setPen(cell.colour.isValid() ? cell.colour : AppTheme::info());
        painter->drawText(a, Qt::AlignCenter, IconFont::glyph(cell.icon));
        break;
    }
    case Cell::Kind::Text: {
        QFont main = option.font;
        if (cell.boldText)
            main.setWeight(QFont::Bold);
        const QColor colour = cell.colour.isValid() && !selected ? cell.colour : normalText;
        const QFontMetrics fm(main);
        if (cell.secondLine.isEmpty()) {
            painter->setFont(main);
            painter->setPen(colour);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(cell.text, Qt::ElideRight, r.width()));
        } else {
            const QFont small = smaller(option.font);
            const QFontMetrics sfm(small);
            const int total = fm.height() + 2 + sfm.height();
            const int top = r.top() + (r.height() - total) / 2;
            painter->setFont(main);
            painter->setPen(colour);
            painter->drawText(QRect(r.left(), top, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              fm.elidedText(cell.text, Qt::ElideRight, r.width()));
            painter->setFont(small);
            painter->setPen(cell.secondLineColour.isValid() && !selected ? cell.secondLineColour
                                                                         : withOpacity(normalText, 0.6));
            painter->drawText(QRect(r.left(), top + fm.height() + 2, r.width(), sfm.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, sfm.elidedText(cell.secondLine, Qt::ElideRight, r.width()));
        }
        break;
    }
    }
    painter->restore();
}

int RecordTableDelegate::contentWidth(const Cell &cell, const QFont &font)
{
    switch (cell.kind) {
    case Cell::Kind::Chip:
        return StatusChip::chipSize(cell.text, font).width() + kPadX + kPadX / 2;
    case Cell::Kind::Action:
        return kActionSize + kPadX;
    case Cell::Kind::Text:
        break;
    }
    QFont main = font;
    if (cell.boldText)
        main.setWeight(QFont::Bold);
    int width = QFontMetrics(main).horizontalAdvance(cell.text);
    if (!cell.secondLine.isEmpty())
        width = qMax(width, QFontMetrics(smaller(font)).horizontalAdvance(cell.secondLine));
    return width + kPadX + kPadX / 2 + 2;
}

QSize RecordTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Fixed: rows never measure their contents, so huge tables stay cheap.
    Q_UNUSED(index);
    const QFontMetrics fm(option.font);
    return {120, fm.height() * 2 + 18};
}

bool RecordTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && actionRect(option.rect).contains(me->position().toPoint())) {
            const Cell cell = index.data(RecordTableModelBase::CellRole).value<Cell>();
            if (cell.kind == Cell::Kind::Action) {
                emit actionClicked(index);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
