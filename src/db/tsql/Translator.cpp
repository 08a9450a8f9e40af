/*
 * Translates one T-SQL batch into SqliteStep values that a SQLite connection can run. run parses
 * the batch, applies the rewrites of the other tsql units to the whole statement list, then
 * translates each statement in batch order. Every expression is emitted as an Out: its SQL text, a
 * SQL Server type class and, for numbers, a known decimal precision. From these the translator
 * inserts the implicit conversions and collations SQL Server would apply, so the emitted SQL calls
 * tsql_* functions and the TSQL collation, which the running connection must provide. created_
 * records tables made or dropped earlier in the batch and is consulted before the schema, so
 * statements must be translated in order.
 */
#include "db/tsql/Translator.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <limits>

#include "base/SqlQuote.h"
#include "db/DbError.h"
#include "db/tsql/EagerAggregation.h"
#include "db/tsql/SqlValues.h"
#include "db/tsql/TempTableInlining.h"
#include "db/tsql/ZeroRowHaving.h"

namespace tsq::tsql {

// Classifies a declared column type by substring tests on its upper-cased text, in this order:
// DATE or TIME, then INT or a leading BIT, then CHAR/TEXT/CLOB, then the decimal and float
// spellings. The order settles overlaps: "DATETIME" is caught before any later test, and "BIGINT"
// gives Int. Each declaration declarationFor writes maps back to its own class: "VARCHAR COLLATE
// TSQL" gives Text and "DECIMAL(28,10)" gives Number. An empty or unmatched declaration gives
// Unknown.
SqlType TypeOfDeclaration(const QString& declared) {
  QString d = declared.toUpper();
  if (d.isEmpty()) return SqlType::Unknown;
  if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
    return SqlType::DateTime;
  if (d.contains(QLatin1String("INT")) || d.startsWith(QLatin1String("BIT"))) return SqlType::Int;
  if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
      d.contains(QLatin1String("CLOB")))
    return SqlType::Text;
  if (d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("NUM")) ||
      d.contains(QLatin1String("MONEY")) || d.contains(QLatin1String("REAL")) ||
      d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
    return SqlType::Number;
  return SqlType::Unknown;
}

// Quotes a table name as a SQLite identifier by doubling each embedded double quote: a"b becomes
// "a""b". A temp table keeps its '#', so #R becomes "#R".
QString SqliteTableName(const QString& name) {
  QString quoted =
      QLatin1Char('"') + QString(name).replace('"', QLatin1String("\"\"")) + QLatin1Char('"');
  return quoted;
}

namespace {

// Same quoting rule as SqliteTableName, used for columns and aliases; for example my"col becomes
// "my""col".
QString quoteName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace('"', QLatin1String("\"\"")) + QLatin1Char('"');
}

// A leading '#' marks a T-SQL temp table; the creating statements then use CREATE TEMP TABLE, and
// DROP names the temp schema.
bool isTemp(const QString& name) { return name.startsWith('#'); }

// SQL Server's data type precedence among the classes used here.
int precedence(SqlType t) {
  // Unknown and Null rank 0, so any known class outranks them when types are combined.
  switch (t) {
    case SqlType::DateTime:
      return 5;
    case SqlType::Number:
      return 4;
    case SqlType::Int:
      return 3;
    case SqlType::Text:
      return 2;
    default:
      return 0;
  }
}

// Ties keep the first argument: higher(Int, Number) is Number, and higher(Unknown, Null) stays
// Unknown.
SqlType higher(SqlType a, SqlType b) { return precedence(b) > precedence(a) ? b : a; }

// Gives the SQLite declaration written for each column of a SELECT ... INTO table. Each string
// maps back to its class through TypeOfDeclaration. A Null-typed column is declared INT, matching
// the Int that created_ records for it. Unknown gets an empty string, so that column is written
// with no declared type.
QString declarationFor(SqlType t) {
  switch (t) {
    case SqlType::Int:
      return QStringLiteral("INT");
    case SqlType::Number:
      return QStringLiteral("DECIMAL(28,10)");
    case SqlType::Text:
      return QStringLiteral("VARCHAR COLLATE TSQL");
    case SqlType::DateTime:
      return QStringLiteral("DATETIME");
    case SqlType::Null:
      return QStringLiteral("INT");
    default:
      return QString();
  }
}

// The result of emitting one expression. convert and the function handlers read the type class to
// choose a conversion. They read expr to treat literals specially, for example parsing a string
// literal into a number or datetime while translating.
struct Out {
  QString sql;
  SqlType type = SqlType::Unknown;
  // Points into the parsed statements, which run keeps alive until every statement is translated;
  // it stays null for values built from a star expansion.
  const Expr* expr = nullptr;
  bool isColumn() const { return expr && expr->kind == Expr::Kind::Column; }
  bool isStringLiteral() const { return expr && expr->kind == Expr::Kind::String; }
  bool isNullLiteral() const { return expr && expr->kind == Expr::Kind::Null; }
  // An integer known to be a bigint (a literal beyond int, a cast to bigint, arithmetic
  // on one): its arithmetic is not held to int's range.
  bool wide = false;
  // Precision and scale of a decimal value where they are known.
  DecimalType decimal = {};
  // As a decimal operand: an integer is the decimal of its digits.
  DecimalType asDecimal() const {
    // Example: a plain int column with no recorded decimal counts as decimal(10,0), a wide one as
    // (19,0), and a literal keeps the type DecimalOfLiteral gave it. Text and datetime give an
    // unknown DecimalType.
    if (type == SqlType::Int)
      return decimal.known() ? decimal : wide ? DecimalType{19, 0} : DecimalType{10, 0};
    return type == SqlType::Number ? decimal : DecimalType{};
  }
};

// One FROM entry as column lookup sees it: the name references use and the columns it offers, each
// with its type.
struct Source {
  QString alias;  // the name the batch uses for it
  QString table;  // empty for a derived table
  std::vector<ColumnInfo> columns;
  bool known = false;
};

// The sources of one SELECT, linked to the enclosing query's scope so that columnOf can resolve
// correlated references outward.
struct Scope {
  std::vector<Source> sources;
  // Not owned: it points to the caller's Scope on the stack, which outlives the nested emitSelect
  // call that uses it.
  const Scope* parent = nullptr;
  // Select-list aliases, visible to ORDER BY.
  std::vector<ColumnInfo> outputs;
};

class Translator {
 public:
  // Keeps references only; the batch text and the schema must outlive the translator.
  // TranslateBatch meets this by making the translator local to one call.
  Translator(const QString& batch, SchemaSource& schema) : batch_(batch), schema_(schema) {}

  // The three rewrites each see the whole statement list before any statement is translated.
  // Translation then goes strictly in order, because created_ must reflect earlier CREATE, SELECT
  // INTO and DROP statements.
  std::vector<SqliteStep> run() {
    std::vector<Statement> statements = ParseBatch(batch_);
    InlineSingleUseTempTables(statements, schema_);
    FoldZeroRowDeletes(statements);
    AggregateEagerly(statements, schema_);
    std::vector<SqliteStep> steps;
    steps.reserve(statements.size());
    for (Statement& s : statements) {
      SqliteStep step = translate(s);
      // The step keeps the exact slice of batch text its statement spanned, from beginOffset up to
      // endOffset.
      step.source = batch_.mid(s.beginOffset, s.endOffset - s.beginOffset);
      steps.push_back(std::move(step));
    }
    return steps;
  }

 private:
  // Also passed to every DbError thrown, along with the position of the offending token.
  const QString& batch_;
  SchemaSource& schema_;
  // Tables created (value present) or dropped (nullopt) earlier in this batch.
  QHash<QString, std::optional<std::vector<ColumnInfo>>> created_;

  // [[noreturn]] lets callers end a path with it, as emitCast's default case does with no return
  // after it.
  [[noreturn]] void unsupported(const Token& at, const QString& construct) const {
    throw DbError(QStringLiteral("Unsupported construct %1 at %2").arg(construct, at.where()),
                  batch_);
  }
  // Used for literals that fail to convert while translating, with SQL Server's wording for the
  // failure.
  [[noreturn]] void conversionError(const Token& at, const QString& what) const {
    throw DbError(QStringLiteral("%1 at %2").arg(what, at.where()), batch_);
  }

  // The batch's own history shadows the schema. A table dropped earlier gives nullopt even if the
  // database still has it, and a table created earlier gives its recorded columns before it exists
  // in SQLite. The key is the lower-cased name, so lookups ignore case.
  std::optional<std::vector<ColumnInfo>> tableColumns(const QString& name) {
    auto it = created_.find(name.toLower());
    if (it != created_.end()) return it.value();
    return schema_.TableColumns(name);
  }

  // Fails with SQL Server's "Invalid object name" message when neither the batch nor the schema
  // knows the table.
  std::vector<ColumnInfo> requireTable(const QString& name, const Token& at) {
    auto columns = tableColumns(name);
    if (!columns)
      throw DbError(QStringLiteral("Invalid object name '%1' at %2").arg(name, at.where()), batch_);
    return *columns;
  }

  // ---- statements -------------------------------------------------------------------

  SqliteStep translate(Statement& s) {
    // Dispatches on statement kind. NoOp and CheckInventory produce steps with no SQL; every other
    // kind returns the step built by its own method.
    SqliteStep step;
    switch (s.kind) {
      case Statement::Kind::NoOp:
        step.kind = SqliteStep::Kind::NoOp;
        return step;
      case Statement::Kind::CheckInventory:
        step.kind = SqliteStep::Kind::CheckInventory;
        return step;
      case Statement::Kind::Select:
        return translateSelectStatement(*s.select);
      case Statement::Kind::Insert:
        return translateInsert(s);
      case Statement::Kind::Update:
        return translateUpdate(s);
      case Statement::Kind::Delete:
        return translateDelete(s);
      case Statement::Kind::CreateTable:
        return translateCreate(s);
      case Statement::Kind::DropTable:
        return translateDrop(s);
    }
    // Reached only for a kind the switch does not list; that step keeps the default kind and has
    // no SQL.
    return step;
  }

