#pragma once
// One entry of a drop-down: the label the user sees and the value that is
// stored. The entry forms list their choices with it and the entry dialog
// shows them.

#include <QString>

struct Choice {
    QString label;
    QString value;
};
