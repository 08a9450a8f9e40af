#include "query/QueryEnvironment.h"

#include "db/DbError.h"

namespace tsq {

ConnectionQueryEnvironment::ConnectionQueryEnvironment(AppConnectionPtr connection, int userId,
                                                       DataRightQuestion rights)
    : connection_(std::move(connection)), userId_(userId), rights_(std::move(rights)) {}

QVariant ConnectionQueryEnvironment::profileValue(const QString& key,
                                                  const QVariant& fallback) const {
  // Profile reads swallow their errors: a missing table or key gives the neutral value.
  try {
    RecordsetPtr rs = connection_->ExecuteWithProtect(
        QStringLiteral("Select FValue From t_SystemProfile Where FCategory = 'IC'  And FKey = '") +
            key + QStringLiteral("'"),
        0, -1, 1);
    if (!rs || rs->RecordCount() < 1) return fallback;
    rs->MoveFirst();
    return rs->Value(QStringLiteral("FValue"));
  } catch (const DbError&) {
    return fallback;
  }
}

static int toIntOr(const QVariant& v, int fallback) {
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok ? static_cast<int>(d) : fallback;
}

QDate ConnectionQueryEnvironment::StartDate() const {
  const QDate none(1900, 1, 1);
  const int year = toIntOr(profileValue(QStringLiteral("StartYear"), 0), 0);
  const int period = toIntOr(profileValue(QStringLiteral("StartPeriod"), 0), 0);
  try {
    RecordsetPtr rs = connection_->GetAnyRecordset(
        QStringLiteral("SELECT FStartDate FROM t_PeriodDate WHERE FYear=%1 And FPeriod=%2")
            .arg(year)
            .arg(period));
    if (!rs || rs->RecordCount() < 1) return none;
    rs->MoveFirst();
    const QVariant v = rs->Value(QStringLiteral("FStartDate"));
    QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
              : v.typeId() == QMetaType::QDate
                  ? v.toDate()
                  : QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : none;
  } catch (const DbError&) {
    return none;
  }
}

int ConnectionQueryEnvironment::UpStockWhenSave() const {
  return toIntOr(profileValue(QStringLiteral("UPSTOCKWHENSAVE"), 0), 0);
}

bool ConnectionQueryEnvironment::DataRightOn(int kind) const {
  return rights_ ? rights_(userId_, kind) : false;
}

}  // namespace tsq
