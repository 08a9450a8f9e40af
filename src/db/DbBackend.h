#pragma once

#include <QString>

#include "db/Recordset.h"

namespace tsq {

// The dialect strategy behind AppConnection: the embedded SQLite backend translates each
// T-SQL batch; a SQL Server backend would send it unchanged.
class DbBackend {
 public:
  virtual ~DbBackend() = default;
  // Runs a whole batch; returns the last record set or nullptr; throws DbError.
  virtual RecordsetPtr RunBatch(const QString& batch) = 0;
  virtual const QString& DatabaseName() const = 0;
  // Whether the batches go to SQL Server itself (they run there as written).
  virtual bool IsSqlServer() const { return false; }
};

}  // namespace tsq
