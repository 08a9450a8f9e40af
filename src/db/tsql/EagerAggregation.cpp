#include "db/tsql/EagerAggregation.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

#include "db/tsql/AstCopy.h"
#include "db/tsql/KeyedRows.h"

namespace tsq::tsql {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isAggregate(const Expr& e) {
  if (e.kind != Expr::Kind::Function) return false;
  static const QSet<QString> names = {QStringLiteral("sum"), QStringLiteral("count"),
                                      QStringLiteral("avg"), QStringLiteral("min"),
                                      QStringLiteral("max")};
  return names.contains(e.text);
}

bool isSum(const Expr& e) {
  return e.kind == Expr::Kind::Function && e.text == QLatin1String("sum") && !e.distinct &&
         e.args.size() == 1 && e.sumStage == Expr::SumStage::Whole;
}

// Whether the expression is one the rewrite can reason about: qualified columns, no star,
// no subquery, and sums (of anything but another aggregate) as its only aggregates.
bool plain(const Expr& e, bool insideSum = false) {
  if (e.select || e.kind == Expr::Kind::Star) return false;
  if (e.kind == Expr::Kind::Column && e.qualifier.isEmpty()) return false;
  if (isAggregate(e)) {
    if (insideSum || !isSum(e)) return false;
    insideSum = true;
  }
  for (const auto& a : e.args)
    if (a && !plain(*a, insideSum)) return false;
  return true;
}

// Calls visit for every column reference outside sums (sums themselves go to sum).
void walk(Expr& e, const std::function<void(Expr&)>& column,
          const std::function<void(Expr&)>& sum) {
  if (isSum(e)) return sum(e);
  if (e.kind == Expr::Kind::Column) return column(e);
  for (auto& a : e.args)
    if (a) walk(*a, column, sum);
}

void columnsIn(const Expr& e, QSet<QString>& qualifiers) {
  if (e.kind == Expr::Kind::Column) qualifiers.insert(e.qualifier.toLower());
  for (const auto& a : e.args)
    if (a) columnsIn(*a, qualifiers);
}

// The AND-ed conditions of a WHERE, each moved out of it.
void conjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
  if (!e) return;
  if (e->kind == Expr::Kind::Binary && e->text == QLatin1String("AND")) {
    conjuncts(std::move(e->args[0]), out);
    conjuncts(std::move(e->args[1]), out);
    return;
  }
  out.push_back(std::move(e));
}

ExprPtr andOf(std::vector<ExprPtr> parts) {
  ExprPtr all;
  for (auto& p : parts) {
    if (!all) {
      all = std::move(p);
      continue;
    }
    auto both = std::make_unique<Expr>();
    both->kind = Expr::Kind::Binary;
    both->text = QStringLiteral("AND");
    both->at = all->at;
    both->args.push_back(std::move(all));
    both->args.push_back(std::move(p));
    all = std::move(both);
  }
  return all;
}

ExprPtr column(const QString& qualifier, const QString& name, const Token& at) {
  auto c = std::make_unique<Expr>();
  c->kind = Expr::Kind::Column;
  c->qualifier = qualifier;
  c->text = name;
  c->at = at;
  return c;
}

// Whether two expressions of the rewrite's kind (plain: no subquery) are written alike, and so
// give the same value on every row.
bool SameExpr(const Expr& a, const Expr& b) {
  if (a.kind != b.kind || a.text != b.text || a.qualifier != b.qualifier ||
      a.negated != b.negated || a.distinct != b.distinct || a.hasBase != b.hasBase ||
      a.hasElse != b.hasElse || a.sumStage != b.sumStage || a.select || b.select ||
      a.castType.type != b.castType.type || a.castType.name != b.castType.name ||
      a.castType.length != b.castType.length || a.castType.scale != b.castType.scale ||
      a.args.size() != b.args.size())
    return false;
  for (size_t i = 0; i < a.args.size(); ++i) {
    if (!a.args[i] || !b.args[i]) {
      if (a.args[i] || b.args[i]) return false;
      continue;
    }
    if (!SameExpr(*a.args[i], *b.args[i])) return false;
  }
  return true;
}

