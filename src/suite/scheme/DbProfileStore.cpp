#include "suite/scheme/DbProfileStore.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

#include "base/SqlQuote.h"
#include "base/Variant.h"

namespace tsq {

namespace {

// Every text reaches SQL as a quoted literal with its apostrophes doubled.

QString valueLiteral(const QVariant& value) {
  if (IsNull(value)) return QStringLiteral("NULL");
  return SqlQuote(ToText(value));
}

QString owner(int user, int rptId) {
  return QStringLiteral("FUserID=%1 AND FRptID=%2").arg(user).arg(rptId);
}

QString planWhere(int user, int rptId, const QString& plan) {
  return owner(user, rptId) + " AND FPlan=" + SqlQuote(plan);
}

struct SchemeRows {
  int rptId = 0;
  QString plan;
  QList<PlanValue> values;
  bool nextChoose = false;
};

// Checks every row before anything is written, so malformed input changes nothing.
QList<SchemeRows> groupRows(const QList<Dictionary>& rows) {
  QList<SchemeRows> schemes;
  for (int i = 0; i < rows.size(); ++i) {
    const Dictionary& row = rows[i];
    const QString where = QStringLiteral("scheme row %1").arg(i + 1);
    for (const char* key : {"RptID", "Plan", "Key"})
      if (IsEmptyOrNull(row.Value(key)))
        throw std::invalid_argument(
            QStringLiteral("%1 has no \"%2\"").arg(where, key).toStdString());
    bool ok = false;
    int rptId = row.Value("RptID").toInt(&ok);
    if (!ok)
      throw std::invalid_argument(QStringLiteral("%1: \"RptID\" is not a number: %2")
                                      .arg(where, row.Value("RptID").toString())
                                      .toStdString());
    QString plan = SqlUnescape(ToText(row.Value("Plan"))).trimmed();
    QString key = ToText(row.Value("Key")).trimmed();
    if (plan.isEmpty())
      throw std::invalid_argument(
          QStringLiteral("%1 has an empty scheme name").arg(where).toStdString());
    if (key.isEmpty())
      throw std::invalid_argument(QStringLiteral("%1 has an empty key").arg(where).toStdString());
    QVariant value = row.Value("Value");
    if (!IsNull(value)) value = SqlUnescape(ToText(value));

    SchemeRows* scheme = nullptr;
    for (auto& s : schemes)
      if (s.rptId == rptId && s.plan.compare(plan, Qt::CaseInsensitive) == 0) scheme = &s;
    if (!scheme) {
      schemes.push_back({rptId, plan, {}, false});
      scheme = &schemes.back();
    }
    for (const auto& v : scheme->values)
      if (v.key.compare(key, Qt::CaseInsensitive) == 0)
        throw std::invalid_argument(QStringLiteral("%1: key \"%2\" appears twice in scheme \"%3\"")
                                        .arg(where, key, plan)
                                        .toStdString());
    if (key == "chkNextChoose") scheme->nextChoose = ToText(value).trimmed() == "1";
    scheme->values.push_back({key, value});
  }
  return schemes;
}

}  // namespace

DbProfileStore::DbProfileStore(ConnectionSource connection, UserSource user)
    : connection_(std::move(connection)), user_(std::move(user)) {}

AppConnection& DbProfileStore::connection(const QString& props) {
  held_ = connection_ ? connection_(props) : nullptr;
  if (!held_) throw DbError("the scheme store has no database connection");
  return *held_;
}

namespace {

// Runs clean-up statements whose failure changes nothing the store answers.
void tidy(AppConnection& db, const QString& sql) {
  try {
    db.ExecuteRaiseErr(sql);
  } catch (const DbError& error) {
    qWarning("scheme store clean-up left for later: %s", qPrintable(error.message()));
  }
}

qint64 number(AppConnection& db, const QString& sql, const QString& field) {
  RecordsetPtr rs = db.ExecuteWithProtect(sql);
  if (!rs || rs->RecordCount() < 1) return 0;
  rs->MoveFirst();
  return ToLongOr(rs->Value(field), 0);
}

}  // namespace

std::vector<PlanInfo> DbProfileStore::GetPlanList(const QString& props, int rptId) {
  AppConnection& db = connection(props);
  RecordsetPtr rs = db.ExecuteWithProtect("SELECT FPlan,FStatus,FSaveSeq FROM t_RptPlan WHERE " +
                                          owner(user_(props), rptId) + " ORDER BY FPlan");
  std::vector<PlanInfo> plans;
  if (!rs) return plans;
  qint64 latestMark = -1;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    if (ToLongOr(rs->Value("FStatus"), 0) == 1)
      latestMark = std::max<qint64>(latestMark, ToLongOr(rs->Value("FSaveSeq"), 0));
  // Only the most recently saved mark counts, whatever an interrupted clean-up left.
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    const bool marked =
        ToLongOr(rs->Value("FStatus"), 0) == 1 && ToLongOr(rs->Value("FSaveSeq"), 0) == latestMark;
    plans.push_back({ToText(rs->Value("FPlan")), marked ? 1 : 0});
  }
  return plans;
}

