#include "screens/signin/sign_in_outcome.h"

bool isSignInSuccess(const QVariantMap &result)
{
    const QVariant success = result.value(QStringLiteral("success"));
    return success.typeId() == QMetaType::Bool && success.toBool();
}
