// Feeds a T-SQL batch to the dialect layer: tokenizer, parser, translator. Any input must
// end in a translation or in a DbError; a crash, a sanitizer report, a hang or a stack
// overflow is a fault. The translator reads declared columns from the project's schema in
// an in-memory database, so the report tables resolve as they do in a report.
#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <cstdint>
#include <cstdio>

#include "db/DbError.h"
#include "db/tsql/Translator.h"

namespace {

class SchemaFromScript : public tsq::tsql::SchemaSource {
 public:
  SchemaFromScript() {
    QFile script(QStringLiteral(TSQ_DATA_DIR "/schema-sqlite.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", TSQ_DATA_DIR "/schema-sqlite.sql");
      std::abort();
    }
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The collation's meaning does not matter for declared types.
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr,
                             [](void*, int a, const void* x, int b, const void* y) {
                               int n = a < b ? a : b;
                               int c = std::memcmp(x, y, n);
                               return c ? c : a - b;
                             });
    sqlite3_exec(db, script.readAll().constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables,
                       nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
      const QString name =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
      sqlite3_stmt* info = nullptr;
      sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &info,
                         nullptr);
      const QByteArray utf8 = name.toUtf8();
      sqlite3_bind_text(info, 1, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
      std::vector<tsq::tsql::ColumnInfo> columns;
      while (sqlite3_step(info) == SQLITE_ROW) {
        tsq::tsql::ColumnInfo c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
        c.type = tsq::tsql::TypeOfDeclaration(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))));
        c.key = sqlite3_column_int(info, 2) == 1;
        columns.push_back(c);
      }
      sqlite3_finalize(info);
      tables_.insert(name.toLower(), columns);
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
  }
  std::optional<std::vector<tsq::tsql::ColumnInfo>> TableColumns(const QString& name) override {
    auto it = tables_.find(name.toLower());
    if (it == tables_.end()) return std::nullopt;
    return it.value();
  }

 private:
  QHash<QString, std::vector<tsq::tsql::ColumnInfo>> tables_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SchemaFromScript schema;
  const QString batch = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    tsq::tsql::TranslateBatch(batch, schema);
  } catch (const tsq::DbError&) {
    // A refused batch is a correct answer.
  }
  return 0;
}
