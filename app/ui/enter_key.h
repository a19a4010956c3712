#pragma once
// Enter and Return press a focused button the way Space does. Qt's push buttons
// take Enter only as a dialog's default button, and tool buttons and drawn
// buttons not at all; the screens' links, badges and navigation entries do.
//
//   EnterKey::activates(createCompanyLink);

class QAbstractButton;

namespace EnterKey {
void activates(QAbstractButton *button);
}
