#include "screens/signin/sign_in_outcome.h"

#include "root/navigator.h"
#include "screens/shell/main_shell.h"

bool isSignInSuccess(const QVariantMap &result)
{
    const QVariant success = result.value(QStringLiteral("success"));
    return success.typeId() == QMetaType::Bool && success.toBool();
}

void enterMainShell(QWidget *screen)
{
    if (!screen->isVisible())
        return;
    if (Navigator *nav = Navigator::of(screen))
        nav->replaceAll(new MainShell());
}
