#pragma once

#include "repo/company_repository.h"

#include <QSqlDatabase>
#include <QString>

// The company a request names by its data id: 400 when none is given, 404 when
// no company has it.
Company requireCompany(const QSqlDatabase &db, const QString &dataId);
