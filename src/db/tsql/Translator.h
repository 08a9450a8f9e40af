#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/tsql/Ast.h"
#include "db/tsql/DecimalType.h"

namespace tsq::tsql {

struct ColumnInfo {
  QString name;
  SqlType type = SqlType::Unknown;
  // The column alone identifies a row of its table (a one-column primary key, or a NOT NULL
  // column with a one-column unique index): grouping by it makes the table's other columns
  // constant within each group.
  bool key = false;
  // Declared NOT NULL.
  bool notNull = false;
  // One of the columns of the table's declared primary key (of one or more columns).
  bool inPrimaryKey = false;
  // Precision and scale of a decimal (or integer) column; unknown for other types.
  DecimalType decimal = {};
};

// Where the translator learns the declared columns of a table that the batch itself did
// not create (the database's tables and temporary tables of earlier batches).
class SchemaSource {
 public:
  virtual ~SchemaSource() = default;
  virtual std::optional<std::vector<ColumnInfo>> TableColumns(const QString& name) = 0;
};

// The SQLite type class of a declared column type ("DECIMAL(28,10)", "VARCHAR(80) ...").
SqlType TypeOfDeclaration(const QString& declared);

// One T-SQL statement as SQLite runs it.
struct SqliteStep {
  enum class Kind { NoOp, Sql, CheckInventory };
  Kind kind = Kind::NoOp;
  QStringList sql;           // SQLite statements, run in order
  bool returnsRows = false;  // a SELECT whose rows are the batch's record set
  // Types of the result columns where the translator knows them (Unknown elsewhere; empty
  // when the select list has a star).
  std::vector<SqlType> columnTypes;
  QString source;  // the T-SQL text of the statement
};

// Translates a whole batch before any of it runs, so a syntax error or an unsupported
// construct anywhere stops the batch before its first statement. Tables that the batch
// creates (Create Table, Select ... Into) are tracked through the batch, so that later
// statements see their columns and types. Throws DbError.
std::vector<SqliteStep> TranslateBatch(const QString& batch, SchemaSource& schema);

// SQLite's name for a table of the batch: #temp tables live in the connection's TEMP schema.
QString SqliteTableName(const QString& name);

}  // namespace tsq::tsql
