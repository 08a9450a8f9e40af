#include "db/sqlite/SqliteBackend.h"

#include <sqlite3.h>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include "base/FileTarget.h"
#include "base/Variant.h"
#include "db/BatchWatch.h"
#include "db/DbError.h"
#include "db/InventoryRebuild.h"
#include "db/sqlite/SqliteDialect.h"
#include "db/tsql/SqlValues.h"
#include "db/tsql/Translator.h"

namespace tsq {

namespace {

// SQLite's message, and for a failed read or write of a file (the database or one of the
// temporary files a large sort or grouping spills to) the system's reason, which SQLite's
// "disk I/O error" leaves out: a file-size limit, a full disk, a vanished file.
QString lastError(sqlite3* db) {
  QString message = QString::fromUtf8(sqlite3_errmsg(db));
  const int systemError = sqlite3_system_errno(db);
  if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_IOERR && systemError != 0)
    message += QStringLiteral(": ") + WriteErrorReason(systemError);
  return message;
}

// How long a statement waits for another program's lock on the file before it gives up.
constexpr int kBusyWaitSeconds = 5;

// A path as messages quote it: a runaway argument is cut to its start and its length.
QString quotedPath(const QString& path) {
  return path.size() <= 200
             ? path
             : path.left(200) + QStringLiteral("... (%1 characters)").arg(path.size());
}

bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString busyMessage(const QString& path) {
  return QStringLiteral(
             "The database file '%1' is in use by another program, which kept it locked for "
             "the %2 seconds this command waited; try again when that program has finished")
      .arg(quotedPath(path))
      .arg(kBusyWaitSeconds);
}

// SQLite writes a journal beside the database; in a folder it may not write to, a change
// fails with "unable to open database file", which does not say which file or why.
QString writeFailureMessage(sqlite3* db, int rc, const QString& path) {
  const int primary = rc & 0xff;
  if (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY && primary != SQLITE_PERM)
    return lastError(db);
  const QFileInfo file(path);
  const QFileInfo folder(file.absolutePath());
  if (!folder.isWritable())
    return QStringLiteral(
               "The folder '%1' of the database is not writable, so the database "
               "cannot be changed (%2)")
        .arg(quotedPath(folder.absoluteFilePath()), lastError(db));
  if (!file.isWritable())
    return QStringLiteral("The database file '%1' is read-only, so it cannot be changed (%2)")
        .arg(quotedPath(path), lastError(db));
  return lastError(db);
}

// Declared columns, read from the connection. Tables of the database are remembered until
// the schema changes; temporary tables are always read afresh.
class ConnectionSchema : public tsql::SchemaSource {
 public:
  explicit ConnectionSchema(sqlite3* db) : db_(db) {}

  void refresh() {
    int version = pragmaInt("PRAGMA schema_version");
    if (version != version_) {
      cache_.clear();
      version_ = version;
    }
  }

  std::optional<std::vector<tsql::ColumnInfo>> TableColumns(const QString& name) override {
    QString key = name.toLower();
    bool temp = name.startsWith('#');
    if (!temp) {
      auto it = cache_.find(key);
      if (it != cache_.end()) return it.value();
    }
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?1)";
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    std::vector<tsql::ColumnInfo> columns;
    int pkColumns = 0, pkIndex = -1;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      tsql::ColumnInfo c;
      c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      const QString declared =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
      c.type = tsql::TypeOfDeclaration(declared);
      c.decimal = tsql::DecimalOfDeclaration(declared);
      if (sqlite3_column_int(stmt, 2) > 0) {
        c.inPrimaryKey = true;
        ++pkColumns;
        pkIndex = static_cast<int>(columns.size());
      }
      c.notNull = sqlite3_column_int(stmt, 3) != 0;
      columns.push_back(c);
    }
    sqlite3_finalize(stmt);
    if (columns.empty()) return std::nullopt;
    if (pkColumns == 1) columns[pkIndex].key = true;
    // One-column unique indexes on NOT NULL columns identify rows as well.
    const char* unique =
        "SELECT min(ii.name), count(*) FROM pragma_index_list(?1) il, pragma_index_info(il.name) "
        "ii "
        "WHERE il.\"unique\" = 1 AND il.partial = 0 GROUP BY il.name";
    if (sqlite3_prepare_v2(db_, unique, -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (sqlite3_column_int(stmt, 1) != 1) continue;
        QString column =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        for (size_t i = 0; i < columns.size(); ++i)
          if (columns[i].notNull && columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            columns[i].key = true;
      }
    }
    sqlite3_finalize(stmt);
    if (!temp) cache_.insert(key, columns);
    return columns;
  }

 private:
  int pragmaInt(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
  }

  sqlite3* db_;
  int version_ = -2;
  QHash<QString, std::vector<tsql::ColumnInfo>> cache_;
};

FieldType fieldTypeOf(tsql::SqlType t) {
  switch (t) {
    case tsql::SqlType::Int:
      return FieldType::Integer;
    case tsql::SqlType::Number:
      return FieldType::Number;
    case tsql::SqlType::DateTime:
      return FieldType::Date;
    default:
      return FieldType::Text;
  }
}

}  // namespace

