#include "screens/login_screen.h"

#include <QLabel>
#include <QVBoxLayout>

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Sign In"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}
