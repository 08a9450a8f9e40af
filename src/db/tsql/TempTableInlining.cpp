#include "db/tsql/TempTableInlining.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include "db/tsql/AstCopy.h"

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
  for (const auto& part : s.unionAll) n += countInSelect(*part, name);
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
// of tables whose rows are always present (the first FROM entry, an inner join, or an outer
// join whose missing rows the WHERE drops),
// ISNULL/COALESCE with such an argument, sign or + - * of such values, and the SUM of such
// values in a grouped select.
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
        // Each group has a row, so the sum of values that are never NULL is not NULL either
        // (without GROUP BY no rows give one NULL sum).
        if (e.text == QLatin1String("sum") && !select_.groupBy.empty() && e.args.size() == 1 &&
            !e.distinct)
          return e.args[0] && proven(*e.args[0]);
        if (e.text == QLatin1String("isnull") || e.text == QLatin1String("coalesce"))
          for (const auto& a : e.args)
            if (a && proven(*a)) return true;
        return false;
      case Expr::Kind::Case: {
        // Each row takes one of its results: none may be NULL, and without ELSE a row that
        // meets no WHEN is NULL.
        if (!e.hasElse) return false;
        const size_t first = e.hasBase ? 1 : 0;
        for (size_t i = first + 1; i < e.args.size(); i += 2)
          if (!e.args[i] || !proven(*e.args[i])) return false;
        return e.args.back() && proven(*e.args.back());
      }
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
      bool alwaysPresent = i == 0 || sameName(ref.join, QStringLiteral("INNER")) ||
                           (sameName(ref.join, QStringLiteral("LEFT")) &&
                            rejectsMissing(select_.where.get(), alias));
      if (!alwaysPresent || ref.derived || ref.name.startsWith('#')) return false;
      auto columns = schema_.TableColumns(ref.name);
      if (!columns) return false;
      for (const ColumnInfo& c : *columns)
        if (sameName(c.name, e.text)) return c.notNull;
      return false;
    }
    return false;
  }

  // Whether the WHERE drops every row in which the outer-joined table is missing: one of its
  // AND-ed conditions compares a column of that table, which is unknown for a missing row
  // ("Left Join ICStockBillEntry u1 ... Where ... And u1.FQty<>0").
  static bool rejectsMissing(const Expr* where, const QString& alias) {
    if (!where || where->kind != Expr::Kind::Binary) return false;
    if (where->text == QLatin1String("AND"))
      return rejectsMissing(where->args[0].get(), alias) ||
             rejectsMissing(where->args[1].get(), alias);
    static const QSet<QString> comparisons = {"=", "<>", "!=", "<", ">", "<=", ">="};
    if (!comparisons.contains(where->text)) return false;
    for (int side = 0; side < 2; ++side) {
      const Expr& operand = *where->args[side];
      if (operand.kind == Expr::Kind::Column && sameName(operand.qualifier, alias)) return true;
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

// Which table column each item of an insert's select fills (-1: left out), or nothing when
// the insert cannot be folded: its rows could differ from the table's, or it could fail.
std::optional<std::vector<int>> foldableInsert(const Statement& c, const Statement& insert,
                                               SchemaSource& schema) {
  const QString& name = c.table;
  if (insert.kind != Statement::Kind::Insert || !insert.select || !sameName(insert.table, name))
    return std::nullopt;
  const Select& body = *insert.select;
  if (hasStar(body) || body.top || !body.orderBy.empty() || body.distinct || !body.into.isEmpty() ||
      !body.unionAll.empty())
    return std::nullopt;
  std::vector<int> itemOf(c.columnDefs.size(), -1);
  if (insert.columns.empty()) {
    if (body.items.size() != c.columnDefs.size()) return std::nullopt;
    for (size_t i = 0; i < itemOf.size(); ++i) itemOf[i] = static_cast<int>(i);
  } else {
    if (body.items.size() != insert.columns.size()) return std::nullopt;
    for (size_t k = 0; k < insert.columns.size(); ++k) {
      int found = -1;
      for (size_t i = 0; i < c.columnDefs.size(); ++i)
        if (sameName(c.columnDefs[i].name, insert.columns[k])) found = static_cast<int>(i);
      if (found < 0 || itemOf[found] >= 0) return std::nullopt;
      itemOf[found] = static_cast<int>(k);
    }
  }
  NotNullProof proof(body, schema);
  for (size_t i = 0; i < c.columnDefs.size(); ++i) {
    const ColumnDef& def = c.columnDefs[i];
    if (def.type.type == SqlType::Unknown) return std::nullopt;
    if (itemOf[i] >= 0) {
      if (def.notNull && !proof.proven(*body.items[itemOf[i]].expr)) return std::nullopt;
    } else if (def.defaultValue) {
      if (def.notNull && !proof.proven(*def.defaultValue)) return std::nullopt;
    } else if (def.notNull) {
      return std::nullopt;
    }
  }
  return itemOf;
}

// The derived select standing in for one insert's rows: one item per table column, in the
// table's order, named as the column; left-out columns take their default (or NULL).
std::shared_ptr<Select> derivedFor(const Statement& c, Statement& insert,
                                   const std::vector<int>& itemOf) {
  Select& body = *insert.select;
  auto derived = std::make_shared<Select>();
  derived->at = body.at;
  derived->collateTextOutputs = true;
  derived->from = std::move(body.from);
  derived->where = std::move(body.where);
  derived->groupBy = std::move(body.groupBy);
  derived->having = std::move(body.having);
  for (size_t i = 0; i < c.columnDefs.size(); ++i) {
    const ColumnDef& def = c.columnDefs[i];
    SelectItem item;
    if (itemOf[i] >= 0) {
      item.expr = std::move(body.items[itemOf[i]].expr);
    } else if (def.defaultValue) {
      item.expr = CopyExpr(*def.defaultValue);
    } else {
      item.expr = std::make_unique<Expr>();
      item.expr->kind = Expr::Kind::Null;
      item.expr->at = c.tableAt;
    }
    item.alias = def.name;
    derived->items.push_back(std::move(item));
  }
  return derived;
}

// Whether the statement groups its rows: rows handed over by several inserts are then best
// streamed straight into the grouping. A plain reader of several inserts keeps the table, as
// SQLite cannot flatten their UNION ALL into its joins.
bool groups(const Statement& s) { return s.select && !s.select->groupBy.empty(); }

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
  // Create, one or more inserts, the reader, the drop.
  if (users.size() < 3) return false;
  const size_t inserts = users.size() - 2;
  Statement& reader = statements[users[inserts]];
  Statement& drop = statements[users[inserts + 1]];
  if (drop.kind != Statement::Kind::DropTable) return false;
  // The inserts and the reader must follow each other: nothing may change the tables the
  // inserts read before the reader reads them in their place.
  for (size_t i = users[0] + 1; i < users[inserts]; ++i)
    if (statements[i].kind != Statement::Kind::NoOp &&
        std::find(users.begin(), users.end(), i) == users.end())
      return false;
  if (reader.kind != Statement::Kind::Select && reader.kind != Statement::Kind::Insert)
    return false;
  if (inserts > 1 && !groups(reader)) return false;
  TableRef* ref = topLevelRef(reader, name);
  if (!ref) return false;
  std::vector<std::vector<int>> itemOf;
  for (size_t k = 0; k < inserts; ++k) {
    auto columns = foldableInsert(c, statements[users[k]], schema);
    if (!columns) return false;
    itemOf.push_back(std::move(*columns));
  }

  std::shared_ptr<Select> derived;
  for (size_t k = 0; k < inserts; ++k) {
    Statement& insert = statements[users[k]];
    auto part = derivedFor(c, insert, itemOf[k]);
    if (derived)
      derived->unionAll.push_back(std::move(part));
    else
      derived = std::move(part);
    insert.kind = Statement::Kind::NoOp;
  }
  for (const ColumnDef& def : c.columnDefs) {
    ref->inlinedTypes.push_back(def.type.type);
    ref->inlinedDecimals.push_back(def.type.decimal());
  }
  if (ref->alias.isEmpty()) ref->alias = ref->name;
  ref->name.clear();
  ref->derived = std::move(derived);
  c.kind = Statement::Kind::NoOp;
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
    for (size_t j = 0; j < i && !earlier; ++j)
      earlier = countInStatement(statements[j], s.table) > 0;
    if (!earlier) tryInline(statements, i, schema);
  }
}

}  // namespace tsq::tsql