  SqliteStep translateSelectStatement(Select& select) {
    SqliteStep step;
    step.kind = SqliteStep::Kind::Sql;
    std::vector<ColumnInfo> outputs;
    // A plain SELECT is one statement that returns rows. Its stars stay unexpanded, since
    // expandStars is false.
    if (select.into.isEmpty()) {
      step.sql << emitSelect(select, nullptr, &outputs, nullptr, false);
      step.returnsRows = true;
      // columnTypes is filled only when no select item is a star; with any star it stays empty.
      bool star = false;
      for (const auto& item : select.items)
        if (item.expr->kind == Expr::Kind::Star) star = true;
      if (!star)
        for (const auto& c : outputs) step.columnTypes.push_back(c.type);
      return step;
    }
    // SELECT ... INTO: a plain CREATE TABLE AS would drop every collation and constraint,
    // so the table is declared from the select list's types first, then filled.
    if (tableColumns(select.into))
      throw DbError(QStringLiteral("There is already an object named '%1' in the database (%2)")
                        .arg(select.into, select.intoAt.where()),
                    batch_);
    // Stars are expanded here so that every output has a name and a type to declare.
    QString body = emitSelect(select, nullptr, &outputs, nullptr, true);
    QStringList columns;
    QSet<QString> seen;
    for (size_t i = 0; i < outputs.size(); ++i) {
      const ColumnInfo& c = outputs[i];
      // An output with no name, such as an expression without an alias, cannot become a column;
      // its 1-based position goes in the message.
      if (c.name.isEmpty())
        throw DbError(QStringLiteral("No column name was specified for column %1 of '%2' (%3)")
                          .arg(i + 1)
                          .arg(select.into, select.intoAt.where()),
                      batch_);
      // Names are compared lower-cased, so outputs named "a" and "A" collide.
      if (seen.contains(c.name.toLower()))
        throw DbError(QStringLiteral("Column names in each table must be unique: '%1' in '%2' (%3)")
                          .arg(c.name, select.into, select.intoAt.where()),
                      batch_);
      seen.insert(c.name.toLower());
      QString decl = declarationFor(c.type);
      columns << (quoteName(c.name) + (decl.isEmpty() ? QString() : QLatin1Char(' ') + decl));
    }
    // The step holds two statements, run in order. Example: "select id, qty*2 as q into #t from x"
    // gives CREATE TEMP TABLE "#t" ("id" INT, "q" INT), then INSERT INTO "#t" followed by the
    // emitted SELECT.
    QString table = SqliteTableName(select.into);
    step.sql << QStringLiteral("CREATE %1TABLE %2 (%3)")
                    .arg(isTemp(select.into) ? QStringLiteral("TEMP ") : QString(), table,
                         columns.join(QLatin1String(", ")));
    step.sql << QStringLiteral("INSERT INTO %1 %2").arg(table, body);
    std::vector<ColumnInfo> created;
    for (const auto& c : outputs) {
      // A Null-typed output is recorded as Int, as declarationFor declared it, so later statements
      // see the same type the table has.
      created.push_back({c.name, c.type == SqlType::Null ? SqlType::Int : c.type});
      created.back().decimal = c.decimal;
    }
    // Recorded so later statements in the batch resolve the new table and its types before SQLite
    // holds it.
    created_[select.into.toLower()] = created;
    return step;
  }

