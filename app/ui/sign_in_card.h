#pragma once
// Pieces shared by the cards of the sign-in and registration screens.

class QLabel;
class QString;
class QWidget;

namespace SignInCard {

// The caption above a field: 13 px, semi-bold.
QLabel *fieldCaption(const QString &text, QWidget *parent);

// The centred footer line "Inquiries: <e-mail> • <phone>" of the installation.
QLabel *inquiriesFooter(QWidget *parent);

} // namespace SignInCard
