/*
 * Moves a DELETE that prunes the rows a grouped SELECT ... INTO has just written into that
 * SELECT's HAVING, so those rows are never written. FoldZeroRowDeletes finds the pair of
 * statements. onGroups rewrites the delete's WHERE over the group, swapping each named column for
 * a copy of its select-list sum found by sumNamed. kept then wraps the result so a group survives
 * exactly where the delete would keep its row. Any construct onGroups does not know leaves both
 * statements unchanged.
 */
#include "db/tsql/ZeroRowHaving.h"

#include <QSet>

#include "db/tsql/AstCopy.h"

namespace tsq::tsql {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isSum(const Expr& e) {
  // Only a plain one-argument sum over the whole group is taken; a DISTINCT sum or another sum
  // stage stops the fold.
  return e.kind == Expr::Kind::Function && e.text == QLatin1String("sum") && !e.distinct &&
         e.args.size() == 1 && e.sumStage == Expr::SumStage::Whole;
}

// The select-list sum that a delete's column names, or null.
const Expr* sumNamed(const Select& select, const QString& table, const Expr& column) {
  // A qualifier naming another table means the column is not the written table's, so there is no
  // fold.
  if (!column.qualifier.isEmpty() && !sameName(column.qualifier, table)) return nullptr;
  const Expr* found = nullptr;
  for (const SelectItem& item : select.items) {
    QString name = item.alias;
    if (name.isEmpty() && item.expr->kind == Expr::Kind::Column) name = item.expr->text;
    if (!sameName(name, column.text)) continue;
    // Two select items of the same name make the column ambiguous, so there is no fold.
    if (found) return nullptr;
    found = item.expr.get();
  }
  return found && isSum(*found) ? found : nullptr;
}

// The delete's condition with each column replaced by its sum, or null when the condition
// reads anything else.
ExprPtr onGroups(const Expr& e, const Select& select, const QString& table) {
  static const QSet<QString> comparisons = {"=", "<>", "!=", "<", ">", "<=", ">="};
  std::vector<ExprPtr> args;
  switch (e.kind) {
    case Expr::Kind::Number:
      return CopyExpr(e);
    case Expr::Kind::Column: {
      const Expr* sum = sumNamed(select, table, e);
      return sum ? CopyExpr(*sum) : nullptr;
    }
    case Expr::Kind::Unary:
      if (e.text != QLatin1String("NOT") && e.text != QLatin1String("-")) return nullptr;
      break;
    case Expr::Kind::Binary:
      if (!comparisons.contains(e.text) && e.text != QLatin1String("AND") &&
          e.text != QLatin1String("OR"))
        return nullptr;
      break;
    case Expr::Kind::IsNull:
      break;
    default:
      return nullptr;
  }
  // A subquery under an allowed operator stops the fold too.
  if (e.select) return nullptr;
  auto copy = std::make_unique<Expr>();
  copy->kind = e.kind;
  copy->text = e.text;
  copy->negated = e.negated;
  copy->at = e.at;
  for (const auto& a : e.args) {
    if (!a) return nullptr;
    ExprPtr part = onGroups(*a, select, table);
    if (!part) return nullptr;
    copy->args.push_back(std::move(part));
  }
  return copy;
}

ExprPtr number(const char* text, const Token& at) {
  auto n = std::make_unique<Expr>();
  n->kind = Expr::Kind::Number;
  n->text = QString::fromLatin1(text);
  n->at = at;
  return n;
}

// "(Case When <deleted> Then 0 Else 1 End)=1": true exactly where the delete keeps the row.
ExprPtr kept(ExprPtr deleted) {
  // Example: for "FBUQty=0", a zero sum gives CASE 0 and 0=1 is false, so the group is dropped; a
  // NULL sum leaves the condition unknown, CASE takes ELSE 1 and the group is kept.
  const Token at = deleted->at;
  auto c = std::make_unique<Expr>();
  c->kind = Expr::Kind::Case;
  c->hasElse = true;
  c->at = at;
  c->args.push_back(std::move(deleted));
  c->args.push_back(number("0", at));
  c->args.push_back(number("1", at));
  auto eq = std::make_unique<Expr>();
  eq->kind = Expr::Kind::Binary;
  eq->text = QStringLiteral("=");
  eq->at = at;
  eq->args.push_back(std::move(c));
  eq->args.push_back(number("1", at));
  return eq;
}

}  // namespace

void FoldZeroRowDeletes(std::vector<Statement>& statements) {
  for (size_t i = 0; i < statements.size(); ++i) {
    Statement& s = statements[i];
    if (s.kind != Statement::Kind::Select || !s.select || s.select->into.isEmpty()) continue;
    Select& select = *s.select;
    if (select.groupBy.empty() || !select.unionAll.empty()) continue;
    // Empty statements in between are skipped; the next real statement must be the delete.
    size_t next = i + 1;
    while (next < statements.size() && statements[next].kind == Statement::Kind::NoOp) ++next;
    if (next == statements.size()) continue;
    Statement& del = statements[next];
    // The delete must target the INTO table, have a WHERE and read at most one table.
    if (del.kind != Statement::Kind::Delete || !sameName(del.table, select.into) || !del.select ||
        !del.select->where || del.select->from.size() > 1)
      continue;
    ExprPtr condition = onGroups(*del.select->where, select, select.into);
    if (!condition) continue;
    ExprPtr keep = kept(std::move(condition));
    // An existing HAVING is kept and ANDed with the new one, so a group must pass both.
    if (select.having) {
      auto both = std::make_unique<Expr>();
      both->kind = Expr::Kind::Binary;
      both->text = QStringLiteral("AND");
      both->at = keep->at;
      both->args.push_back(std::move(select.having));
      both->args.push_back(std::move(keep));
      select.having = std::move(both);
    } else {
      select.having = std::move(keep);
    }
    // The delete becomes a no-op instead of being erased, so the loop's indices and the statement
    // count stay valid.
    del.kind = Statement::Kind::NoOp;
  }
}

}  // namespace tsq::tsql
