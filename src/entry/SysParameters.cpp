/*
 * Reads the inventory module's settings from the system profile on the login's application
 * connection. These are the listed IC keys as integers, the module's start date looked up in the
 * period table, and the save-time stock switch.
 */
#include "entry/SysParameters.h"

#include "base/SqlLines.h"
#include "base/Variant.h"
#include "entry/LoginContext.h"

namespace tsq {

QString SysParameterSql() {
  return SqlLines({
      QStringLiteral(" Select FCategory,FKey,FValue From t_SystemProFile "),
      QStringLiteral(" Where FCategory='IC' And "),
      QStringLiteral("       FKey in('CurrentPeriod','CurrentYear','StartPeriod','StartYear',"),
      QStringLiteral("               'AuditChoice','ICClosed','INIBillInterID',"),
      QStringLiteral("               'InvDataPeriod','UnderStock','UseShortNumber')"),
  });
}

Dictionary FetchSysParameter() {
  Dictionary params;
  RecordsetPtr rs = Connection()->ExecuteWithProtect(SysParameterSql(), 0, -1, 1);
  if (!rs) return params;
  // Each row's FKey is trimmed before it becomes the key; a NULL or empty FValue is stored as 0.
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    const QVariant value = rs->Value(QStringLiteral("FValue"));
    params.SetValue(ToText(rs->Value(QStringLiteral("FKey"))).trimmed(),
                    IsEmptyOrNull(value) ? 0 : ToLong(value));
  }
  return params;
}

QDate ModuleStartDate() {
  // A missing or unreadable start year or period enters the query as 0.
  const qint32 year =
      ToLongOr(GetSystemProfileValue(QStringLiteral("StartYear"), QStringLiteral("IC")), 0);
  const qint32 period =
      ToLongOr(GetSystemProfileValue(QStringLiteral("StartPeriod"), QStringLiteral("IC")), 0);
  RecordsetPtr rs = Connection()->GetAnyRecordset(
      QStringLiteral("SELECT FStartDate FROM t_PeriodDate WHERE FYear=") + QString::number(year) +
      QStringLiteral(" And FPeriod=") + QString::number(period));
  if (rs && rs->RecordCount() > 0) {
    rs->MoveFirst();
    const QDateTime date = ToDate(rs->Value(QStringLiteral("FStartDate")));
    if (date.isValid()) return date.date();
  }
  // Also reached when the row's FStartDate does not read as a valid date.
  return QDate(1900, 1, 1);
}

qint32 StockUpdatedOnSave() {
  return ToLongOr(GetSystemProfileValue(QStringLiteral("UPSTOCKWHENSAVE"), QStringLiteral("IC")),
                  0);
}

}  // namespace tsq
