#pragma once

// What the picking lists should hold, computed with plain loops over the raw tables of a
// database: the stock rows (current stock and stock in virtual stocks) or the available
// quantities per material and auxiliary property, restricted as the host asked and as the
// user's item rights allow. It follows what the lists mean, not the batches.

#include <QMap>
#include <QString>

namespace tsq::pickoracle {

struct HostValues {
  int material = 0, stock = 0, place = 0, aux = 0;
  QString batch;
};

struct Request {
  int queryType = 1;
  int mode = 2;
  HostValues host;
  int userId = 1;
  // The host filter "t1.FQtyDecimal>0": only materials counted with decimals.
  bool decimalsOnly = false;
};

// Stock list: "material number|stock number|batch|place number|aux id" -> summed base
// quantity, and how many records carry that key. Available list: "item id|aux id" ->
// stock, purchase, sales and available quantities.
struct Expected {
  QMap<QString, double> qty;
  QMap<QString, int> count;
  QMap<QString, QList<double>> avail;
  int records = 0;
};

Expected Compute(const QString& databasePath, const Request& request);

}  // namespace tsq::pickoracle