// Reads the rows of a statement into record sets: the field types come from what the
// translator knows of the select list, then from the declared column types, then from the
// first row's values; they are fixed once, so that every block of one statement has the same
// fields.
class StatementReader {
 public:
  StatementReader(sqlite3* db, sqlite3_stmt* stmt, int firstStep, const tsql::SqliteStep& step)
      : db_(db), stmt_(stmt), rc_(firstStep), step_(step) {
    const int columns = sqlite3_column_count(stmt);
    fields_.resize(columns);
    for (int i = 0; i < columns; ++i) {
      fields_[i].name = QString::fromUtf8(sqlite3_column_name(stmt, i));
      tsql::SqlType t = tsql::SqlType::Unknown;
      if (static_cast<size_t>(columns) == step.columnTypes.size()) t = step.columnTypes[i];
      if (t == tsql::SqlType::Unknown || t == tsql::SqlType::Null) {
        const char* decl = sqlite3_column_decltype(stmt, i);
        if (decl) t = tsql::TypeOfDeclaration(QString::fromUtf8(decl));
      }
      if ((t == tsql::SqlType::Unknown || t == tsql::SqlType::Null) && firstStep == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            t = tsql::SqlType::Int;
            break;
          case SQLITE_FLOAT:
            t = tsql::SqlType::Number;
            break;
          default:
            t = tsql::SqlType::Text;
        }
      }
      fields_[i].type = fieldTypeOf(t);
      types_.push_back(fields_[i].type);
    }
  }

  bool AtEnd() const { return rc_ != SQLITE_ROW; }

  // The next `maxRows` rows (all that are left when negative); throws DbError when a step
  // fails.
  RecordsetPtr Read(int maxRows) {
    RecordsetBuilder builder(fields_, step_.source);
    const int columns = static_cast<int>(fields_.size());
    for (int n = 0; rc_ == SQLITE_ROW && (maxRows < 0 || n < maxRows); ++n) {
      // Whoever waits hears how far the result got, and may stop it.
      if ((++rowsRead_ & 1023) == 0 && !BatchWatch::KeepGoing(rowsRead_))
        throw DbError(BatchWatch::StoppedMessage());
      for (int i = 0; i < columns; ++i) addValue(builder, i);
      rc_ = sqlite3_step(stmt_);
    }
    if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE) throw DbError(lastError(db_), step_.source);
    return builder.Build();
  }

 private:
  qint64 rowsRead_ = 0;
  void addValue(RecordsetBuilder& builder, int i) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_NULL:
        builder.AddNull();
        return;
      case SQLITE_INTEGER:
        if (types_[i] == FieldType::Number)
          builder.AddNumber(static_cast<double>(sqlite3_column_int64(stmt_, i)));
        else
          builder.AddInteger(sqlite3_column_int64(stmt_, i));
        return;
      case SQLITE_FLOAT:
        builder.AddNumber(sqlite3_column_double(stmt_, i));
        return;
      default:
        break;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    int bytes = sqlite3_column_bytes(stmt_, i);
    if (types_[i] != FieldType::Date) {
      builder.AddTextUtf8(text, bytes);
      return;
    }
    QDate date;
    QTime time;
    if (tsql::ParseStoredDateTime(text, bytes, date, time)) {
      builder.AddDateTime(QDateTime(date, time));
      return;
    }
    QString value = QString::fromUtf8(text, bytes);
    if (auto parsed = tsql::ParseSqlDateTime(value)) {
      builder.AddDateTime(QDateTime(parsed->date(), parsed->time()));
      return;
    }
    builder.AddText(value);
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int rc_;
  const tsql::SqliteStep& step_;
  std::vector<FieldInfo> fields_;
  std::vector<FieldType> types_;
};

int ApplyConnectionSettings(sqlite3* db) {
  // Temporary tables and the sorter's spill runs live in temporary files (the system's file
  // cache keeps them in memory while it can). With temp_store = MEMORY SQLite gives the
  // sorter no size limit, so a GROUP BY over a million rows sorts one huge list whose
  // pointer chasing misses the processor caches; bounded runs merged afterwards are faster.
  // The page cache (16 MiB) also sets the size of those runs. Two worker threads let the
  // sorter sort one run while the statement fills the next.
  return sqlite3_exec(db,
                      "PRAGMA temp_store = FILE; PRAGMA cache_size = -16384; PRAGMA threads = 2;",
                      nullptr, nullptr, nullptr);
}

