#pragma once

#include <QDate>
#include <QString>

#include "base/Dictionary.h"

namespace tsq {

// The inventory module's system parameters: key = the trimmed FKey of the "IC" rows of
// t_SystemProFile, value = the 32-bit integer of FValue (NULL counts as 0). Runs on the
// login's application connection; a database error is thrown to the caller.
Dictionary FetchSysParameter();
// The text FetchSysParameter runs.
QString SysParameterSql();

// The stock module's start date: the t_PeriodDate row of the "IC" start year and period;
// 1900-01-01 when there is none.
QDate ModuleStartDate();
// The "IC" switch "UPSTOCKWHENSAVE": 0 = stock bills count only once audited.
qint32 StockUpdatedOnSave();

}  // namespace tsq
