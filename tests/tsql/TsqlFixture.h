#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "common/TestSupport.h"
#include "db/AppConnection.h"

namespace tsq::test {

// The raw rows of the fixture database, kept here as well so that the tests compute the
// expected stock straight from them.
struct BillLine {
  int interId;
  int tranType;
  const char* date;  // bill date
  int status;
  int cancelled;
  int itemId;
  const char* batch;
  int dcStock;
  int scStock;
  double qty;
  const char* kfDate;  // nullptr when NULL
  int kfPeriod;
  int auxId;
  const char* periodDate;  // expiry, nullptr when NULL
};

struct OpeningLine {
  int year;
  int period;
  int itemId;
  int stockId;
  const char* batch;
  const char* kfDate;
  int kfPeriod;
  int auxId;
  double qty;
};

struct OrderLine {
  bool purchase;
  int interId;
  const char* date;
  int status;
  int cancelled;
  int checker;  // 0: NULL
  int itemId;
  int auxId;
  double qty;
  double stockQty;
};

struct InventoryLine {
  int itemId;
  int stockId;
  const char* batch;
  int auxId;
  double qty;
};

const std::vector<BillLine>& FixtureBills();
const std::vector<OpeningLine>& FixtureOpening();
const std::vector<OrderLine>& FixtureOrders();
const std::vector<InventoryLine>& FixtureInventory();
double StoreCoefficient(int itemId);

// Creates the fixture database (the project's schema and the rows above) in a scratch
// folder and opens the application connection on it.
class TsqlFixture {
 public:
  TsqlFixture();
  AppConnection& connection() { return *connection_; }
  QString path() const { return path_; }

 private:
  ScratchDir dir_;
  QString path_;
  AppConnectionPtr connection_;
};

// A record set's rows as "v1|v2|..." texts (NULL as "NULL").
QStringList Rows(const RecordsetPtr& recordset);

// Lines joined by CR LF, the way the report builders join their fragments.
QString Crlf(const QStringList& lines);

}  // namespace tsq::test
