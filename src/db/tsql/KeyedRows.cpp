#include "db/tsql/KeyedRows.h"

#include <QSet>

namespace tsq::tsql {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString aliasOf(const TableRef& ref) { return ref.alias.isEmpty() ? ref.name : ref.alias; }

bool isColumnOf(const Expr& e, const QString& alias) {
  return e.kind == Expr::Kind::Column && sameName(e.qualifier, alias);
}

bool isConstant(const Expr& e) {
  return e.kind == Expr::Kind::String || e.kind == Expr::Kind::Number;
}

// The columns of `alias` that AND-ed `column = constant` conditions fix.
void fixedColumns(const Expr* e, const QString& alias, QSet<QString>& out) {
  if (!e || e->kind != Expr::Kind::Binary) return;
  if (e->text == QLatin1String("AND")) {
    fixedColumns(e->args[0].get(), alias, out);
    fixedColumns(e->args[1].get(), alias, out);
    return;
  }
  if (e->text != QLatin1String("=")) return;
  for (int side = 0; side < 2; ++side)
    if (isColumnOf(*e->args[side], alias) && isConstant(*e->args[1 - side]))
      out.insert(e->args[side]->text.toLower());
}

}  // namespace

bool OneRowPerKey(const Select& select, const std::vector<int>& items, SchemaSource& schema) {
  // Its own rows: those of selects UNION ALL-ed to it are asked about on their own.
  if (select.distinct || select.top || !select.groupBy.empty() || select.having ||
      select.from.empty() || items.empty())
    return false;
  const TableRef& first = select.from.front();
  if (first.derived || first.name.startsWith('#')) return false;
  const auto columns = schema.TableColumns(first.name);
  if (!columns) return false;
  const QString alias = aliasOf(first);
  QSet<QString> covered;  // lower-case columns of the first table: passed on or fixed
  for (int i : items) {
    if (i < 0 || i >= static_cast<int>(select.items.size())) return false;
    const Expr* e = select.items[i].expr.get();
    if (!e || !isColumnOf(*e, alias)) return false;
    covered.insert(e->text.toLower());
  }
  fixedColumns(select.where.get(), alias, covered);
  bool anyKey = false;
  for (const ColumnInfo& c : *columns) {
    if (!c.inPrimaryKey) continue;
    anyKey = true;
    if (!covered.contains(c.name.toLower())) return false;
  }
  if (!anyKey) return false;
  for (size_t i = 1; i < select.from.size(); ++i)
    if (!KeyJoinPartner(select.from[i], schema)) return false;
  return true;
}

const Expr* KeyJoinPartner(const TableRef& ref, SchemaSource& schema) {
  if (ref.derived || ref.name.startsWith('#') || !sameName(ref.join, QStringLiteral("LEFT")))
    return nullptr;
  const Expr* on = ref.on.get();
  if (!on || on->kind != Expr::Kind::Binary || on->text != QLatin1String("=")) return nullptr;
  const auto columns = schema.TableColumns(ref.name);
  if (!columns) return nullptr;
  const QString alias = aliasOf(ref);
  for (int side = 0; side < 2; ++side) {
    const Expr& own = *on->args[side];
    const Expr& other = *on->args[1 - side];
    if (!isColumnOf(own, alias) || other.kind != Expr::Kind::Column ||
        sameName(other.qualifier, alias))
      continue;
    for (const ColumnInfo& c : *columns)
      if (sameName(c.name, own.text) && c.key) return &other;
  }
  return nullptr;
}

}  // namespace tsq::tsql