QString aliasOf(const TableRef& ref) { return ref.alias.isEmpty() ? ref.name : ref.alias; }

class Rewrite {
 public:
  Rewrite(Select& select, const std::vector<Statement>& statements, size_t index,
          SchemaSource& schema)
      : s_(select), statements_(statements), index_(index), schema_(schema) {}

  bool run() {
    if (s_.groupBy.empty() || s_.from.size() < 2 || s_.distinct || s_.top || !s_.unionAll.empty())
      return false;
    TableRef& fact = s_.from[0];
    if (!large(fact)) return false;
    factAlias_ = aliasOf(fact).toLower();
    QSet<QString> aliases;
    for (const TableRef& ref : s_.from) {
      if (!aliases.contains(aliasOf(ref).toLower()))
        aliases.insert(aliasOf(ref).toLower());
      else
        return false;
      if (ref.on && !plain(*ref.on)) return false;
    }
    for (const auto& item : s_.items)
      if (!plain(*item.expr)) return false;
    for (const auto& g : s_.groupBy)
      if (!plain(*g) || !noSums(*g)) return false;
    if (s_.where && (!plain(*s_.where) || !noSums(*s_.where))) return false;
    if (s_.having && !plain(*s_.having)) return false;
    for (const auto& o : s_.orderBy)
      if (!plain(*o.expr)) return false;
    for (const TableRef& ref : s_.from)
      if (ref.on && !noSums(*ref.on)) return false;

    // The sums, and the tables their arguments read.
    std::vector<Expr*> sums;
    auto noColumn = [](Expr&) {};
    auto addSum = [&](Expr& e) { sums.push_back(&e); };
    for (auto& item : s_.items) walk(*item.expr, noColumn, addSum);
    if (s_.having) walk(*s_.having, noColumn, addSum);
    for (auto& o : s_.orderBy) walk(*o.expr, noColumn, addSum);
    if (sums.empty()) return false;
    QSet<QString> partial{factAlias_};
    QSet<QString> wanted;
    for (Expr* sum : sums) columnsIn(*sum->args[0], wanted);
    if (!closeOverJoins(wanted, partial)) return false;

    // The large table's columns used outside the sums: the partial step's grouping terms.
    // Text and other non-integer ones only where equal-under-collation values cannot part.
    QStringList keys;
    bool ok = true;
    auto keyUse = [&](bool textAllowed) {
      return [&, textAllowed](Expr& e) {
        if (!sameName(e.qualifier, factAlias_)) return;
        if (!keys.contains(e.text, Qt::CaseInsensitive)) keys << e.text;
        if (!textAllowed && columnType(e.text) != SqlType::Int) ok = false;
      };
    };
    auto ignoreSum = [](Expr&) {};
    for (auto& item : s_.items) walk(*item.expr, keyUse(true), ignoreSum);
    if (s_.having) walk(*s_.having, keyUse(true), ignoreSum);
    for (auto& o : s_.orderBy) walk(*o.expr, keyUse(true), ignoreSum);
    for (auto& g : s_.groupBy) walk(*g, keyUse(g->kind == Expr::Kind::Column), ignoreSum);
    for (auto& ref : s_.from)
      if (ref.on) walk(*ref.on, keyUse(false), ignoreSum);
    // WHERE conditions reading only the partial step's tables filter its rows; the others
    // stay, reading the partial rows.
    std::vector<ExprPtr> early, late;
    if (s_.where) {
      std::vector<ExprPtr> all;
      conjuncts(std::move(s_.where), all);
      for (auto& c : all) {
        QSet<QString> read;
        columnsIn(*c, read);
        // Only conditions on the large table itself: one on a joined table would turn its
        // LEFT JOIN into an inner join, and SQLite then writes a UNION ALL it reads to a
        // table first instead of streaming its rows into the grouping.
        bool onlyPartial = true;
        for (const QString& q : read) onlyPartial = onlyPartial && q == factAlias_;
        (onlyPartial ? early : late).push_back(std::move(c));
      }
    }
    for (auto& c : late) walk(*c, keyUse(false), ignoreSum);
    if (!ok || keys.isEmpty() || keyedSource(fact, keys)) {
      std::vector<ExprPtr> back;
      for (auto& c : early) back.push_back(std::move(c));
      for (auto& c : late) back.push_back(std::move(c));
      s_.where = andOf(std::move(back));
      return false;
    }

    auto step = std::make_shared<Select>();
    step->at = s_.at;
    step->collateTextOutputs = true;
    const Token at = fact.at;
    for (const QString& key : keys) {
      step->items.push_back({column(factAlias_, key, at), key});
      step->groupBy.push_back(column(factAlias_, key, at));
    }
    TableRef source = std::move(s_.from[0]);
    s_.from[0] = TableRef();
    s_.from[0].alias = aliasOf(source);
    s_.from[0].at = source.at;
    step->from.push_back(std::move(source));
    for (size_t i = 1; i < s_.from.size(); ++i) {
      const TableRef& ref = s_.from[i];
      if (!partial.contains(aliasOf(ref).toLower())) continue;
      TableRef copy;
      copy.join = QStringLiteral("LEFT");
      copy.name = ref.name;
      copy.alias = ref.alias;
      copy.on = CopyExpr(*ref.on);
      copy.at = ref.at;
      step->from.push_back(std::move(copy));
    }
    step->where = andOf(std::move(early));
    s_.where = andOf(std::move(late));
    // One partial sum for each different argument: a sum the select list and HAVING both
    // name (a zero-row delete folded into HAVING) is added up once per row, not twice.
    std::vector<std::pair<const Expr*, QString>> made;
    for (size_t i = 0; i < sums.size(); ++i) {
      Expr& sum = *sums[i];
      const auto same = std::find_if(made.begin(), made.end(), [&sum](const auto& m) {
        return SameExpr(*m.first, *sum.args[0]);
      });
      if (same != made.end()) {
        sum.sumStage = Expr::SumStage::Merge;
        sum.args[0] = column(s_.from[0].alias, same->second, sum.at);
        continue;
      }
      const QString name = QStringLiteral("tsq_sum_%1").arg(made.size() + 1);
      auto part = std::make_unique<Expr>();
      part->kind = Expr::Kind::Function;
      part->text = QStringLiteral("sum");
      part->at = sum.at;
      part->sumStage = Expr::SumStage::Partial;
      part->args.push_back(std::move(sum.args[0]));
      made.emplace_back(part->args.back().get(), name);
      step->items.push_back({std::move(part), name});
      sum.sumStage = Expr::SumStage::Merge;
      sum.args[0] = column(s_.from[0].alias, name, sum.at);
    }
    s_.from[0].derived = std::move(step);
    return true;
  }

