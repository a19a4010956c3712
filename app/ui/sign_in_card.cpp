#include "ui/sign_in_card.h"

#include "session/installation_settings.h"

#include <QLabel>

namespace SignInCard {

QLabel *fieldCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    QFont f = label->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

QLabel *inquiriesFooter(QWidget *parent)
{
    auto *footer = new QLabel(InstallationSettings::instance().inquiriesLine(), parent);
    footer->setObjectName(QStringLiteral("inquiriesLine"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer->setStyleSheet(QStringLiteral("color: #64748B; font-size: 11px;"));
    return footer;
}

} // namespace SignInCard
