// stockquery qty --db FILE [--user ID] STOCK ITEM [BATCH]: the on-hand quantity that
// StockQueryFace::GetQty answers, for a login on the given database.
#include <QTextStream>

#include "TarnStockQuery/SharedProperties.h"
#include "TarnStockQuery/StockQueryFace.h"
#include "entry/LoginContext.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "suite/PropsString.h"

namespace {

int runQty(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  tsq::host::ArgParser parser({"db", "user"}, {});
  try {
    parser.parse(args);
  } catch (const std::invalid_argument& e) {
    err << "stockquery qty: " << e.what() << "\n";
    return 2;
  }
  const QStringList positional = parser.positional();
  if (!parser.has("db") || positional.size() < 2 || positional.size() > 3) {
    err << "usage: stockquery qty --db FILE [--user ID] STOCK ITEM [BATCH]\n";
    return 2;
  }
  const QString user = parser.value("user", "1");
  const QString props = tsq::MakePropsString({{tsq::props::kUserID, user},
                                              {tsq::props::kDBPath, parser.value("db")},
                                              {tsq::props::kAcctName, QString()},
                                              {tsq::props::kLanguage, "chs"}});
  tsq::SharedProperties::SetPropsString(props);
  tsq::StockQueryFace face;
  QString why;
  if (!tsq::VerifyLogin(&why)) {
    err << "stockquery qty: " << why << "\n";
    return 1;
  }
  const double qty =
      face.GetQty(positional[0], positional[1], positional.size() > 2 ? positional[2] : QString());
  out << QString::number(qty, 'g', 15) << "\n";
  return 0;
}

tsq::host::CommandRegistration reg(
    {"qty", "qty --db FILE [--user ID] STOCK ITEM [BATCH]   on-hand quantity (GetQty)", runQty});

}  // namespace