SqliteBackend::SqliteBackend(const QString& path) : path_(path) {
  QFileInfo info(path);
  if (path.isEmpty() || !info.exists())
    throw DbError(QStringLiteral("The database file '%1' does not exist").arg(quotedPath(path)));
  if (!info.isFile())
    throw DbError(QStringLiteral("The database path '%1' is not a file").arg(quotedPath(path)));
  if (!info.isReadable())
    throw DbError(QStringLiteral("The database file '%1' cannot be read").arg(quotedPath(path)));
  // No SQLITE_OPEN_CREATE: a database is never made up on the spot.
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  if (rc != SQLITE_OK) {
    QString message = db_ ? lastError(db_) : QStringLiteral("out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError(QStringLiteral("The database file '%1' cannot be opened: %2")
                      .arg(quotedPath(path), message));
  }
  // A double-quoted name that matches no column must be an error, never a text literal.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db_, kBusyWaitSeconds * 1000);
  RegisterTsqlDialect(db_);
  // A file that is not a database is found out on the first read, not later in a report.
  char* error = nullptr;
  rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error);
  if (rc == SQLITE_OK) rc = ApplyConnectionSettings(db_);
  if (rc != SQLITE_OK) {
    QString message = error ? QString::fromUtf8(error) : lastError(db_);
    sqlite3_free(error);
    sqlite3_close(db_);
    db_ = nullptr;
    if (isBusy(rc)) throw DbError(busyMessage(path));
    throw DbError(QStringLiteral("The file '%1' is not a readable database: %2")
                      .arg(quotedPath(path), message));
  }
}

SqliteBackend::~SqliteBackend() { sqlite3_close(db_); }

void SqliteBackend::dropTemporaryTables() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  QStringList names;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name FROM temp.sqlite_master WHERE type = 'table'", -1, &stmt,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW)
      names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  for (const QString& name : names) {
    if (!name.startsWith('#')) continue;
    QByteArray sql =
        QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(tsql::SqliteTableName(name)).toUtf8();
    sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
  }
}

tsql::SchemaSource& SqliteBackend::schema() {
  if (!schema_) schema_ = std::make_unique<ConnectionSchema>(db_);
  static_cast<ConnectionSchema&>(*schema_).refresh();
  return *schema_;
}

std::vector<tsql::SqliteStep> SqliteBackend::Translate(const QString& batch) {
  return tsql::TranslateBatch(batch, schema());
}

DbError SqliteBackend::stepError(int rc, const QString& statement) const {
  if (isBusy(rc)) return DbError(busyMessage(path_), statement);
  return DbError(writeFailureMessage(db_, rc, path_), statement);
}

RecordsetPtr SqliteBackend::RunBatch(const QString& batch) {
  RecordsetPtr last;
  runSteps(batch, [&last](StatementReader& rows, bool) { last = rows.Read(-1); });
  return last;
}

void SqliteBackend::RunBatchInBlocks(const QString& batch, int blockRows,
                                     const RecordsetBlocks& take) {
  runSteps(batch, [blockRows, &take](StatementReader& rows, bool final) {
    if (!final) {
      rows.Read(-1);  // an earlier result, read as RunBatch reads it and dropped
      return;
    }
    do {
      take(rows.Read(blockRows > 0 ? blockRows : -1));
    } while (!rows.AtEnd());
  });
}

void SqliteBackend::runSteps(const QString& batch,
                             const std::function<void(StatementReader&, bool final)>& rows) {
  std::vector<tsql::SqliteStep> steps = Translate(batch);
  // The batch's result is that of its last statement that returns rows.
  const tsql::SqliteStep* final = nullptr;
  for (const tsql::SqliteStep& step : steps)
    if (step.kind != tsql::SqliteStep::Kind::NoOp &&
        step.kind != tsql::SqliteStep::Kind::CheckInventory && step.returnsRows &&
        !step.sql.isEmpty())
      final = &step;
  // With someone waiting, SQLite asks every few thousand steps of its machine whether to go
  // on; a no interrupts the statement.
  const bool watched = BatchWatch::Active();
  if (watched)
    sqlite3_progress_handler(
        db_, 20000, [](void*) { return BatchWatch::KeepGoing(0) ? 0 : 1; }, nullptr);
  const auto unwatch = qScopeGuard([this, watched] {
    if (watched) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  });
  try {
    for (const tsql::SqliteStep& step : steps) {
      if (step.kind == tsql::SqliteStep::Kind::NoOp) continue;
      if (step.kind == tsql::SqliteStep::Kind::CheckInventory) {
        RebuildInventory(db_);
        continue;
      }
      for (qsizetype i = 0; i < step.sql.size(); ++i) {
        QByteArray utf8 = step.sql[i].toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const int prepared = sqlite3_prepare_v2(db_, utf8.constData(), utf8.size(), &stmt, nullptr);
        if (prepared != SQLITE_OK) {
          // Reading the schema waits for another program's lock as a step does.
          DbError error = stepError(prepared, step.source);
          sqlite3_finalize(stmt);
          throw error;
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw stepError(rc, step.source);
        if (step.returnsRows) {
          StatementReader reader(db_, stmt, rc, step);
          rows(reader, &step == final && i == step.sql.size() - 1);
        } else {
          while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
          if (rc != SQLITE_DONE) throw stepError(rc, step.source);
        }
      }
    }
  } catch (...) {
    // A failed batch leaves nothing behind: the next batch finds no temporary tables.
    if (watched) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    dropTemporaryTables();
    if (watched && BatchWatch::StoppedHere()) throw DbError(BatchWatch::StoppedMessage(), batch);
    throw;
  }
}

}  // namespace tsq
