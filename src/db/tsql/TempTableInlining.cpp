#include "db/tsql/TempTableInlining.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace tsq::tsql {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int countInSelect(const Select& s, const QString& name);

int countInExpr(const Expr* e, const QString& name) {
  if (!e) return 0;
  int n = e->select ? countInSelect(*e->select, name) : 0;
  for (const auto& a : e->args) n += countInExpr(a.get(), name);
  return n;
}

int countInSelect(const Select& s, const QString& name) {
  int n = sameName(s.into, name) ? 1 : 0;
  n += countInExpr(s.top.get(), name);
  for (const auto& item : s.items) n += countInExpr(item.expr.get(), name);
  for (const auto& ref : s.from) {
    if (!ref.derived && sameName(ref.name, name)) ++n;
    if (ref.derived) n += countInSelect(*ref.derived, name);
    n += countInExpr(ref.on.get(), name);
  }
  n += countInExpr(s.where.get(), name);
  for (const auto& g : s.groupBy) n += countInExpr(g.get(), name);
  n += countInExpr(s.having.get(), name);
  for (const auto& o : s.orderBy) n += countInExpr(o.expr.get(), name);
  return n;
}

// How often a statement names the table (as its target, in a FROM, in a subquery).
int countInStatement(const Statement& s, const QString& name) {
  int n = sameName(s.table, name) ? 1 : 0;
  if (s.select) n += countInSelect(*s.select, name);
  for (const auto& row : s.rows)
    for (const auto& e : row) n += countInExpr(e.get(), name);
  for (const auto& a : s.assignments) n += countInExpr(a.second.get(), name);
  for (const auto& c : s.columnDefs) n += countInExpr(c.defaultValue.get(), name);
  return n;
}

// Whether a value of the insert's select list can never be NULL: literals, NOT NULL columns
// of tables whose rows are always present (the first FROM entry or an inner join),
// ISNULL/COALESCE with such an argument, and sign or + - * of such values.
class NotNullProof {
 public:
  NotNullProof(const Select& select, SchemaSource& schema) : select_(select), schema_(schema) {}

  bool proven(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::Number:
      case Expr::Kind::String:
        return true;
      case Expr::Kind::Column:
        return columnNotNull(e);
      case Expr::Kind::Unary:
        return (e.text == QLatin1String("-") || e.text == QLatin1String("+")) && proven(*e.args[0]);
      case Expr::Kind::Binary:
        return (e.text == QLatin1String("+") || e.text == QLatin1String("-") ||
                e.text == QLatin1String("*")) &&
               proven(*e.args[0]) && proven(*e.args[1]);
      case Expr::Kind::Function:
        if (e.text == QLatin1String("isnull") || e.text == QLatin1String("coalesce"))
          for (const auto& a : e.args)
            if (a && proven(*a)) return true;
        return false;
      default:
        return false;
    }
  }

 private:
  bool columnNotNull(const Expr& e) {
    if (e.qualifier.isEmpty()) return false;
    for (size_t i = 0; i < select_.from.size(); ++i) {
      const TableRef& ref = select_.from[i];
      const QString& alias = ref.alias.isEmpty() ? ref.name : ref.alias;
      if (!sameName(alias, e.qualifier)) continue;
      bool alwaysPresent = i == 0 || sameName(ref.join, QStringLiteral("INNER"));
      if (!alwaysPresent || ref.derived || ref.name.startsWith('#')) return false;
      auto columns = schema_.TableColumns(ref.name);
      if (!columns) return false;
      for (const ColumnInfo& c : *columns)
        if (sameName(c.name, e.text)) return c.notNull;
      return false;
    }
    return false;
  }

  const Select& select_;
  SchemaSource& schema_;
};

bool hasStar(const Select& s) {
  for (const auto& item : s.items)
    if (item.expr->kind == Expr::Kind::Star) return true;
  return false;
}

// The FROM entry of a statement's own select that names the table, or null.
TableRef* topLevelRef(Statement& s, const QString& name) {
  if (!s.select) return nullptr;
  for (TableRef& ref : s.select->from)
    if (!ref.derived && sameName(ref.name, name)) return &ref;
  return nullptr;
}

