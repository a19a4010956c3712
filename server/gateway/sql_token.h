#pragma once

#include <QString>

#include <vector>

// One token of a gateway statement. Words are bare keywords or names; Quoted
// is a backquoted name (text without the quotes); String is a literal with its
// escapes resolved; Number is the literal's text; Symbol one of ( ) , * = -.
struct SqlToken {
    enum class Kind { Word, Quoted, String, Number, Symbol };
    Kind kind;
    QString text;
};

using SqlTokens = std::vector<SqlToken>;
