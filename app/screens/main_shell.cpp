#include "screens/main_shell.h"

#include <QLabel>
#include <QVBoxLayout>

MainShell::MainShell(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Varnel Crewmark"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}