  SqliteStep translateInsert(Statement& s) {
    SqliteStep step;
    step.kind = SqliteStep::Kind::Sql;
    std::vector<ColumnInfo> tableCols = requireTable(s.table, s.tableAt);
    std::vector<ColumnInfo> targets;
    // Without a column list, values fill every column in the table's order, and the INSERT names
    // no columns.
    if (s.columns.empty()) {
      targets = tableCols;
    } else {
      // Each listed column is looked up case-insensitively and written with the table's own
      // spelling; an unknown name fails here.
      for (const QString& name : s.columns) {
        auto it = std::find_if(tableCols.begin(), tableCols.end(), [&](const ColumnInfo& c) {
          return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == tableCols.end())
          throw DbError(QStringLiteral("Invalid column name '%1' in the insert into '%2' (%3)")
                            .arg(name, s.table, s.tableAt.where()),
                        batch_);
        targets.push_back(*it);
      }
    }
    QString head = QStringLiteral("INSERT INTO %1").arg(SqliteTableName(s.table));
    if (!s.columns.empty()) {
      QStringList names;
      for (const auto& c : targets) names << quoteName(c.name);
      head += QStringLiteral(" (%1)").arg(names.join(QLatin1String(", ")));
    }
    std::vector<SqlType> targetTypes;
    for (const auto& c : targets) targetTypes.push_back(c.type);
    if (s.select) {
      std::vector<ColumnInfo> outputs;
      // targetTypes makes emitSelect convert each output to its column's type; the count is
      // checked afterwards against the targets.
      QString body = emitSelect(*s.select, nullptr, &outputs, &targetTypes, true);
      if (outputs.size() != targets.size())
        throw DbError(
            QStringLiteral("The select list of the insert into '%1' has %2 columns for %3 (%4)")
                .arg(s.table)
                .arg(outputs.size())
                .arg(targets.size())
                .arg(s.tableAt.where()),
            batch_);
      step.sql << head + QLatin1Char(' ') + body;
      return step;
    }
    QStringList rows;
    // VALUES rows are emitted in an empty scope, so a column reference among them finds no source
    // and gets an unknown type.
    Scope empty;
    for (auto& row : s.rows) {
      if (row.size() != targets.size())
        throw DbError(
            QStringLiteral("The values of the insert into '%1' have %2 columns for %3 (%4)")
                .arg(s.table)
                .arg(row.size())
                .arg(targets.size())
                .arg(s.tableAt.where()),
            batch_);
      QStringList values;
      for (size_t i = 0; i < row.size(); ++i)
        values << convert(emitExpr(*row[i], empty), targetTypes[i]);
      rows << QStringLiteral("(%1)").arg(values.join(QLatin1String(", ")));
    }
    step.sql << head + QStringLiteral(" VALUES ") + rows.join(QLatin1String(", "));
    return step;
  }

  // True when any column in the tree is qualified by alias, compared ignoring case; unqualified
  // columns never count.
  static bool references(const Expr& e, const QString& alias) {
    if (e.kind == Expr::Kind::Column && e.qualifier.compare(alias, Qt::CaseInsensitive) == 0)
      return true;
    for (const auto& a : e.args)
      if (a && references(*a, alias)) return true;
    return false;
  }

  SqliteStep translateUpdate(Statement& s) {
    SqliteStep step;
    step.kind = SqliteStep::Kind::Sql;
    Select& q = *s.select;
    // Which FROM entry is the target: T-SQL names it by table or by alias.
    int target = -1;
    for (size_t i = 0; i < q.from.size(); ++i)
      if (q.from[i].alias.compare(s.table, Qt::CaseInsensitive) == 0) target = static_cast<int>(i);
    if (target < 0) {
      // "update #R ... from #R M join ...": the target is the FROM's one instance of the
      // table, whatever its alias; joining it again instead would update every row.
      for (size_t i = 0; i < q.from.size(); ++i)
        if (q.from[i].name.compare(s.table, Qt::CaseInsensitive) == 0) {
          if (target >= 0)
            unsupported(s.tableAt,
                        QStringLiteral("UPDATE target '%1' named twice in FROM").arg(s.table));
          target = static_cast<int>(i);
        }
    }
    // With no match the target is the named table alone, outside the FROM list, and its alias is
    // the table name.
    QString tableName = target >= 0 ? q.from[target].name : s.table;
    QString alias =
        target >= 0 && !q.from[target].alias.isEmpty() ? q.from[target].alias : tableName;
    // An empty name means the matched entry is a derived table, which cannot be the target.
    if (tableName.isEmpty()) unsupported(s.tableAt, QStringLiteral("UPDATE of a derived table"));
    std::vector<ColumnInfo> targetCols = requireTable(tableName, s.tableAt);

    Scope scope;
    // The target comes first in the scope, so lookupIn resolves an unqualified column to it before
    // any joined source.
    scope.sources.push_back({alias, tableName, targetCols, true});
    std::vector<const TableRef*> others;
    for (size_t i = 0; i < q.from.size(); ++i)
      if (static_cast<int>(i) != target) {
        others.push_back(&q.from[i]);
        scope.sources.push_back(sourceFor(q.from[i]));
      }
    QStringList conditions;
    QString fromText;
    // Three shapes follow: inner joins only, joins with a LEFT, and a target that is not part of
    // the FROM.
    if (target >= 0 && !others.empty()) {
      bool anyLeft = false;
      for (const TableRef* r : others)
        if (r->join == QLatin1String("LEFT")) anyLeft = true;
      if (!anyLeft) {
        // Inner joins only: SQLite's UPDATE ... FROM cannot name the target in an ON
        // clause, so the joins become a plain list and their conditions go to WHERE; the
        // rows updated are exactly those the joins keep.
        QStringList parts;
        for (const TableRef* r : others) {
          parts << emitTableRef(*r, scope);
          if (r->on) conditions << QStringLiteral("(%1)").arg(emitExpr(*r->on, scope).sql);
        }
        // When the target is not the first entry, its own ON condition also moves to WHERE, next
        // to those of the other entries.
        for (const auto& r : q.from)
          if (&r == &q.from[target] && r.on)
            conditions << QStringLiteral("(%1)").arg(emitExpr(*r.on, scope).sql);
        fromText = parts.join(QLatin1String(", "));
      } else {
        // With a LEFT join present, the target must be the first FROM entry and the next entry
        // must not be LEFT. That next entry becomes the FROM base and its ON moves to WHERE. The
        // later entries keep their joins, but their conditions may not name the target. Example:
        // "from t join a on a.id=t.id left join b on b.k=a.k" gives FROM "a" LEFT JOIN "b" ON ...
        // WHERE (a.id=t.id).
        if (target != 0 || others.front()->join == QLatin1String("LEFT"))
          unsupported(s.tableAt, QStringLiteral("UPDATE whose target is outer-joined"));
        QStringList parts;
        for (size_t i = 0; i < others.size(); ++i) {
          const TableRef* r = others[i];
          if (i == 0) {
            parts << emitTableRef(*r, scope);
            if (r->on) conditions << QStringLiteral("(%1)").arg(emitExpr(*r->on, scope).sql);
            continue;
          }
          if (r->on && references(*r->on, alias))
            unsupported(r->at, QStringLiteral("join condition naming the UPDATE target"));
          // A comma entry becomes a CROSS JOIN, since each later entry here is written as an
          // explicit join with an ON.
          parts << QStringLiteral(" %1 JOIN %2 ON %3")
                       .arg(r->join == QLatin1String(",") ? QStringLiteral("CROSS") : r->join,
                            emitTableRef(*r, scope), emitExpr(*r->on, scope).sql);
        }
        fromText = parts.join(QString());
      }
    } else if (!q.from.empty()) {
      // Reached when the target is outside the FROM, or is its only entry. Every other entry is
      // written as a list or joins as given: "update t set x=1 from a join b on ..." keeps FROM
      // "a" JOIN "b" ON ....
      QStringList parts;
      for (const TableRef* r : others) {
        if (r->join.isEmpty() || r->join == QLatin1String(",")) {
          parts << (parts.isEmpty() ? QString() : QStringLiteral(", ")) + emitTableRef(*r, scope);
        } else {
          parts << QStringLiteral(" %1 JOIN %2").arg(r->join, emitTableRef(*r, scope));
          if (r->on) parts.last() += QStringLiteral(" ON ") + emitExpr(*r->on, scope).sql;
        }
      }
      fromText = parts.join(QString());
    }
    QStringList sets;
    // Each assigned column must exist in the target; its value is converted to the column's class
    // like an INSERT value.
    for (auto& [columnName, value] : s.assignments) {
      // A named copy: clang before 16 cannot capture a structured binding in a lambda.
      const QString& column = columnName;
      auto it = std::find_if(targetCols.begin(), targetCols.end(), [&](const ColumnInfo& c) {
        return c.name.compare(column, Qt::CaseInsensitive) == 0;
      });
      if (it == targetCols.end())
        throw DbError(QStringLiteral("Invalid column name '%1' in the update of '%2' (%3)")
                          .arg(column, tableName, s.tableAt.where()),
                      batch_);
      sets << quoteName(it->name) + QLatin1Char('=') + convert(emitExpr(*value, scope), it->type);
    }
    // The statement's WHERE joins any moved ON conditions, each parenthesized and all joined with
    // AND.
    if (q.where) conditions << QStringLiteral("(%1)").arg(emitExpr(*q.where, scope).sql);
    QString sql = QStringLiteral("UPDATE %1").arg(SqliteTableName(tableName));
    // An AS clause is written only when the alias differs from the table name, ignoring case.
    if (alias.compare(tableName, Qt::CaseInsensitive) != 0) sql += " AS " + quoteName(alias);
    sql += QStringLiteral(" SET ") + sets.join(QLatin1String(", "));
    if (!fromText.isEmpty()) sql += QStringLiteral(" FROM ") + fromText;
    if (!conditions.isEmpty())
      sql += QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    step.sql << sql;
    return step;
  }

  // Only the table and the WHERE clause are translated. The scope holds the table under its own
  // name, so the WHERE may qualify columns by that name.
  SqliteStep translateDelete(Statement& s) {
    SqliteStep step;
    step.kind = SqliteStep::Kind::Sql;
    Scope scope;
    scope.sources.push_back({s.table, s.table, requireTable(s.table, s.tableAt), true});
    QString sql = QStringLiteral("DELETE FROM %1").arg(SqliteTableName(s.table));
    if (s.select->where) sql += QStringLiteral(" WHERE ") + emitExpr(*s.select->where, scope).sql;
    step.sql << sql;
    return step;
  }

  SqliteStep translateCreate(Statement& s) {
    SqliteStep step;
    step.kind = SqliteStep::Kind::Sql;
    if (tableColumns(s.table))
      throw DbError(QStringLiteral("There is already an object named '%1' in the database (%2)")
                        .arg(s.table, s.tableAt.where()),
                    batch_);
    QStringList columns;
    std::vector<ColumnInfo> created;
    Scope empty;
    for (auto& c : s.columnDefs) {
      // The column's SQLite declaration comes from its parsed type; the recorded class and decimal
      // below come from the same type.
      QString def = quoteName(c.name) + QLatin1Char(' ') + c.type.sqliteDeclaration();
      if (c.notNull) def += QStringLiteral(" NOT NULL");
      // A DEFAULT is converted to the column's class while translating. Its scope is empty, so it
      // cannot resolve columns.
      if (c.defaultValue)
        def += QStringLiteral(" DEFAULT (%1)")
                   .arg(convert(emitExpr(*c.defaultValue, empty), c.type.type));
      columns << def;
      created.push_back({c.name, c.type.type});
      created.back().decimal = c.type.decimal();
    }
    step.sql << QStringLiteral("CREATE %1TABLE %2 (%3)")
                    .arg(isTemp(s.table) ? QStringLiteral("TEMP ") : QString(),
                         SqliteTableName(s.table), columns.join(QLatin1String(", ")));
    // Recorded so later statements in the batch see the table and its column types.
    created_[s.table.toLower()] = created;
    return step;
  }

  SqliteStep translateDrop(Statement& s) {
    SqliteStep step;
    step.kind = SqliteStep::Kind::Sql;
    // A table already dropped in this batch fails here too, because created_ marks it as gone.
    if (!tableColumns(s.table))
      throw DbError(QStringLiteral("Cannot drop the table '%1', because it does not exist (%2)")
                        .arg(s.table, s.tableAt.where()),
                    batch_);
    // A temp table is dropped from SQLite's temp schema, for example DROP TABLE temp."#t".
    step.sql << QStringLiteral("DROP TABLE %1%2")
                    .arg(isTemp(s.table) ? QStringLiteral("temp.") : QString(),
                         SqliteTableName(s.table));
    // nullopt marks the name as dropped, so later references fail and a later CREATE or SELECT
    // INTO may reuse it.
    created_[s.table.toLower()] = std::nullopt;
    return step;
  }

  // ---- SELECT -----------------------------------------------------------------------

  // A derived table is emitted once, here: its text goes to derivedSql when the caller wants
  // it (with the enclosing scope as parent), so that a chain of nested derived tables is
  // translated in time linear in its depth rather than twice per level.
  Source sourceFor(const TableRef& ref, const Scope* parent = nullptr,
                   QString* derivedSql = nullptr) {
    Source source;
    // An entry without an alias is referenced by its table name; a derived table must carry an
    // alias for a non-empty one.
    source.alias = ref.alias.isEmpty() ? ref.name : ref.alias;
    source.table = ref.name;
    if (ref.derived) {
      std::vector<ColumnInfo> outputs;
      QString sql = emitSelect(*ref.derived, parent, &outputs, inlinedTypes(ref), false);
      if (derivedSql) *derivedSql = QStringLiteral("(%1)").arg(sql);
      // The TableRef's inlinedDecimals override the output decimals position by position, up to
      // the shorter of the two lists.
      for (size_t i = 0; i < outputs.size() && i < ref.inlinedDecimals.size(); ++i)
        outputs[i].decimal = ref.inlinedDecimals[i];
      source.columns = outputs;
      source.known = true;
    } else {
      // A base table's columns come from the batch or the schema; an unknown table throws here.
      source.columns = requireTable(ref.name, ref.at);
      source.known = true;
    }
    return source;
  }

  // Null when the TableRef lists no types, so emitSelect then converts none of the derived table's
  // outputs.
  static const std::vector<SqlType>* inlinedTypes(const TableRef& ref) {
    return ref.inlinedTypes.empty() ? nullptr : &ref.inlinedTypes;
  }

  // Uses the text sourceFor already produced when it is given. Otherwise a derived table is
  // emitted again here with scope as its parent.
  QString emitTableRef(const TableRef& ref, const Scope& scope,
                       const QString* derivedSql = nullptr) {
    QString text;
    if (derivedSql) {
      text = *derivedSql;
    } else if (ref.derived) {
      text = QStringLiteral("(%1)").arg(
          emitSelect(*ref.derived, &scope, nullptr, inlinedTypes(ref), false));
    } else {
      text = SqliteTableName(ref.name);
    }
    if (!ref.alias.isEmpty()) text += QStringLiteral(" AS ") + quoteName(ref.alias);
    return text;
  }

  // Emits a SELECT. outputs receives the result columns (names and types); targetTypes,
  // when given, converts each output to the column type it is inserted into. expandStars
  // writes a star as its columns so that every output has a name and a type.
  QString emitSelect(Select& select, const Scope* parent, std::vector<ColumnInfo>* outputs,
                     const std::vector<SqlType>* targetTypes, bool expandStars) {
    Scope scope;
    scope.parent = parent;
    // Sources are built in FROM order. Each derived table is emitted with this scope as parent
    // while the earlier entries are already in it, so it can resolve references to them and to
    // enclosing queries. Its text is kept in derivedSql for the FROM clause.
    std::vector<QString> derivedSql(select.from.size());
    for (size_t i = 0; i < select.from.size(); ++i)
      scope.sources.push_back(sourceFor(select.from[i], &scope, &derivedSql[i]));

    QStringList items;
    std::vector<ColumnInfo> outs;
    for (SelectItem& item : select.items) {
      const Expr& e = *item.expr;
      if (e.kind == Expr::Kind::Star) {
        bool any = false;
        for (const Source& src : scope.sources) {
          // A qualified star matches a source by alias only, ignoring case, unlike lookupIn, which
          // also accepts the table name.
          if (!e.qualifier.isEmpty() && src.alias.compare(e.qualifier, Qt::CaseInsensitive) != 0)
            continue;
          any = true;
          for (const ColumnInfo& c : src.columns) {
            // Each star column is also an output, whether or not it is expanded, so output counts
            // include star columns.
            size_t index = outs.size();
            outs.push_back(c);
            if (expandStars) {
              // Expanded columns are qualified by their source's alias and named by the column.
              // Example: t.* over (id INT, name TEXT) gives "t"."id" AS "id", "t"."name" AS
              // "name", each converted to its target type by position.
              Out o{quoteName(src.alias) + QLatin1Char('.') + quoteName(c.name), c.type, nullptr};
              QString sql = targetTypes && index < targetTypes->size()
                                ? convert(o, (*targetTypes)[index])
                                : o.sql;
              items << sql + QStringLiteral(" AS ") + quoteName(c.name);
            }
          }
        }
        // Also fails for an unqualified star when the SELECT has no FROM, since no source then
        // matches.
        if (!any)
          throw DbError(QStringLiteral("The table or alias '%1' of '%1.*' is not in the FROM "
                                       "clause (%2)")
                            .arg(e.qualifier, e.at.where()),
                        batch_);
        // Unexpanded, the star is written as the query wrote it and SQLite expands it.
        if (!expandStars)
          items << (e.qualifier.isEmpty() ? QStringLiteral("*")
                                          : quoteName(e.qualifier) + QStringLiteral(".*"));
        continue;
      }
      Out o = emitExpr(e, scope);
      // An output is named by its alias, else by the bare name of a plain column; any other
      // expression stays unnamed.
      QString name = item.alias;
      if (name.isEmpty() && e.kind == Expr::Kind::Column) name = e.text;
      size_t index = outs.size();
      outs.push_back({name, o.type});
      outs.back().decimal = o.decimal;
      QString sql =
          targetTypes && index < targetTypes->size() ? convert(o, (*targetTypes)[index]) : o.sql;
      // A known target type replaces the output's type unless the value is Null-typed. The decimal
      // survives only if the type did not change: an int output into a decimal column becomes
      // Number with an unknown decimal.
      if (targetTypes && index < targetTypes->size() && (*targetTypes)[index] != SqlType::Unknown &&
          o.type != SqlType::Null) {
        if (outs.back().type != (*targetTypes)[index]) outs.back().decimal = DecimalType{};
        outs.back().type = (*targetTypes)[index];
      }
      if (select.collateTextOutputs && outs.back().type == SqlType::Text)
        sql += QStringLiteral(" COLLATE TSQL");
      items << (name.isEmpty() ? sql : sql + QStringLiteral(" AS ") + quoteName(name));
    }
    // Set after every item is emitted, so later clauses (ORDER BY above all) can resolve
    // select-list aliases but the select list cannot.
    scope.outputs = outs;

    QString sql = QStringLiteral("SELECT ");
    if (select.distinct) sql += QStringLiteral("DISTINCT ");
    sql += items.join(QLatin1String(", "));
    if (!select.from.empty()) {
      sql += QStringLiteral(" FROM ");
      // The first entry is written bare, a comma entry after ", ", and others as "<join> JOIN"
      // with their ON.
      for (size_t i = 0; i < select.from.size(); ++i) {
        const TableRef& ref = select.from[i];
        const QString* derived = ref.derived ? &derivedSql[i] : nullptr;
        if (i == 0) {
          sql += emitTableRef(ref, scope, derived);
        } else if (ref.join == QLatin1String(",")) {
          sql += QStringLiteral(", ") + emitTableRef(ref, scope, derived);
        } else {
          sql += QStringLiteral(" %1 JOIN %2").arg(ref.join, emitTableRef(ref, scope, derived));
          if (ref.on) sql += QStringLiteral(" ON ") + emitExpr(*ref.on, scope).sql;
        }
      }
    }
    if (select.where) sql += QStringLiteral(" WHERE ") + emitExpr(*select.where, scope).sql;
    if (!select.groupBy.empty()) sql += QStringLiteral(" GROUP BY ") + groupBy(select, scope);
    if (select.having) sql += QStringLiteral(" HAVING ") + emitExpr(*select.having, scope).sql;
    // Each UNION ALL part uses the same parent and target types, and its outputs are not
    // collected. It is written before ORDER BY and LIMIT, so these apply to the whole union.
    for (auto& part : select.unionAll)
      sql += QStringLiteral(" UNION ALL ") + emitSelect(*part, parent, nullptr, targetTypes, false);
    if (!select.orderBy.empty()) {
      QStringList terms;
      for (auto& o : select.orderBy) {
        // A numeric literal in ORDER BY would mean a column position, which is rejected.
        if (o.expr->kind == Expr::Kind::Number)
          unsupported(o.expr->at, QStringLiteral("ORDER BY a column position"));
        terms << collated(emitExpr(*o.expr, scope)) +
                     (o.descending ? QStringLiteral(" DESC") : QString());
      }
      sql += QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
    }
    // TOP becomes LIMIT. Its count is emitted in an empty scope, so it cannot reference columns.
    if (select.top) {
      Scope empty;
      sql += QStringLiteral(" LIMIT ") + emitExpr(*select.top, empty).sql;
    }
    // The caller's outputs are written only once the whole SELECT has been emitted.
    if (outputs) *outputs = outs;
    return sql;
  }

  // The source (of this scope) that a plain column reference reads, or -1.
  int sourceOf(const Scope& scope, const Expr& e) const {
    // Returns -1 for a non-column, for an unknown name, and for a name found in two sources: an
    // unqualified "id" in both t1 and t2 gives -1.
    if (e.kind != Expr::Kind::Column) return -1;
    int found = -1;
    for (size_t i = 0; i < scope.sources.size(); ++i) {
      const Source& src = scope.sources[i];
      if (!e.qualifier.isEmpty() && src.alias.compare(e.qualifier, Qt::CaseInsensitive) != 0)
        continue;
      for (const ColumnInfo& c : src.columns)
        if (c.name.compare(e.text, Qt::CaseInsensitive) == 0) {
          if (found >= 0) return -1;  // ambiguous: leave it to SQLite
          found = static_cast<int>(i);
        }
    }
    return found;
  }

  bool isKeyColumn(const Scope& scope, int source, const Expr& e) const {
    // Gives the key flag of the first column whose name matches, ignoring case, or false when none
    // matches.
    for (const ColumnInfo& c : scope.sources[source].columns)
      if (c.name.compare(e.text, Qt::CaseInsensitive) == 0) return c.key;
    return false;
  }

  // GROUP BY with the same groups, made cheaper to sort: a column of a table whose key
  // column is also a grouping term is the same in every row of a group, so it is left out
  // of the sort (the select list still reads it from the group's rows). So is the key of a
  // table that earlier terms already fix through a join ("left join t_MeasureUnit t4 on
  // t1.FStoreUnitID=t4.FMeasureUnitID" with t1.FItemID grouped fixes t4.FMeasureUnitID).
  // Integer terms go first, so that most comparisons end before a text comparison.
  QString groupBy(Select& select, const Scope& scope) {
    // Each FROM entry has exactly one source, pushed in order by emitSelect, so a FROM index is
    // also a source index here.
    const size_t count = scope.sources.size();
    std::vector<int> sources;
    for (size_t i = 0; i < select.groupBy.size(); ++i)
      sources.push_back(sourceOf(scope, *select.groupBy[i]));
    // Tables fixed by the kept key terms, closed over joins on a key.
    std::vector<bool> determined(count, false);
    // Repeats until nothing changes. A source becomes determined when its ON is an equality with
    // one side a key column of that source and the other side a column of another determined
    // source. Only ON clauses written as a single "=" count.
    auto close = [&] {
      for (bool changed = true; changed;) {
        changed = false;
        for (size_t s = 0; s < select.from.size() && s < count; ++s) {
          const Expr* on = select.from[s].on.get();
          if (determined[s] || !on || on->kind != Expr::Kind::Binary ||
              on->text != QLatin1String("="))
            continue;
          for (int side = 0; side < 2 && !determined[s]; ++side) {
            const Expr& mine = *on->args[side];
            const Expr& other = *on->args[1 - side];
            int a = sourceOf(scope, mine), b = sourceOf(scope, other);
            if (a == static_cast<int>(s) && b >= 0 && b != a && determined[b] &&
                isKeyColumn(scope, a, mine)) {
              determined[s] = true;
              changed = true;
            }
          }
        }
      }
    };
    std::vector<bool> keptKey(select.groupBy.size(), false);
    // A key term is kept only if its source is not already determined; keeping it determines that
    // source, and the closure then spreads across joins. Example: for GROUP BY a.k, b.k, a.name
    // with a.k a key and "b.k = a.k" as b's ON, a.k is kept, b becomes determined, and b.k and
    // a.name are left out.
    for (size_t i = 0; i < select.groupBy.size(); ++i) {
      int src = sources[i];
      if (src < 0 || determined[src] || !isKeyColumn(scope, src, *select.groupBy[i])) continue;
      keptKey[i] = true;
      determined[src] = true;
      close();
    }
    QStringList ints, others;
    for (size_t i = 0; i < select.groupBy.size(); ++i) {
      const Expr& g = *select.groupBy[i];
      int src = sources[i];
      // Terms that do not resolve to one source, such as expressions or ambiguous names, are
      // always kept.
      if (src >= 0 && determined[src] && !keptKey[i]) continue;
      // Int terms go to the front, and each group keeps its original relative order.
      Out o = emitExpr(g, scope);
      (o.type == SqlType::Int ? ints : others) << collated(o);
    }
    return (ints + others).join(QLatin1String(", "));
  }

  // A text expression that is not a plain column has no collation in SQLite; grouping and
  // ordering by it must still ignore case and trailing blanks.
  QString collated(const Out& o) {
    // A plain column keeps its declared collation in SQLite, so only non-column text gets TSQL; a
    // string literal counts as non-column.
    if (o.type == SqlType::Text && !o.isColumn()) return o.sql + QStringLiteral(" COLLATE TSQL");
    return o.sql;
  }

  // ---- expressions ------------------------------------------------------------------

  std::optional<ColumnInfo> lookupIn(const Scope& scope, const Expr& e, bool& found) {
    // A qualifier matches a source's alias or its table name, ignoring case, and the first
    // matching column wins. A qualified reference whose source lacks the column still counts as
    // found, with an empty ColumnInfo. Unqualified names not found in any source fall back to this
    // scope's select-list outputs.
    for (const Source& src : scope.sources) {
      if (!e.qualifier.isEmpty() && src.alias.compare(e.qualifier, Qt::CaseInsensitive) != 0 &&
          src.table.compare(e.qualifier, Qt::CaseInsensitive) != 0)
        continue;
      for (const ColumnInfo& c : src.columns)
        if (c.name.compare(e.text, Qt::CaseInsensitive) == 0) {
          found = true;
          return c;
        }
      if (!e.qualifier.isEmpty()) {
        found = true;  // the alias exists; SQLite will report the missing column
        return ColumnInfo{};
      }
    }
    if (e.qualifier.isEmpty())
      for (const ColumnInfo& c : scope.outputs)
        if (c.name.compare(e.text, Qt::CaseInsensitive) == 0) {
          found = true;
          return c;
        }
    return std::nullopt;
  }

  // The column a reference names, with its type; an unknown type when none is found.
  ColumnInfo columnOf(const Scope& scope, const Expr& e) {
    // Walks outward through parent scopes, so an inner scope's match shadows an outer one. A found
    // qualifier with no such column stops the walk with an unknown type.
    for (const Scope* s = &scope; s; s = s->parent) {
      bool found = false;
      auto c = lookupIn(*s, e, found);
      if (found && c) return *c;
    }
    return ColumnInfo{};
  }

  QString literalDateTime(const Out& o, const Token& at) {
    // A blank string gives the base datetime. Any other text must parse, or SQL Server's
    // conversion error is thrown; the result is written as a quoted canonical literal.
    QString text = o.expr->text;
    if (text.trimmed().isEmpty()) return SqlQuote(CanonicalDateTime(BaseDateTime()));
    auto parsed = ParseSqlDateTime(text);
    if (!parsed)
      conversionError(at, QStringLiteral("Conversion failed when converting date and/or time "
                                         "from character string '%1'")
                              .arg(text));
    return SqlQuote(CanonicalDateTime(*parsed));
  }

  // Converts an emitted value to a SQL Server type class, as an implicit conversion would.
  QString convert(const Out& o, SqlType target) {
    // Unknown or Null targets, matching types and NULL values pass through unchanged. Examples: a
    // Number to Int becomes CAST(x AS INTEGER); the literal '42' to Int becomes 42; a text column
    // to Int becomes tsql_int(col).
    if (target == SqlType::Unknown || target == SqlType::Null || o.type == target ||
        o.type == SqlType::Null)
      return o.sql;
    const Token at = o.expr ? o.expr->at : Token();
    switch (target) {
      case SqlType::DateTime:
        if (o.isStringLiteral()) return literalDateTime(o, at);
        return QStringLiteral("tsql_datetime(%1)").arg(o.sql);
      case SqlType::Text:
        // Only datetime needs work for a text target: it is formatted with style 0, and other
        // classes are left as they are.
        if (o.type == SqlType::DateTime) return QStringLiteral("tsql_datetext(%1, 0)").arg(o.sql);
        return o.sql;
      case SqlType::Int:
        if (o.type == SqlType::Number) return QStringLiteral("CAST(%1 AS INTEGER)").arg(o.sql);
        if (o.isStringLiteral()) {
          auto v = ParseSqlInt(o.expr->text);
          if (!v)
            conversionError(at, QStringLiteral("Conversion failed when converting the varchar "
                                               "value '%1' to data type int")
                                    .arg(o.expr->text));
          return QString::number(*v);
        }
        if (o.type == SqlType::DateTime) return QStringLiteral("tsql_days(%1)").arg(o.sql);
        return QStringLiteral("tsql_int(%1)").arg(o.sql);
      case SqlType::Number:
        // An int is already a valid decimal operand, so it passes unchanged.
        if (o.type == SqlType::Int) return o.sql;
        if (o.isStringLiteral()) {
          auto v = ParseSqlNumber(o.expr->text);
          if (!v)
            conversionError(at, QStringLiteral("Error converting data type varchar to numeric "
                                               "('%1')")
                                    .arg(o.expr->text));
          // A parsed numeric literal is written with up to 17 significant digits.
          return QString::number(*v, 'g', 17);
        }
        if (o.type == SqlType::DateTime) return QStringLiteral("tsql_days(%1)").arg(o.sql);
        return QStringLiteral("tsql_num(%1)").arg(o.sql);
      default:
        return o.sql;
    }
  }

  Out emitExpr(const Expr& e, const Scope& scope) {
    Out o;
    o.expr = &e;
    switch (e.kind) {
      case Expr::Kind::Number:
        // A literal with a '.', 'e' or 'E' is a Number, any other an Int. An Int is wide when it
        // exceeds int's maximum or does not parse as a 64-bit value: 3000000000 is wide,
        // 2147483647 is not.
        o.sql = e.text;
        o.type = e.text.contains('.') || e.text.contains('e') || e.text.contains('E')
                     ? SqlType::Number
                     : SqlType::Int;
        if (o.type == SqlType::Int) {
          bool ok = false;
          const qlonglong v = e.text.toLongLong(&ok);
          o.wide = !ok || v > std::numeric_limits<qint32>::max();
        }
        o.decimal = DecimalOfLiteral(e.text);
        return o;
      case Expr::Kind::String:
        o.sql = SqlQuote(e.text);
        o.type = SqlType::Text;
        return o;
      case Expr::Kind::Null:
        o.sql = QStringLiteral("NULL");
        o.type = SqlType::Null;
        return o;
      case Expr::Kind::Column: {
        // A column is written as the query spelled it, qualifier included, with its type from
        // lookup; decimals are kept only for numeric classes.
        const ColumnInfo column = columnOf(scope, e);
        o.type = column.type;
        if (o.type == SqlType::Number || o.type == SqlType::Int) o.decimal = column.decimal;
        o.sql = e.qualifier.isEmpty()
                    ? quoteName(e.text)
                    : quoteName(e.qualifier) + QLatin1Char('.') + quoteName(e.text);
        return o;
      }
      case Expr::Kind::Star:
        o.sql = e.qualifier.isEmpty() ? QStringLiteral("*")
                                      : quoteName(e.qualifier) + QStringLiteral(".*");
        return o;
      case Expr::Kind::Unary: {
        Out a = emitExpr(*e.args[0], scope);
        // NOT gives an Int truth value. A unary sign keeps its operand's type, except that text
        // becomes Number, as SQL Server's arithmetic on text does.
        if (e.text == QLatin1String("NOT")) {
          o.sql = QStringLiteral("(NOT %1)").arg(a.sql);
          o.type = SqlType::Int;
        } else {
          o.sql = QStringLiteral("(%1%2)").arg(e.text, a.sql);
          o.type = a.type == SqlType::Text ? SqlType::Number : a.type;
          o.wide = a.wide;
          o.decimal = a.decimal;
        }
        return o;
      }
      case Expr::Kind::Binary:
        return emitBinary(e, scope);
      case Expr::Kind::IsNull: {
        Out a = emitExpr(*e.args[0], scope);
        o.sql = QStringLiteral("(%1 IS %2NULL)")
                    .arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString());
        o.type = SqlType::Int;
        return o;
      }
      case Expr::Kind::Between: {
        Out a = emitExpr(*e.args[0], scope);
        Out lo = emitExpr(*e.args[1], scope);
        Out hi = emitExpr(*e.args[2], scope);
        // The three operands share the highest type. Text gets TSQL only when none of them is a
        // column; a datetime comparison converts all three.
        SqlType t = higher(higher(a.type, lo.type), hi.type);
        QString left = a.sql;
        if (t == SqlType::Text && !a.isColumn() && !lo.isColumn() && !hi.isColumn())
          left += QStringLiteral(" COLLATE TSQL");
        if (t == SqlType::DateTime) {
          left = convert(a, t);
        }
        o.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                    .arg(left, e.negated ? QStringLiteral("NOT ") : QString(),
                         t == SqlType::DateTime ? convert(lo, t) : lo.sql,
                         t == SqlType::DateTime ? convert(hi, t) : hi.sql);
        o.type = SqlType::Int;
        return o;
      }
      case Expr::Kind::InList: {
        Out a = emitExpr(*e.args[0], scope);
        QStringList values;
        // The left side and every value share the highest type among them, so one datetime value
        // converts the others; text gets TSQL unless the left side is a column.
        SqlType t = a.type;
        std::vector<Out> outs;
        for (size_t i = 1; i < e.args.size(); ++i) {
          outs.push_back(emitExpr(*e.args[i], scope));
          t = higher(t, outs.back().type);
        }
        for (const Out& v : outs) values << (t == SqlType::DateTime ? convert(v, t) : v.sql);
        QString left = t == SqlType::DateTime ? convert(a, t) : a.sql;
        if (t == SqlType::Text && !a.isColumn()) left += QStringLiteral(" COLLATE TSQL");
        o.sql = QStringLiteral("(%1 %2IN (%3))")
                    .arg(left, e.negated ? QStringLiteral("NOT ") : QString(),
                         values.join(QLatin1String(", ")));
        o.type = SqlType::Int;
        return o;
      }
      case Expr::Kind::InSelect: {
        Out a = emitExpr(*e.args[0], scope);
        std::vector<ColumnInfo> outs;
        QString sub = emitSelect(*e.select, &scope, &outs, nullptr, false);
        // The subquery must give one column. TSQL is added to a non-column left side when either
        // side is text.
        if (outs.size() != 1)
          throw DbError(
              QStringLiteral("The subquery of IN at %1 must return one column").arg(e.at.where()),
              batch_);
        QString left = a.sql;
        if ((a.type == SqlType::Text || outs[0].type == SqlType::Text) && !a.isColumn())
          left += QStringLiteral(" COLLATE TSQL");
        o.sql = QStringLiteral("(%1 %2IN (%3))")
                    .arg(left, e.negated ? QStringLiteral("NOT ") : QString(), sub);
        o.type = SqlType::Int;
        return o;
      }
      case Expr::Kind::Exists:
        o.sql = QStringLiteral("(EXISTS (%1))")
                    .arg(emitSelect(*e.select, &scope, nullptr, nullptr, false));
        o.type = SqlType::Int;
        return o;
      case Expr::Kind::Subquery: {
        std::vector<ColumnInfo> outs;
        o.sql = QStringLiteral("(%1)").arg(emitSelect(*e.select, &scope, &outs, nullptr, false));
        if (outs.size() != 1)
          throw DbError(
              QStringLiteral("The subquery at %1 must return one column").arg(e.at.where()),
              batch_);
        // A scalar subquery takes the type and decimal of its single output column.
        o.type = outs[0].type;
        o.decimal = outs[0].decimal;
        return o;
      }
      case Expr::Kind::Case:
        return emitCase(e, scope);
      case Expr::Kind::Cast:
        return emitCast(e, scope);
      case Expr::Kind::Function:
        return emitFunction(e, scope);
    }
    // Reached only for a kind the switch does not list; the Out then has an unknown type.
    return o;
  }