 private:
  static bool noSums(const Expr& e) {
    if (isAggregate(e)) return false;
    for (const auto& a : e.args)
      if (a && !noSums(*a)) return false;
    return true;
  }

  // A `#` table, or several inserts folded into a UNION ALL.
  static bool large(const TableRef& ref) {
    if (ref.derived) return !ref.inlinedTypes.empty() && !ref.derived->unionAll.empty();
    return ref.name.startsWith('#');
  }

  // Whether one of the inserts into the large table (or folded into it) hands on rows that
  // are already one per partial group (KeyedRows.h): the month-end balances under the bill
  // lines after them. Grouping first would sort those rows once more to hand them on unchanged,
  // while the lines beside them (those of the rest of a month) are few; the statement's own
  // grouping then takes all the rows at once.
  bool keyedSource(const TableRef& fact, const QStringList& keys) {
    if (fact.derived) {
      // Every select of the fold has one item per column of the table, in the table's order.
      std::vector<int> items;
      for (const QString& key : keys) {
        int found = -1;
        for (size_t i = 0; i < fact.derived->items.size(); ++i)
          if (sameName(fact.derived->items[i].alias, key)) found = static_cast<int>(i);
        items.push_back(found);
      }
      if (OneRowPerKey(*fact.derived, items, schema_)) return true;
      for (const auto& part : fact.derived->unionAll)
        if (part && OneRowPerKey(*part, items, schema_)) return true;
      return false;
    }
    // The inserts into the `#` table since the batch's latest Create Table of it.
    size_t create = index_;
    for (size_t i = index_; i-- > 0;)
      if (statements_[i].kind == Statement::Kind::CreateTable &&
          sameName(statements_[i].table, fact.name)) {
        create = i;
        break;
      }
    if (create == index_) return false;
    const std::vector<ColumnDef>& defs = statements_[create].columnDefs;
    for (size_t i = create + 1; i < index_; ++i) {
      const Statement& insert = statements_[i];
      if (insert.kind != Statement::Kind::Insert || !insert.select ||
          !sameName(insert.table, fact.name))
        continue;
      std::vector<int> items;
      for (const QString& key : keys) {
        int found = -1;
        for (size_t c = 0; c < defs.size(); ++c) {
          if (!sameName(defs[c].name, key)) continue;
          if (insert.columns.empty()) {
            found = static_cast<int>(c);
          } else {
            for (size_t k = 0; k < insert.columns.size(); ++k)
              if (sameName(insert.columns[k], key)) found = static_cast<int>(k);
          }
        }
        items.push_back(found);
      }
      if (OneRowPerKey(*insert.select, items, schema_)) return true;
    }
    return false;
  }