std::vector<PlanValue> DbProfileStore::GetPlanValue(const QString& props, int rptId,
                                                    const QString& plan) {
  AppConnection& db = connection(props);
  const int user = user_(props);
  RecordsetPtr rs = db.ExecuteWithProtect(
      "SELECT e.FKey,e.FValue FROM t_RptPlanEntry e INNER JOIN t_RptPlan p ON "
      "p.FUserID=e.FUserID AND p.FRptID=e.FRptID AND p.FPlan=e.FPlan AND p.FVersion=e.FVersion "
      "WHERE " +
      QStringLiteral("e.FUserID=%1 AND e.FRptID=%2 AND e.FPlan=").arg(user).arg(rptId) +
      SqlQuote(SqlUnescape(plan)) + " ORDER BY e.FIndex");
  std::vector<PlanValue> values;
  if (!rs) return values;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    values.push_back({ToText(rs->Value("FKey")), rs->Value("FValue")});
  return values;
}

void DbProfileStore::UpdateNextChooseValue(const QString& props, int rptId) {
  AppConnection& db = connection(props);
  const int user = user_(props);
  RecordsetPtr rs = db.ExecuteWithProtect(
      "SELECT p.FPlan,p.FStatus,e.FValue FROM t_RptPlan p LEFT JOIN t_RptPlanEntry e"
      " ON e.FUserID=p.FUserID AND e.FRptID=p.FRptID AND e.FPlan=p.FPlan AND "
      "e.FVersion=p.FVersion AND e.FKey='chkNextChoose' WHERE p.FUserID=" +
      QString::number(user) + " AND p.FRptID=" + QString::number(rptId) +
      " ORDER BY p.FSaveSeq DESC");
  if (!rs) return;
  bool marked = false;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    const bool wants = ToText(rs->Value("FValue")).trimmed() == "1" && !marked;
    marked = marked || wants;
    const int status = wants ? 1 : 0;
    const QString where = planWhere(user, rptId, ToText(rs->Value("FPlan")));
    if (ToLongOr(rs->Value("FStatus"), 0) != status)
      db.ExecuteRaiseErr(QStringLiteral("UPDATE t_RptPlan SET FStatus=%1 WHERE ").arg(status) +
                         where);
    // A scheme that lost the mark says so in its own rows too, so it does not claim it again.
    if (!wants && ToText(rs->Value("FValue")).trimmed() == "1")
      db.ExecuteRaiseErr("UPDATE t_RptPlanEntry SET FValue='0' WHERE " + where +
                         " AND FKey='chkNextChoose'");
  }
}

