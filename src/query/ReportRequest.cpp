#include "query/ReportRequest.h"

#include <QRegularExpression>
#include <stdexcept>

#include "base/MessageText.h"
#include "query/ConditionSet.h"

namespace tsq {

int ParseQueryType(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("stock") || t == QLatin1String("1")) return 1;
  if (t == QLatin1String("avail") || t == QLatin1String("2")) return 2;
  throw std::invalid_argument(QStringLiteral("query '%1' is neither stock nor avail")
                                  .arg(CutForMessage(text))
                                  .toStdString());
}

Dictionary ConditionsFromSettings(int queryType, const QStringList& settings, const QDate& today) {
  Dictionary c = queryType == 2 ? DefaultAvailConditions(today) : DefaultStockConditions(today);
  // The keys a report's filter dialog writes are the keys its batch reads; any other key
  // would be accepted and silently change nothing.
  const QStringList reads = c.Keys();
  for (const QString& s : settings) {
    const QString key = s.left(s.indexOf(QLatin1Char('='))).trimmed();
    if (s.contains(QLatin1Char('=')) && !key.isEmpty() && ConditionKeys().contains(key) &&
        !reads.contains(key))
      throw std::invalid_argument(
          QStringLiteral("condition key '%1' is not read by the %2 report; it reads %3")
              .arg(key,
                   queryType == 2 ? QStringLiteral("available-stock") : QStringLiteral("stock"),
                   reads.join(QStringLiteral(", ")))
              .toStdString());
    ApplyConditionAssignment(c, s);
  }
  return c;
}

QString CheckNodeKey(const QString& key) {
  static const QRegularExpression form(QStringLiteral("^(gc0|(gi|gb)?[1-9][0-9]{0,9})$"));
  if (!form.match(key).hasMatch())
    throw std::invalid_argument(
        QStringLiteral("node key '%1' is none of the accepted forms: gc0 (the whole report), "
                       "gi<class id>, gb<stock or material id> or <id>")
            .arg(CutForMessage(key))
            .toStdString());
  return key;
}

QString BuilderNodeKey(const QString& treeKey) {
  return treeKey.startsWith(QStringLiteral("gb")) ? treeKey.mid(2) : treeKey;
}

QString BuildReportBatch(tvwBuilder& builder, const ReportRequest& r) {
  builder.IsItemTree = ConditionInt(r.conditions, QStringLiteral("PerformStyle")) != 0;
  builder.IsBatchExpanded = ConditionInt(r.conditions, QStringLiteral("ExpandByBatchNo")) == 1;
  const QString node = BuilderNodeKey(r.nodeKey);
  return r.queryType == 2 ? builder.GetAvailSql(r.conditions, node, r.userOrder, r.caption)
                          : builder.GetDetailSql(r.conditions, node, r.userOrder);
}

}  // namespace tsq

#include "base/SqlQuote.h"
#include "db/AppConnection.h"

namespace tsq {

QString LookUpNodeCaption(AppConnection& connection, const QString& treeKey) {
  if (!treeKey.startsWith(QStringLiteral("gi")) || !IsSqlInteger(treeKey.mid(2))) return QString();
  RecordsetPtr rs = connection.ExecuteWithProtect(
      QStringLiteral("SELECT FNumber,FName FROM t_Item WHERE FItemID=") + treeKey.mid(2));
  if (!rs || rs->RecordCount() < 1) return QString();
  rs->MoveFirst();
  return rs->Value(QStringLiteral("FNumber")).toString().trimmed() + QLatin1Char('(') +
         rs->Value(QStringLiteral("FName")).toString().trimmed() + QLatin1Char(')');
}

}  // namespace tsq
