#include "ui/theme_selector_dialog.h"

#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/theme_option_row.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ThemeSelectorDialog::ThemeSelectorDialog(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Select System Theme"));
    setModal(true);
    resize(600, 640);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(IconFont::glyph(QStringLiteral("palette")), this);
    icon->setFont(IconFont::font(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().primary.name()));
    auto *title = new QLabel(QStringLiteral("Select System Theme"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setWeight(QFont::Bold);
    title->setFont(tf);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    outer->addLayout(titleRow);

    auto *text = new QLabel(QStringLiteral("Choose your preferred workspace theme. Default is Executive Deep Navy Blue "
                                           "with Vibrant Orange. You can choose and switch themes at any time."),
                            this);
    text->setWordWrap(true);
    outer->addWidget(text);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("themeRows"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(8);
    const int current = global::themeNotifier.value();
    for (const ThemeOption &option : themeCatalogue) {
        auto *row = new ThemeOptionRow(option, option.index == current, list);
        connect(row, &QAbstractButton::clicked, this, [this, index = option.index] { choose(index); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setProperty("themeRole", QStringLiteral("outlined"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    outer->addLayout(buttons);
}

void ThemeSelectorDialog::choose(int index)
{
    // The theme switches at once; the dialog closes without waiting for the save.
    QCoro::connect(changeTheme(index), qApp, [] {});
    accept();
}
