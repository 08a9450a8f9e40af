#include "query/DataRights.h"

namespace tsq {

namespace {
int kindOf(const QString& table) {
  const QString t = table.toUpper();
  if (t == QLatin1String("T_ORGANIZATION")) return 1;
  if (t == QLatin1String("T_SUPPLIER")) return 2;
  if (t == QLatin1String("T_STOCK")) return 4;
  return 0;
}
}  // namespace

bool BuildDataRightCondition(const std::function<bool(int kind)>& rightOn, int userId,
                             const QList<Dictionary>& tables, DataRightClause& clause) {
  clause = DataRightClause{};
  bool on[8] = {};
  bool any = false;
  for (const Dictionary& d : tables) {
    const int kind = kindOf(d.Value(QStringLiteral("DataTable")).toString());
    if (kind != 0 && rightOn) {
      on[kind] = rightOn(kind);
      any = any || on[kind];
    }
  }
  if (!any) return true;
  for (const Dictionary& d : tables) {
    const int kind = kindOf(d.Value(QStringLiteral("DataTable")).toString());
    if (kind == 0 || !on[kind]) continue;
    if (!clause.filter.trimmed().isEmpty()) clause.filter += QStringLiteral(" And ");
    // The list holds whole ids, written ",1,12," by some installations and "1,12" by others:
    // framing it with commas finds an id in either form and never inside another id.
    clause.filter += QStringLiteral(" CharIndex(',%1,',','+").arg(userId) +
                     d.Value(QStringLiteral("DataTableAs")).toString() +
                     QStringLiteral(".FRightUserID+',')>0 ");
  }
  return true;
}

Dictionary StockRightsTable(const QString& alias) {
  Dictionary d;
  d.SetValue(QStringLiteral("DataTable"), QStringLiteral("t_Stock"));
  d.SetValue(QStringLiteral("DataTableAs"), alias);
  return d;
}

}  // namespace tsq