// A save writes the new rows under a new version number beside the old ones and then makes
// them current with one statement on the scheme's header row. Until that statement runs the
// store answers the earlier version; a save that fails before it leaves rows nobody reads,
// which the next save of the scheme removes. No transaction is needed, so the same holds on
// every database the connection reaches.
void DbProfileStore::SaveProfile(const QString& props, const QList<Dictionary>& rows) {
  const QList<SchemeRows> schemes = groupRows(rows);
  if (schemes.isEmpty()) return;
  AppConnection& db = connection(props);
  const int user = user_(props);
  for (const SchemeRows& s : schemes) {
    const QString where = planWhere(user, s.rptId, s.plan);
    RecordsetPtr header = db.ExecuteWithProtect("SELECT FVersion FROM t_RptPlan WHERE " + where);
    const bool exists = header && header->RecordCount() > 0;
    qint64 current = 0;
    if (exists) {
      header->MoveFirst();
      current = ToLongOr(header->Value("FVersion"), 0);
    }
    tidy(db, QStringLiteral("DELETE FROM t_RptPlanEntry WHERE %1 AND FVersion<>%2")
                 .arg(where)
                 .arg(current));
    const qint64 version =
        number(db, "SELECT ISNULL(MAX(FVersion),0)+1 AS FNext FROM t_RptPlanEntry WHERE " + where,
               "FNext");
    for (int i = 0; i < s.values.size(); ++i)
      db.ExecuteRaiseErr(
          QStringLiteral(
              "INSERT INTO t_RptPlanEntry (FUserID,FRptID,FPlan,FVersion,FIndex,FKey,FValue) "
              "VALUES (%1,%2,%3,%4,%5,%6,%7)")
              .arg(user)
              .arg(s.rptId)
              .arg(SqlQuote(s.plan))
              .arg(version)
              .arg(i + 1)
              .arg(SqlQuote(s.values[i].key), valueLiteral(s.values[i].value)));
    const qint64 seq = number(
        db,
        "SELECT ISNULL(MAX(FSaveSeq),0)+1 AS FNext FROM t_RptPlan WHERE " + owner(user, s.rptId),
        "FNext");
    const int status = s.nextChoose ? 1 : 0;
    if (exists)
      db.ExecuteRaiseErr(
          QStringLiteral("UPDATE t_RptPlan SET FVersion=%1,FStatus=%2,FSaveSeq=%3 WHERE ")
              .arg(version)
              .arg(status)
              .arg(seq) +
          where);
    else
      db.ExecuteRaiseErr(
          QStringLiteral("INSERT INTO t_RptPlan (FUserID,FRptID,FPlan,FVersion,FStatus,FSaveSeq) "
                         "VALUES (%1,%2,%3,%4,%5,%6)")
              .arg(user)
              .arg(s.rptId)
              .arg(SqlQuote(s.plan))
              .arg(version)
              .arg(status)
              .arg(seq));
    // From here on the new version is the scheme; what follows only tidies up.
    // The mark moves here: the other schemes lose it, in their header and in their rows.
    if (s.nextChoose) {
      const QString others = owner(user, s.rptId) + " AND FPlan<>" + SqlQuote(s.plan);
      tidy(db, "UPDATE t_RptPlan SET FStatus=0 WHERE " + others + " AND FStatus<>0");
      tidy(db, "UPDATE t_RptPlanEntry SET FValue='0' WHERE " + others +
                   " AND FKey='chkNextChoose' AND FValue='1'");
    }
    tidy(db, QStringLiteral("DELETE FROM t_RptPlanEntry WHERE %1 AND FVersion<>%2")
                 .arg(where)
                 .arg(version));
  }
}

void DbProfileStore::DelPlan(const QString& props, int rptId, const QString& plan) {
  AppConnection& db = connection(props);
  const QString where = planWhere(user_(props), rptId, SqlUnescape(plan));
  // The header row is the scheme: once it is gone, its rows are never read again.
  db.ExecuteRaiseErr("DELETE FROM t_RptPlan WHERE " + where);
  tidy(db, "DELETE FROM t_RptPlanEntry WHERE " + where);
}

QString DbProfileStore::FindChooseValue(const QString& props, int rptId) {
  AppConnection& db = connection(props);
  RecordsetPtr rs =
      db.ExecuteWithProtect("SELECT FPlan FROM t_RptPlan WHERE " + owner(user_(props), rptId) +
                            " AND FStatus=1 ORDER BY FSaveSeq DESC");
  if (!rs || rs->RecordCount() < 1) return QString();
  rs->MoveFirst();
  return ToText(rs->Value("FPlan"));
}

void DbProfileStore::SaveRptFormat(const QString& props, int rptId, const QString& name,
                                   const QString& format) {
  if (name.trimmed().isEmpty()) throw std::invalid_argument("a report format needs a name");
  AppConnection& db = connection(props);
  const int user = user_(props);
  const QString where = owner(user, rptId) + " AND FName=" + SqlQuote(name);
  RecordsetPtr rs = db.ExecuteWithProtect("SELECT FName FROM t_RptFormat WHERE " + where);
  if (rs && rs->RecordCount() > 0)
    db.ExecuteRaiseErr("UPDATE t_RptFormat SET FFormat=" + SqlQuote(format) + " WHERE " + where);
  else
    db.ExecuteRaiseErr(QStringLiteral("INSERT INTO t_RptFormat (FUserID,FRptID,FName,FFormat) "
                                      "VALUES (%1,%2,%3,%4)")
                           .arg(user)
                           .arg(rptId)
                           .arg(SqlQuote(name), SqlQuote(format)));
}

QString DbProfileStore::LoadRptFormat(const QString& props, int rptId, const QString& name) {
  AppConnection& db = connection(props);
  RecordsetPtr rs =
      db.ExecuteWithProtect("SELECT FFormat FROM t_RptFormat WHERE " + owner(user_(props), rptId) +
                            " AND FName=" + SqlQuote(name));
  if (!rs || rs->RecordCount() < 1) return QString();
  rs->MoveFirst();
  return ToText(rs->Value("FFormat"));
}

}  // namespace tsq
