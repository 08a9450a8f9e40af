#include "db/tsql/AstCopy.h"

namespace tsq::tsql {

ExprPtr CopyExpr(const Expr& e) {
  auto copy = std::make_unique<Expr>();
  copy->kind = e.kind;
  copy->text = e.text;
  copy->qualifier = e.qualifier;
  copy->negated = e.negated;
  copy->distinct = e.distinct;
  copy->hasBase = e.hasBase;
  copy->hasElse = e.hasElse;
  copy->castType = e.castType;
  copy->select = e.select;
  copy->at = e.at;
  copy->sumStage = e.sumStage;
  copy->args.reserve(e.args.size());
  for (const auto& a : e.args) copy->args.push_back(a ? CopyExpr(*a) : nullptr);
  return copy;
}

}  // namespace tsq::tsql