  // Adds to partial every table the sums read and those their joins need, each joined LEFT
  // on its key to a table already there (each row then meets exactly one row of it, or none).
  bool closeOverJoins(const QSet<QString>& wanted, QSet<QString>& partial) {
    for (const QString& alias : wanted) {
      if (partial.contains(alias)) continue;
      const TableRef* ref = nullptr;
      for (const TableRef& r : s_.from)
        if (aliasOf(r).toLower() == alias) ref = &r;
      if (!ref) return false;  // an outer query's table
      const Expr* other = KeyJoinPartner(*ref, schema_);
      if (!other) return false;
      partial.insert(alias);
      if (!closeOverJoins({other->qualifier.toLower()}, partial)) return false;
    }
    return true;
  }

  // The declared type of a column of the large table, Unknown when it cannot be told.
  SqlType columnType(const QString& name) {
    const TableRef& fact = s_.from[0];
    if (fact.derived) {
      for (size_t i = 0; i < fact.derived->items.size() && i < fact.inlinedTypes.size(); ++i)
        if (sameName(fact.derived->items[i].alias, name)) return fact.inlinedTypes[i];
      return SqlType::Unknown;
    }
    // The batch's own Create Table of it, the latest before this statement.
    for (size_t i = index_; i-- > 0;) {
      const Statement& st = statements_[i];
      if (st.kind == Statement::Kind::DropTable && sameName(st.table, fact.name))
        return SqlType::Unknown;
      if (st.kind != Statement::Kind::CreateTable || !sameName(st.table, fact.name)) continue;
      for (const ColumnDef& def : st.columnDefs)
        if (sameName(def.name, name)) return def.type.type;
      return SqlType::Unknown;
    }
    return SqlType::Unknown;
  }

  Select& s_;
  const std::vector<Statement>& statements_;
  size_t index_;
  SchemaSource& schema_;
  QString factAlias_;
};

}  // namespace

void AggregateEagerly(std::vector<Statement>& statements, SchemaSource& schema) {
  for (size_t i = 0; i < statements.size(); ++i) {
    Statement& s = statements[i];
    if (!s.select) continue;
    if (s.kind != Statement::Kind::Select && s.kind != Statement::Kind::Insert) continue;
    Rewrite(*s.select, statements, i, schema).run();
  }
}

}  // namespace tsq::tsql