  bool isComparison(const QString& op) const {
    return op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
           op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");
  }

  Out emitBinary(const Expr& e, const Scope& scope) {
    Out o;
    o.expr = &e;
    const QString& op = e.text;
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
      // A chain of one operator is written flat, "(a OR b OR c)", in groups of at most 32
      // terms, groups of groups beyond that. SQLite's parser takes each parenthesis a level
      // deeper (it stops at about a hundred) and its expression tree a level deeper with
      // each term of a flat chain (it stops at a thousand); groups keep both small for any
      // length. The chain is walked here without recursion.
      QStringList terms;
      // The right operand is pushed before the left, so the left is popped first and terms keep
      // the query's order. Example: 70 OR terms become groups of 32, 32 and 6, joined as three
      // terms of one parenthesis. A chain over 1024 terms passes through the loop twice.
      std::vector<const Expr*> pending{&e};
      while (!pending.empty()) {
        const Expr* x = pending.back();
        pending.pop_back();
        if (x->kind == Expr::Kind::Binary && x->text == op && x->args.size() == 2) {
          pending.push_back(x->args[1].get());
          pending.push_back(x->args[0].get());
        } else {
          terms << emitExpr(*x, scope).sql;
        }
      }
      const QString glue = QLatin1Char(' ') + op + QLatin1Char(' ');
      constexpr qsizetype kGroup = 32;
      while (terms.size() > kGroup) {
        QStringList groups;
        for (qsizetype i = 0; i < terms.size(); i += kGroup)
          groups << QLatin1Char('(') + terms.mid(i, kGroup).join(glue) + QLatin1Char(')');
        terms = groups;
      }
      o.sql = QLatin1Char('(') + terms.join(glue) + QLatin1Char(')');
      o.type = SqlType::Int;
      return o;
    }
    if (op == QLatin1String("LIKE")) return emitLike(e, scope);
    Out l = emitExpr(*e.args[0], scope);
    Out r = emitExpr(*e.args[1], scope);
    // The cases are tried in order. A datetime side converts the other side, and text with no
    // column on either side gets TSQL on the left. Text against a number converts the text to that
    // numeric type. Text compared with a text column gets no clause, so SQLite applies the
    // column's collation.
    if (isComparison(op)) {
      o.type = SqlType::Int;
      QString ls = l.sql, rs = r.sql;
      if (l.type == SqlType::DateTime && r.type != SqlType::DateTime)
        rs = convert(r, SqlType::DateTime);
      else if (r.type == SqlType::DateTime && l.type != SqlType::DateTime)
        ls = convert(l, SqlType::DateTime);
      else if ((l.type == SqlType::Text || r.type == SqlType::Text) && !l.isColumn() &&
               !r.isColumn())
        ls += QStringLiteral(" COLLATE TSQL");
      else if (l.type == SqlType::Text && (r.type == SqlType::Int || r.type == SqlType::Number))
        ls = convert(l, r.type);
      else if (r.type == SqlType::Text && (l.type == SqlType::Int || l.type == SqlType::Number))
        rs = convert(r, l.type);
      o.sql = QStringLiteral("(%1 %2 %3)").arg(ls, op, rs);
      return o;
    }
    auto numeric = [](SqlType t) { return t == SqlType::Int || t == SqlType::Number; };
    if (op == QLatin1String("+")) {
      // NULL plus anything is NULL, typed by the other operand.
      if (l.type == SqlType::Null || r.type == SqlType::Null) {
        o.sql = QStringLiteral("NULL");
        o.type = l.type == SqlType::Null ? r.type : l.type;
        return o;
      }
      if (l.type == SqlType::Text && r.type == SqlType::Text) {
        o.sql = QStringLiteral("(%1 || %2)").arg(l.sql, r.sql);
        o.type = SqlType::Text;
        return o;
      }
      // Adding a number or text to a datetime adds days: the other operand is converted to Number
      // and passed to tsql_adddays, in either operand order.
      if (l.type == SqlType::DateTime && (numeric(r.type) || r.type == SqlType::Text)) {
        o.sql = QStringLiteral("tsql_adddays(%1, %2)").arg(l.sql, convert(r, SqlType::Number));
        o.type = SqlType::DateTime;
        return o;
      }
      if (r.type == SqlType::DateTime && (numeric(l.type) || l.type == SqlType::Text)) {
        o.sql = QStringLiteral("tsql_adddays(%1, %2)").arg(r.sql, convert(l, SqlType::Number));
        o.type = SqlType::DateTime;
        return o;
      }
      // Two numbers give the higher class. Decimal addition uses tsql_dadd, with its type from
      // AddedType; int addition is overflow-checked unless an operand is wide.
      if (numeric(l.type) && numeric(r.type)) {
        o.type = higher(l.type, r.type);
        o.wide = l.wide || r.wide;
        if (o.type == SqlType::Number) o.decimal = AddedType(l.asDecimal(), r.asDecimal());
        o.sql = o.type == SqlType::Number ? QStringLiteral("tsql_dadd(%1, %2)").arg(l.sql, r.sql)
                                          : intArithmetic("+", l.sql, r.sql, o.wide);
        return o;
      }
      // The text side is converted to the numeric side's class. Example: 1 + '2' becomes
      // tsql_iadd(1, 2), since the literal '2' is parsed while translating.
      if ((numeric(l.type) && r.type == SqlType::Text) ||
          (numeric(r.type) && l.type == SqlType::Text)) {
        o.type = numeric(l.type) ? l.type : r.type;
        o.wide = l.wide || r.wide;
        o.sql = o.type == SqlType::Int
                    ? intArithmetic("+", convert(l, o.type), convert(r, o.type), o.wide)
                    : QStringLiteral("(%1 + %2)").arg(convert(l, o.type), convert(r, o.type));
        return o;
      }
      // A type the translator cannot see (an unknown column): decided per value.
      o.sql = QStringLiteral("tsql_add(%1, %2)").arg(l.sql, r.sql);
      // The result is Text when either side is text and the other is unknown, and Unknown
      // otherwise.
      o.type =
          l.type == SqlType::Text || r.type == SqlType::Text ? SqlType::Text : SqlType::Unknown;
      return o;
    }
    // datetime minus a non-datetime subtracts days by negating the converted operand; any other
    // operator involving a datetime is rejected below.
    if (op == QLatin1String("-") && l.type == SqlType::DateTime && r.type != SqlType::DateTime) {
      o.sql = QStringLiteral("tsql_adddays(%1, -(%2))").arg(l.sql, convert(r, SqlType::Number));
      o.type = SqlType::DateTime;
      return o;
    }
    if (l.type == SqlType::DateTime || r.type == SqlType::DateTime)
      unsupported(e.at, QStringLiteral("operator '%1' on datetime values").arg(op));
    // Text operands of the remaining operators count as Number, so '5' * 2 multiplies as a
    // decimal.
    SqlType lt = l.type == SqlType::Text ? SqlType::Number : l.type;
    SqlType rt = r.type == SqlType::Text ? SqlType::Number : r.type;
    QString ls = convert(l, lt), rs = convert(r, rt);
    o.type = higher(lt, rt);
    if (o.type == SqlType::Unknown || o.type == SqlType::Null) o.type = higher(lt, rt);
    // Decimal subtraction goes through tsql_dsub and takes the same result type rule as addition.
    if (op == QLatin1String("-") && o.type == SqlType::Number) {
      o.sql = QStringLiteral("tsql_dsub(%1, %2)").arg(ls, rs);
      o.decimal = AddedType(l.asDecimal(), r.asDecimal());
    } else if (op == QLatin1String("/")) {
      // SQL Server raises an error on division by zero; SQLite would answer NULL.
      // Decimal columns hold integral values as SQLite integers; only int / int truncates.
      // Two decimals of known types divide exactly, to the scale of the result's type.
      if (o.type == SqlType::Number)
        o.decimal = DividedType(l.type == SqlType::Text ? DecimalType{} : l.asDecimal(),
                                r.type == SqlType::Text ? DecimalType{} : r.asDecimal());
      // Int division calls tsql_div with two arguments. Decimal division passes 1 as well and,
      // when the result type is known, its scale and integer digits: a decimal(p,s) result passes
      // s and p-s.
      if (o.type == SqlType::Int)
        o.sql = QStringLiteral("tsql_div(%1, %2)").arg(ls, rs);
      else if (o.decimal.known())
        o.sql = QStringLiteral("tsql_div(%1, %2, 1, %3, %4)")
                    .arg(ls, rs)
                    .arg(o.decimal.scale)
                    .arg(o.decimal.precision - o.decimal.scale);
      else
        o.sql = QStringLiteral("tsql_div(%1, %2, 1)").arg(ls, rs);
    } else if (o.type == SqlType::Int && (op == QLatin1String("-") || op == QLatin1String("*"))) {
      // Int subtraction and multiplication are overflow-checked like addition, unless an operand
      // is wide.
      o.wide = l.wide || r.wide;
      o.sql = intArithmetic(op, ls, rs, o.wide);
    } else {
      // Everything else keeps SQLite's own operator, as with modulo or a Number product; a Number
      // product takes its decimal from MultipliedType.
      o.sql = QStringLiteral("(%1 %2 %3)").arg(ls, op, rs);
      if (o.type == SqlType::Number && op == QLatin1String("*"))
        o.decimal = MultipliedType(l.asDecimal(), r.asDecimal());
    }
    return o;
  }

  // int arithmetic: SQLite computes in 64 bits, where SQL Server raises an overflow for an
  // int result beyond 32 bits. A bigint operand keeps the plain 64-bit operator.
  static QString intArithmetic(const QString& op, const QString& l, const QString& r, bool wide) {
    // Example: non-wide a + b becomes tsql_iadd(a, b), while a wide operand gives (a + b).
    if (wide) return QStringLiteral("(%1 %2 %3)").arg(l, op, r);
    const char* fn = op == QLatin1String("+")   ? "tsql_iadd"
                     : op == QLatin1String("-") ? "tsql_isub"
                                                : "tsql_imul";
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(fn), l, r);
  }

  Out emitLike(const Expr& e, const Scope& scope) {
    Out o;
    o.expr = &e;
    o.type = SqlType::Int;
    Out value = emitExpr(*e.args[0], scope);
    Out pattern = emitExpr(*e.args[1], scope);
    // tsql_like takes the pattern first and the value second; a datetime value is matched as its
    // style-0 text.
    QString valueSql = value.type == SqlType::DateTime ? convert(value, SqlType::Text) : value.sql;
    QString call;
    if (e.args.size() > 2)
      call = QStringLiteral("tsql_like(%1, %2, %3)")
                 .arg(pattern.sql, valueSql, emitExpr(*e.args[2], scope).sql);
    else
      call = QStringLiteral("tsql_like(%1, %2)").arg(pattern.sql, valueSql);
    // A literal prefix lets an index on the column narrow the rows before the matcher runs.
    QString range;
    // The prefilter applies only to a non-negated LIKE with two arguments, a literal pattern and a
    // text column. The prefix runs up to the first '%', '_' or '['. Trailing blanks are dropped,
    // as comparisons under TSQL ignore them.
    if (!e.negated && e.args.size() == 2 && pattern.isStringLiteral() && value.isColumn() &&
        value.type == SqlType::Text) {
      QString prefix;
      for (QChar c : pattern.expr->text) {
        if (c == '%' || c == '_' || c == '[') break;
        prefix += c;
      }
      while (prefix.endsWith(' ')) prefix.chop(1);
      if (!prefix.isEmpty() && prefix.back().unicode() < 0xD800) {
        // The upper bound is the case-folded prefix with its last character raised by one: 'Abc%'
        // gives col COLLATE TSQL >= 'Abc' AND col COLLATE TSQL < 'abd'. It applies only when the
        // prefix's last character code is below 0xD800.
        QString upper = prefix.toCaseFolded();
        upper.back() = QChar(upper.back().unicode() + 1);
        range = QStringLiteral("%1 COLLATE TSQL >= %2 AND %1 COLLATE TSQL < %3 AND ")
                    .arg(value.sql, SqlQuote(prefix), SqlQuote(upper));
      }
    }
    // A negated LIKE is the negated call alone, with no range added.
    o.sql = e.negated ? QStringLiteral("(NOT %1)").arg(call)
                      : QStringLiteral("(%1%2)").arg(range, call);
    return o;
  }

  Out emitCase(const Expr& e, const Scope& scope) {
    Out o;
    o.expr = &e;
    size_t i = 0;
    Out base;
    // The arguments are laid out as an optional base, then WHEN/THEN pairs, then an optional ELSE
    // as the last argument.
    if (e.hasBase) base = emitExpr(*e.args[i++], scope);
    std::vector<Out> whens, results;
    size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    for (; i + 1 < end + 1 && i < end; i += 2) {
      whens.push_back(emitExpr(*e.args[i], scope));
      results.push_back(emitExpr(*e.args[i + 1], scope));
    }
    if (e.hasElse) results.push_back(emitExpr(*e.args.back(), scope));
    // SQL Server types a CASE by the highest-precedence branch and converts the others to
    // it: next to a datetime branch ' ' becomes 1900-01-01, next to an int branch 0.
    SqlType t = SqlType::Unknown;
    bool allNull = true;
    for (const Out& r : results) {
      t = higher(t, r.type);
      if (r.type != SqlType::Null) allNull = false;
    }
    // When every branch is NULL, the CASE is Null-typed rather than Unknown.
    if (allNull) t = SqlType::Null;
    o.type = t;
    QString sql = QStringLiteral("CASE");
    if (e.hasBase) {
      // A simple CASE compares the base with each WHEN under their highest type: datetime converts
      // both sides, and a non-column text base gets TSQL. Every result, ELSE included, is
      // converted to the CASE's type.
      SqlType bt = base.type;
      for (const Out& w : whens) bt = higher(bt, w.type);
      QString b = bt == SqlType::DateTime ? convert(base, bt) : base.sql;
      if (bt == SqlType::Text && !base.isColumn()) b += QStringLiteral(" COLLATE TSQL");
      sql += QLatin1Char(' ') + b;
      for (size_t k = 0; k < whens.size(); ++k)
        sql += QStringLiteral(" WHEN %1 THEN %2")
                   .arg(bt == SqlType::DateTime ? convert(whens[k], bt) : whens[k].sql,
                        convert(results[k], t));
    } else {
      for (size_t k = 0; k < whens.size(); ++k)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(whens[k].sql, convert(results[k], t));
    }
    if (e.hasElse) sql += QStringLiteral(" ELSE ") + convert(results.back(), t);
    sql += QStringLiteral(" END");
    o.sql = sql;
    return o;
  }

  Out emitCast(const Expr& e, const Scope& scope) {
    Out o;
    o.expr = &e;
    Out a = emitExpr(*e.args[0], scope);
    const TypeName& target = e.castType;
    o.type = target.type;
    // Only the type name "bigint" marks the result wide, so its arithmetic skips the int overflow
    // checks.
    o.wide = target.name == QLatin1String("bigint");
    if (o.type == SqlType::Number) o.decimal = target.decimal();
    int style = 0;
    // A CONVERT style must be a numeric literal; without one, the style is 0.
    if (e.args.size() > 1) {
      if (e.args[1]->kind != Expr::Kind::Number)
        unsupported(e.args[1]->at, QStringLiteral("CONVERT style that is not a number"));
      style = e.args[1]->text.toInt();
    }
    switch (target.type) {
      case SqlType::DateTime:
        // A datetime or NULL passes through. A string literal is parsed now, and anything else is
        // converted by tsql_datetime while the query runs.
        if (a.type == SqlType::DateTime || a.type == SqlType::Null)
          o.sql = a.sql;
        else if (a.isStringLiteral())
          o.sql = literalDateTime(a, a.expr->at);
        else
          o.sql = QStringLiteral("tsql_datetime(%1)").arg(a.sql);
        return o;
      case SqlType::Text: {
        QString text;
        if (a.type == SqlType::DateTime) {
          // The style is checked by formatting the base datetime with it; a style that fails is
          // rejected.
          if (!DateTimeWithStyle(BaseDateTime(), style))
            unsupported(e.args[1]->at, QStringLiteral("CONVERT style %1").arg(style));
          // The first ten characters of the ISO forms are the day alone, style 23: written
          // so directly, without formatting the time and cutting it off again.
          const bool day = (style == 120 || style == 121) && target.length == 10;
          // Example: CONVERT(varchar(10), d, 120) gives tsql_datetext(d, 23) with no substr, while
          // CONVERT(varchar(7), d, 120) gives substr(tsql_datetext(d, 120), 1, 7).
          text = QStringLiteral("tsql_datetext(%1, %2)").arg(a.sql).arg(day ? 23 : style);
          if (day) {
            o.sql = text;
            return o;
          }
        } else if (a.type == SqlType::Text || a.type == SqlType::Null) {
          text = a.sql;
        } else {
          text = QStringLiteral("CAST(%1 AS TEXT)").arg(a.sql);
        }
        // A declared length cuts the text with substr, as conversion to a shorter varchar does.
        if (target.length > 0)
          text = QStringLiteral("substr(%1, 1, %2)").arg(text).arg(target.length);
        o.sql = text;
        return o;
      }
      case SqlType::Int:
      case SqlType::Number:
        // A decimal converted to a decimal with a known scale is rounded: CAST(x AS decimal(10,2))
        // becomes round(x, 2). Targets named float or real take the plain path.
        if (a.type == SqlType::Number && target.type == SqlType::Number && target.scale >= 0 &&
            target.name != QLatin1String("float") && target.name != QLatin1String("real")) {
          o.sql = QStringLiteral("round(%1, %2)").arg(a.sql).arg(target.scale);
          return o;
        }
        // An int converted to int, or a NULL, keeps its text unchanged; other sources go through
        // convert.
        o.sql = convert(a, target.type);
        if (target.type == SqlType::Int && (a.type == SqlType::Int || a.type == SqlType::Null))
          o.sql = a.sql;
        return o;
      default:
        unsupported(e.at, QStringLiteral("conversion to '%1'").arg(target.name));
    }
  }

  void arity(const Expr& e, size_t low, size_t high) {
    // Example message: "The function 'charindex' at ... takes 2 to 3 argument(s), not 4".
    if (e.args.size() < low || e.args.size() > high)
      throw DbError(QStringLiteral("The function '%1' at %2 takes %3 argument(s), not %4")
                        .arg(e.text, e.at.where(),
                             low == high ? QString::number(low)
                                         : QStringLiteral("%1 to %2").arg(low).arg(high))
                        .arg(e.args.size()),
                    batch_);
  }

  QString datePart(const Expr& e, const Expr& part) {
    static const QHash<QString, QString> parts = {
        {"yy", "yy"},    {"yyyy", "yy"},    {"year", "yy"},      {"qq", "qq"},
        {"q", "qq"},     {"quarter", "qq"}, {"mm", "mm"},        {"m", "mm"},
        {"month", "mm"}, {"dd", "dd"},      {"d", "dd"},         {"day", "dd"},
        {"dy", "dd"},    {"y", "dd"},       {"dayofyear", "dy"}, {"wk", "wk"},
        {"ww", "wk"},    {"week", "wk"},    {"hh", "hh"},        {"hour", "hh"},
        {"mi", "mi"},    {"n", "mi"},       {"minute", "mi"},    {"ss", "ss"},
        {"s", "ss"},     {"second", "ss"},  {"ms", "ms"},        {"millisecond", "ms"},
        {"dw", "dw"},    {"weekday", "dw"}};
    // The part's text is looked up as written, with no case folding. Each accepted spelling maps
    // to the abbreviation passed, quoted, as the first argument of the tsql_ date functions.
    auto it = parts.find(part.text);
    if (it == parts.end())
      unsupported(part.at, QStringLiteral("date part '%1' of %2").arg(part.text, e.text));
    return SqlQuote(it.value());
  }

  QString dateArg(const Out& a) {
    // A string literal becomes a canonical datetime literal now, so a bad date fails at
    // translation; other values pass unconverted.
    if (a.isStringLiteral()) return literalDateTime(a, a.expr->at);
    return a.sql;
  }

  // A function call being translated: its expression, scope and translated arguments.
  struct Call {
    // The handlers reach the translator's emit and convert methods through t; e, scope and f live
    // on emitFunction's stack for the call.
    Translator& t;
    const Expr& e;
    const Scope& scope;
    const QString& f;
    // The arguments from position `from` on, translated; '*' is count's alone.
    std::vector<Out> args(size_t from = 0) const {
      std::vector<Out> outs;
      for (size_t i = from; i < e.args.size(); ++i) {
        if (e.args[i]->kind == Expr::Kind::Star && f != QLatin1String("count"))
          t.unsupported(e.args[i]->at, QStringLiteral("'*' as an argument of %1").arg(f));
        outs.push_back(t.emitExpr(*e.args[i], scope));
      }
      return outs;
    }
    static QString join(const std::vector<Out>& outs) {
      QStringList parts;
      for (const Out& o : outs) parts << o.sql;
      return parts.join(QLatin1String(", "));
    }
    QString distinct() const { return e.distinct ? QStringLiteral("DISTINCT ") : QString(); }
    Out typed(SqlType type, const QString& sql, DecimalType decimal = {}) const {
      Out o;
      o.expr = &e;
      o.type = type;
      o.sql = sql;
      o.decimal = decimal;
      return o;
    }
  };
  using FunctionHandler = Out (Translator::*)(const Call&);

  // The T-SQL functions the dialect translates, by lower-case name.
  static const QHash<QString, FunctionHandler>& functionTable() {
    // Built once on first use. A name missing from the table gives a null handler, which
    // emitFunction rejects.
    static const QHash<QString, FunctionHandler> table = {
        {"isnull", &Translator::fnIsNull},
        {"coalesce", &Translator::fnCoalesce},
        {"nullif", &Translator::fnNullIf},
        {"charindex", &Translator::fnCharIndex},
        {"isdate", &Translator::fnIsDate},
        {"len", &Translator::fnLen},
        {"datalength", &Translator::fnDataLength},
        {"left", &Translator::fnLeftRight},
        {"right", &Translator::fnLeftRight},
        {"substring", &Translator::fnSubstring},
        {"ltrim", &Translator::fnTrim},
        {"rtrim", &Translator::fnTrim},
        {"upper", &Translator::fnCase},
        {"lower", &Translator::fnCase},
        {"replace", &Translator::fnReplace},
        {"abs", &Translator::fnAbs},
        {"round", &Translator::fnRound},
        {"getdate", &Translator::fnGetDate},
        {"dateadd", &Translator::fnDateAdd},
        {"datediff", &Translator::fnDateDiff},
        {"datepart", &Translator::fnDatePart},
        {"year", &Translator::fnDatePartOf},
        {"month", &Translator::fnDatePartOf},
        {"day", &Translator::fnDatePartOf},
        {"count", &Translator::fnCount},
        {"sum", &Translator::fnSumAvg},
        {"avg", &Translator::fnSumAvg},
        {"min", &Translator::fnMinMax},
        {"max", &Translator::fnMinMax},
    };
    return table;
  }
  static bool isAggregate(const QString& f) {
    // Only these functions accept DISTINCT; any other function with DISTINCT is rejected before
    // dispatch.
    return f == QLatin1String("count") || f == QLatin1String("sum") || f == QLatin1String("min") ||
           f == QLatin1String("max") || f == QLatin1String("avg");
  }

  Out emitFunction(const Expr& e, const Scope& scope) {
    const QString& f = e.text;
    if (e.distinct && !isAggregate(f)) unsupported(e.at, QStringLiteral("DISTINCT in %1").arg(f));
    auto handler = functionTable().value(f);
    if (!handler) unsupported(e.at, QStringLiteral("function '%1'").arg(f));
    // The handler runs as a member call on this translator, with a fresh Call describing the
    // expression.
    return (this->*handler)(Call{*this, e, scope, f});
  }

  Out fnIsNull(const Call& c) {
    arity(c.e, 2, 2);
    auto a = c.args();
    // The first argument's type wins unless it is Null or Unknown. The second is converted to it,
    // and the decimal comes from whichever argument gave the type: isnull(intcol, '0') gives
    // ifnull("intcol", 0).
    SqlType type =
        a[0].type == SqlType::Null || a[0].type == SqlType::Unknown ? a[1].type : a[0].type;
    return c.typed(type, QStringLiteral("ifnull(%1, %2)").arg(a[0].sql, convert(a[1], type)),
                   type == a[0].type ? a[0].decimal : a[1].decimal);
  }
  Out fnCoalesce(const Call& c) {
    // The arity check runs only below two arguments, so any longer list is accepted. Every
    // argument is converted to the highest type among them.
    if (c.e.args.size() < 2) arity(c.e, 2, 99);
    auto a = c.args();
    SqlType t = SqlType::Unknown;
    for (const Out& x : a) t = higher(t, x.type);
    QStringList parts;
    for (const Out& x : a) parts << convert(x, t);
    return c.typed(t, QStringLiteral("coalesce(%1)").arg(parts.join(QLatin1String(", "))));
  }
  Out fnNullIf(const Call& c) {
    arity(c.e, 2, 2);
    auto a = c.args();
    // The result has the first argument's type; a non-column text first argument gets TSQL so the
    // equality test ignores case.
    QString left = a[0].sql;
    if (a[0].type == SqlType::Text && !a[0].isColumn()) left += QStringLiteral(" COLLATE TSQL");
    return c.typed(a[0].type, QStringLiteral("nullif(%1, %2)").arg(left, a[1].sql));
  }
  Out fnCharIndex(const Call& c) {
    arity(c.e, 2, 3);
    // A sought text without cased letters is found at the same place with or without
    // case folding, so SQLite's own search does (no folding of every searched text).
    if (c.e.args.size() == 2 && c.e.args[0]->kind == Expr::Kind::String &&
        SearchableWithoutFolding(c.e.args[0]->text)) {
      auto a = c.args();
      // instr takes the searched text first, so the two arguments swap places: charindex('-', s)
      // becomes instr(s, '-').
      return c.typed(SqlType::Int, QStringLiteral("instr(%1, %2)").arg(a[1].sql, a[0].sql));
    }
    return c.typed(SqlType::Int, QStringLiteral("tsql_charindex(%1)").arg(Call::join(c.args())));
  }
  Out fnIsDate(const Call& c) {
    arity(c.e, 1, 1);
    auto a = c.args();
    // A value already typed datetime is a valid date exactly when it is not NULL.
    return c.typed(SqlType::Int, a[0].type == SqlType::DateTime
                                     ? QStringLiteral("(%1 IS NOT NULL)").arg(a[0].sql)
                                     : QStringLiteral("tsql_isdate(%1)").arg(a[0].sql));
  }
  Out fnLen(const Call& c) {
    arity(c.e, 1, 1);
    // Trailing blanks are not counted: len('ab  ') gives 2.
    return c.typed(SqlType::Int, QStringLiteral("length(rtrim(%1, ' '))").arg(c.args()[0].sql));
  }
  Out fnDataLength(const Call& c) {
    arity(c.e, 1, 1);
    // Counts the bytes of the value cast to BLOB.
    return c.typed(SqlType::Int, QStringLiteral("length(CAST(%1 AS BLOB))").arg(c.args()[0].sql));
  }
  Out fnLeftRight(const Call& c) {
    arity(c.e, 2, 2);
    auto a = c.args();
    // The lower-case name picks tsql_left or tsql_right.
    return c.typed(SqlType::Text, QStringLiteral("tsql_%1(%2, %3)").arg(c.f, a[0].sql, a[1].sql));
  }
  Out fnSubstring(const Call& c) {
    arity(c.e, 3, 3);
    return c.typed(SqlType::Text, QStringLiteral("tsql_substring(%1)").arg(Call::join(c.args())));
  }
  Out fnTrim(const Call& c) {
    arity(c.e, 1, 1);
    // Trims spaces only, through SQLite's ltrim or rtrim with ' ' as the character set.
    return c.typed(SqlType::Text, QStringLiteral("%1(%2, ' ')").arg(c.f, c.args()[0].sql));
  }
  Out fnCase(const Call& c) {
    arity(c.e, 1, 1);
    // The name picks tsql_upper or tsql_lower.
    return c.typed(SqlType::Text, QStringLiteral("tsql_%1(%2)").arg(c.f, c.args()[0].sql));
  }
  Out fnReplace(const Call& c) {
    arity(c.e, 3, 3);
    return c.typed(SqlType::Text, QStringLiteral("tsql_replace(%1)").arg(Call::join(c.args())));
  }
  Out fnAbs(const Call& c) {
    arity(c.e, 1, 1);
    auto a = c.args();
    // Keeps the argument's type and decimal, since abs does not change either.
    return c.typed(a[0].type, QStringLiteral("abs(%1)").arg(a[0].sql), a[0].decimal);
  }
  Out fnRound(const Call& c) {
    arity(c.e, 2, 2);
    auto a = c.args();
    // Takes exactly two arguments and keeps the first argument's type and decimal.
    return c.typed(a[0].type, QStringLiteral("tsql_round(%1, %2)").arg(a[0].sql, a[1].sql),
                   a[0].decimal);
  }
  Out fnGetDate(const Call& c) {
    arity(c.e, 0, 0);
    return c.typed(SqlType::DateTime, QStringLiteral("tsql_getdate()"));
  }
  Out fnDateAdd(const Call& c) {
    arity(c.e, 3, 3);
    // The date part is read from the first argument's text and is never emitted as an expression.
    QString part = datePart(c.e, *c.e.args[0]);
    // The count is emitted as it stands, while the datetime argument goes through dateArg.
    auto a = c.args(1);
    return c.typed(SqlType::DateTime,
                   QStringLiteral("tsql_dateadd(%1, %2, %3)").arg(part, a[0].sql, dateArg(a[1])));
  }
  Out fnDateDiff(const Call& c) {
    arity(c.e, 3, 3);
    // Both datetime arguments go through dateArg, so two string literals are each parsed while
    // translating.
    QString part = datePart(c.e, *c.e.args[0]);
    auto a = c.args(1);
    return c.typed(
        SqlType::Int,
        QStringLiteral("tsql_datediff(%1, %2, %3)").arg(part, dateArg(a[0]), dateArg(a[1])));
  }
  Out fnDatePart(const Call& c) {
    arity(c.e, 2, 2);
    QString part = datePart(c.e, *c.e.args[0]);
    auto a = c.args(1);
    return c.typed(SqlType::Int, QStringLiteral("tsql_datepart(%1, %2)").arg(part, dateArg(a[0])));
  }
  // year(x), month(x) and day(x) are datepart with a fixed part.
  Out fnDatePartOf(const Call& c) {
    arity(c.e, 1, 1);
    auto a = c.args();
    // Each fixed part uses the same quoted abbreviation that datePart gives for it.
    QString part = c.f == QLatin1String("year")    ? "'yy'"
                   : c.f == QLatin1String("month") ? "'mm'"
                                                   : "'dd'";
    return c.typed(SqlType::Int, QStringLiteral("tsql_datepart(%1, %2)").arg(part, dateArg(a[0])));
  }
  Out fnCount(const Call& c) {
    arity(c.e, 1, 1);
    // count(*) stays as it is. Any other argument is collated, so count(DISTINCT expr) over text
    // ignores case and trailing blanks.
    return c.typed(SqlType::Int,
                   c.e.args[0]->kind == Expr::Kind::Star
                       ? QStringLiteral("count(*)")
                       : QStringLiteral("count(%1%2)").arg(c.distinct(), collated(c.args()[0])));
  }
  Out fnSumAvg(const Call& c) {
    arity(c.e, 1, 1);
    auto a = c.args();
    // Text and datetime are rejected. An Int argument sums to Int, and anything else, Unknown
    // included, to Number.
    if (a[0].type == SqlType::Text || a[0].type == SqlType::DateTime)
      unsupported(c.e.at, QStringLiteral("%1 of a %2 value")
                              .arg(c.f, a[0].type == SqlType::Text ? "text" : "datetime"));
    SqlType type = a[0].type == SqlType::Int ? SqlType::Int : SqlType::Number;
    bool sum = c.f == QLatin1String("sum");
    const DecimalType summed =
        sum && type == SqlType::Number ? SummedType(a[0].decimal) : DecimalType{};
    // sum is the connection's exact decimal sum (see the dialect registration).
    if (sum && c.e.sumStage == Expr::SumStage::Partial)
      return c.typed(type, QStringLiteral("tsql_sum_partial(%1)").arg(a[0].sql), summed);
    if (sum && c.e.sumStage == Expr::SumStage::Merge)
      return c.typed(type, QStringLiteral("tsql_sum_merge(%1)").arg(a[0].sql), summed);
    if (sum) return c.typed(type, QStringLiteral("sum(%1%2)").arg(c.distinct(), a[0].sql), summed);
    // An Int average is cast back to an integer: avg of 1 and 2 gives 1.
    if (type == SqlType::Int)
      return c.typed(type,
                     QStringLiteral("CAST(avg(%1%2) AS INTEGER)").arg(c.distinct(), a[0].sql));
    return c.typed(type, QStringLiteral("avg(%1%2)").arg(c.distinct(), a[0].sql));
  }
  Out fnMinMax(const Call& c) {
    arity(c.e, 1, 1);
    auto a = c.args();
    // Collated like ORDER BY, so min and max of a text expression ignore case and trailing blanks;
    // the result keeps the argument's type and decimal.
    return c.typed(a[0].type, QStringLiteral("%1(%2%3)").arg(c.f, c.distinct(), collated(a[0])),
                   a[0].decimal);
  }
};

}  // namespace

std::vector<SqliteStep> TranslateBatch(const QString& batch, SchemaSource& schema) {
  // Each call makes a new translator, so created_ starts empty and knows only this batch's tables.
  Translator translator(batch, schema);
  return translator.run();
}

}  // namespace tsq::tsql
