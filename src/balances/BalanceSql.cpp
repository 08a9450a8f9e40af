#include "balances/BalanceSql.h"

#include <sqlite3.h>

#include "db/DbError.h"

namespace tsq::balances {

void RunBalanceSql(sqlite3* db, const QString& sql) {
  char* error = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_exec(db, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    throw DbError(QStringLiteral("month-end balances: ") + message, sql);
  }
}

}  // namespace tsq::balances
