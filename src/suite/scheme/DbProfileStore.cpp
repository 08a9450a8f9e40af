#include "suite/scheme/DbProfileStore.h"

#include <QHash>
#include <stdexcept>

#include "base/Variant.h"

namespace tsq {

namespace {

// Every text reaches SQL as a quoted literal with its apostrophes doubled.
QString literal(const QString& text) { return "'" + DoubleApostrophes(text) + "'"; }

QString valueLiteral(const QVariant& value) {
  if (IsNull(value)) return QStringLiteral("NULL");
  return literal(ToText(value));
}

QString owner(int user, int rptId) {
  return QStringLiteral("FUserID=%1 AND FRptID=%2").arg(user).arg(rptId);
}

QString planWhere(int user, int rptId, const QString& plan) {
  return owner(user, rptId) + " AND FPlan=" + literal(plan);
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
        throw std::invalid_argument(QStringLiteral("%1 has no \"%2\"").arg(where, key).toStdString());
    bool ok = false;
    int rptId = row.Value("RptID").toInt(&ok);
    if (!ok)
      throw std::invalid_argument(
          QStringLiteral("%1: \"RptID\" is not a number: %2").arg(where, row.Value("RptID").toString()).toStdString());
    QString plan = UndoubleApostrophes(ToText(row.Value("Plan"))).trimmed();
    QString key = ToText(row.Value("Key")).trimmed();
    if (plan.isEmpty())
      throw std::invalid_argument(QStringLiteral("%1 has an empty scheme name").arg(where).toStdString());
    if (key.isEmpty())
      throw std::invalid_argument(QStringLiteral("%1 has an empty key").arg(where).toStdString());
    QVariant value = row.Value("Value");
    if (!IsNull(value)) value = UndoubleApostrophes(ToText(value));

    SchemeRows* scheme = nullptr;
    for (auto& s : schemes)
      if (s.rptId == rptId && s.plan.compare(plan, Qt::CaseInsensitive) == 0) scheme = &s;
    if (!scheme) {
      schemes.push_back({rptId, plan, {}, false});
      scheme = &schemes.back();
    }
    for (const auto& v : scheme->values)
      if (v.key.compare(key, Qt::CaseInsensitive) == 0)
        throw std::invalid_argument(
            QStringLiteral("%1: key \"%2\" appears twice in scheme \"%3\"").arg(where, key, plan).toStdString());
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

void DbProfileStore::runInTransaction(AppConnection& db, const QStringList& statements) {
  db.ExecuteRaiseErr("BEGIN TRANSACTION");
  try {
    for (const QString& statement : statements) db.ExecuteRaiseErr(statement);
    db.ExecuteRaiseErr("COMMIT TRANSACTION");
  } catch (...) {
    try {
      db.ExecuteRaiseErr("ROLLBACK TRANSACTION");
    } catch (const DbError&) {
      // The failed statement may already have ended the transaction; the original error
      // is the one worth reporting.
    }
    throw;
  }
}

std::vector<PlanInfo> DbProfileStore::GetPlanList(const QString& props, int rptId) {
  AppConnection& db = connection(props);
  RecordsetPtr rs = db.ExecuteWithProtect("SELECT FPlan,FStatus FROM t_RptPlan WHERE " +
                                          owner(user_(props), rptId) + " ORDER BY FPlan");
  std::vector<PlanInfo> plans;
  if (!rs) return plans;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    plans.push_back({ToText(rs->Value("FPlan")), ToLongOr(rs->Value("FStatus"), 0)});
  return plans;
}

std::vector<PlanValue> DbProfileStore::GetPlanValue(const QString& props, int rptId,
                                                    const QString& plan) {
  AppConnection& db = connection(props);
  RecordsetPtr rs = db.ExecuteWithProtect("SELECT FKey,FValue FROM t_RptPlanEntry WHERE " +
                                          planWhere(user_(props), rptId, UndoubleApostrophes(plan)) +
                                          " ORDER BY FIndex");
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
      "SELECT p.FPlan,p.FStatus,p.FSaveSeq,e.FValue FROM t_RptPlan p LEFT JOIN t_RptPlanEntry e"
      " ON e.FUserID=p.FUserID AND e.FRptID=p.FRptID AND e.FPlan=p.FPlan AND "
      "e.FKey='chkNextChoose' WHERE p.FUserID=" +
      QString::number(user) + " AND p.FRptID=" + QString::number(rptId) +
      " ORDER BY p.FSaveSeq DESC");
  if (!rs) return;
  QStringList statements;
  bool marked = false;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    bool wants = ToText(rs->Value("FValue")).trimmed() == "1" && !marked;
    marked = marked || wants;
    int status = wants ? 1 : 0;
    if (ToLongOr(rs->Value("FStatus"), 0) != status)
      statements << QStringLiteral("UPDATE t_RptPlan SET FStatus=%1 WHERE ").arg(status) +
                        planWhere(user, rptId, ToText(rs->Value("FPlan")));
  }
  if (!statements.isEmpty()) runInTransaction(db, statements);
}

void DbProfileStore::SaveProfile(const QString& props, const QList<Dictionary>& rows) {
  const QList<SchemeRows> schemes = groupRows(rows);
  if (schemes.isEmpty()) return;
  AppConnection& db = connection(props);
  const int user = user_(props);
  QStringList statements;
  for (const SchemeRows& s : schemes) {
    const QString where = planWhere(user, s.rptId, s.plan);
    statements << "DELETE FROM t_RptPlanEntry WHERE " + where;
    statements << "DELETE FROM t_RptPlan WHERE " + where;
    if (s.nextChoose)
      statements << "UPDATE t_RptPlan SET FStatus=0 WHERE " + owner(user, s.rptId);
    statements << QStringLiteral(
                      "INSERT INTO t_RptPlan (FUserID,FRptID,FPlan,FStatus,FSaveSeq) "
                      "SELECT %1,%2,%3,%4,ISNULL(MAX(FSaveSeq),0)+1 FROM t_RptPlan")
                      .arg(user)
                      .arg(s.rptId)
                      .arg(literal(s.plan))
                      .arg(s.nextChoose ? 1 : 0);
    for (int i = 0; i < s.values.size(); ++i)
      statements << QStringLiteral(
                        "INSERT INTO t_RptPlanEntry (FUserID,FRptID,FPlan,FIndex,FKey,FValue) "
                        "VALUES (%1,%2,%3,%4,%5,%6)")
                        .arg(user)
                        .arg(s.rptId)
                        .arg(literal(s.plan))
                        .arg(i + 1)
                        .arg(literal(s.values[i].key), valueLiteral(s.values[i].value));
  }
  runInTransaction(db, statements);
}

void DbProfileStore::DelPlan(const QString& props, int rptId, const QString& plan) {
  AppConnection& db = connection(props);
  const QString where = planWhere(user_(props), rptId, UndoubleApostrophes(plan));
  runInTransaction(db, {"DELETE FROM t_RptPlanEntry WHERE " + where,
                        "DELETE FROM t_RptPlan WHERE " + where});
}

QString DbProfileStore::FindChooseValue(const QString& props, int rptId) {
  AppConnection& db = connection(props);
  RecordsetPtr rs = db.ExecuteWithProtect("SELECT FPlan FROM t_RptPlan WHERE " +
                                          owner(user_(props), rptId) +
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
  const QString where = owner(user, rptId) + " AND FName=" + literal(name);
  runInTransaction(db, {"DELETE FROM t_RptFormat WHERE " + where,
                        QStringLiteral("INSERT INTO t_RptFormat (FUserID,FRptID,FName,FFormat) "
                                       "VALUES (%1,%2,%3,%4)")
                            .arg(user)
                            .arg(rptId)
                            .arg(literal(name), literal(format))});
}

QString DbProfileStore::LoadRptFormat(const QString& props, int rptId, const QString& name) {
  AppConnection& db = connection(props);
  RecordsetPtr rs = db.ExecuteWithProtect("SELECT FFormat FROM t_RptFormat WHERE " +
                                          owner(user_(props), rptId) + " AND FName=" + literal(name));
  if (!rs || rs->RecordCount() < 1) return QString();
  rs->MoveFirst();
  return ToText(rs->Value("FFormat"));
}

}  // namespace tsq
