#pragma once

#include "gateway/sql_token.h"

// Splits a gateway statement into tokens. It reads MySQL's spelling (keywords
// in any case, backquoted names, single-quoted literals with backslash escapes,
// decimal numbers) and refuses, with a DomainError, anything else: comments,
// statement separators, double-quoted text, unterminated literals or names, and
// characters that no accepted statement uses.
SqlTokens tokenizeSql(const QString &text);