bool tryInline(std::vector<Statement>& statements, size_t create, SchemaSource& schema) {
  Statement& c = statements[create];
  const QString name = c.table;
  // A table left by an earlier batch makes the Create fail; that error must stay.
  if (schema.TableColumns(name)) return false;
  std::vector<size_t> users;
  for (size_t i = create + 1; i < statements.size(); ++i) {
    int n = countInStatement(statements[i], name);
    if (n > 1) return false;
    if (n == 1) users.push_back(i);
  }
  if (users.size() != 3) return false;
  Statement& insert = statements[users[0]];
  Statement& reader = statements[users[1]];
  Statement& drop = statements[users[2]];
  if (insert.kind != Statement::Kind::Insert || !insert.select || !sameName(insert.table, name))
    return false;
  if (drop.kind != Statement::Kind::DropTable) return false;
  // The reader must run right after the insert: nothing may change the tables in between.
  for (size_t i = users[0] + 1; i < users[1]; ++i)
    if (statements[i].kind != Statement::Kind::NoOp) return false;
  if (reader.kind != Statement::Kind::Select && reader.kind != Statement::Kind::Insert)
    return false;
  TableRef* ref = topLevelRef(reader, name);
  if (!ref) return false;

  Select& body = *insert.select;
  if (hasStar(body) || body.top || !body.orderBy.empty() || body.distinct || !body.into.isEmpty())
    return false;
  // Which table column each select item fills, in the table's order.
  std::vector<int> itemOf(c.columnDefs.size(), -1);
  if (insert.columns.empty()) {
    if (body.items.size() != c.columnDefs.size()) return false;
    for (size_t i = 0; i < itemOf.size(); ++i) itemOf[i] = static_cast<int>(i);
  } else {
    if (body.items.size() != insert.columns.size()) return false;
    for (size_t k = 0; k < insert.columns.size(); ++k) {
      int found = -1;
      for (size_t i = 0; i < c.columnDefs.size(); ++i)
        if (sameName(c.columnDefs[i].name, insert.columns[k])) found = static_cast<int>(i);
      if (found < 0 || itemOf[found] >= 0) return false;
      itemOf[found] = static_cast<int>(k);
    }
  }
  NotNullProof proof(body, schema);
  for (size_t i = 0; i < c.columnDefs.size(); ++i) {
    const ColumnDef& def = c.columnDefs[i];
    if (def.type.type == SqlType::Unknown) return false;
    if (itemOf[i] >= 0) {
      if (def.notNull && !proof.proven(*body.items[itemOf[i]].expr)) return false;
    } else if (def.defaultValue) {
      if (def.notNull && !proof.proven(*def.defaultValue)) return false;
    } else if (def.notNull) {
      return false;
    }
  }

  // The derived select: one item per table column, in the table's order, named as the
  // column; left-out columns take their default (or NULL).
  auto derived = std::make_shared<Select>();
  derived->at = body.at;
  derived->collateTextOutputs = true;
  derived->from = std::move(body.from);
  derived->where = std::move(body.where);
  derived->groupBy = std::move(body.groupBy);
  derived->having = std::move(body.having);
  for (size_t i = 0; i < c.columnDefs.size(); ++i) {
    ColumnDef& def = c.columnDefs[i];
    SelectItem item;
    if (itemOf[i] >= 0) {
      item.expr = std::move(body.items[itemOf[i]].expr);
    } else if (def.defaultValue) {
      item.expr = std::move(def.defaultValue);
    } else {
      item.expr = std::make_unique<Expr>();
      item.expr->kind = Expr::Kind::Null;
      item.expr->at = c.tableAt;
    }
    item.alias = def.name;
    derived->items.push_back(std::move(item));
    ref->inlinedTypes.push_back(def.type.type);
  }
  if (ref->alias.isEmpty()) ref->alias = ref->name;
  ref->name.clear();
  ref->derived = std::move(derived);
  c.kind = Statement::Kind::NoOp;
  insert.kind = Statement::Kind::NoOp;
  drop.kind = Statement::Kind::NoOp;
  return true;
}

}  // namespace

void InlineSingleUseTempTables(std::vector<Statement>& statements, SchemaSource& schema) {
  QSet<QString> created;
  for (size_t i = 0; i < statements.size(); ++i) {
    const Statement& s = statements[i];
    if (s.kind != Statement::Kind::CreateTable || !s.table.startsWith('#')) continue;
    // A name created twice in one batch is left alone.
    const QString key = s.table.toLower();
    if (created.contains(key)) continue;
    created.insert(key);
    bool earlier = false;
    for (size_t j = 0; j < i && !earlier; ++j) earlier = countInStatement(statements[j], s.table) > 0;
    if (!earlier) tryInline(statements, i, schema);
  }
}

}  // namespace tsq::tsql
