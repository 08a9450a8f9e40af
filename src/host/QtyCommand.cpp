// stockquery qty --db FILE [--user ID] STOCK ITEM [BATCH]: the on-hand quantity that
// StockQueryFace::GetQty answers, for a login on the given database.
#include <QTextStream>

#include "TarnStockQuery/SharedProperties.h"
#include "TarnStockQuery/StockQueryFace.h"
#include "base/CheckedOutput.h"
#include "base/MessageText.h"
#include "base/SqlQuote.h"
#include "entry/LoginContext.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "suite/PropsString.h"

namespace {

// GetQty answers 0 for a code that names nothing, as it must for its callers; a person at
// the command line is told instead, since 0 would read as a real quantity. Empty when every
// code is known, else the message.
QString unknownCodes(const QString& stock, const QString& item) {
  auto known = [](const char* table, const QString& code) {
    tsq::RecordsetPtr rs = tsq::Connection()->ExecuteWithProtect(
        QStringLiteral("SELECT count(*) FROM %1 WHERE FNumber=%2")
            .arg(QLatin1String(table), tsq::SqlQuote(code.trimmed())));
    return rs && rs->RecordCount() > 0 && rs->ValueAt(0, 0).toLongLong() > 0;
  };
  QStringList unknown;
  if (!known("t_Stock", stock))
    unknown << QStringLiteral("stock code '%1' is unknown (no stock has this number)")
                   .arg(tsq::CutForMessage(stock));
  if (!known("t_ICItem", item))
    unknown << QStringLiteral("material code '%1' is unknown (no material has this number)")
                   .arg(tsq::CutForMessage(item));
  return unknown.join(QStringLiteral("; "));
}

int runQty(const QStringList& args) {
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
  try {
    const QString unknown = unknownCodes(positional[0], positional[1]);
    if (!unknown.isEmpty()) {
      err << "stockquery qty: " << unknown << "\n";
      return 1;
    }
    const double qty = face.GetQty(positional[0], positional[1],
                                   positional.size() > 2 ? positional[2] : QString());
    tsq::CheckedOutput::Print(QString::number(qty, 'g', 15) + QLatin1Char('\n'));
  } catch (const std::exception& e) {
    err << "stockquery qty: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

tsq::host::CommandRegistration reg(
    {"qty", "qty --db FILE [--user ID] STOCK ITEM [BATCH]   on-hand quantity (GetQty)", runQty,
     false, [](const QStringList&) { return tsq::host::AppKind::Core; }});

}  // namespace
