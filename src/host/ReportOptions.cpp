#include "host/ReportOptions.h"

#include <QDate>
#include <QTextStream>
#include <stdexcept>

#include "entry/BalanceSwitch.h"
#include "entry/LoginContext.h"
#include "entry/OpenLogin.h"
#include "query/ReportRequest.h"

namespace tsq::host {

QStringList ReportOptionNames(const QStringList& extra) {
  return QStringList{"db", "query", "node", "caption", "order", "user", "set"} + extra;
}

QStringList ReportFlagNames() { return {QStringLiteral("no-balances")}; }

void RequireReportOptions(const ArgParser& parser, const char* usage) {
  if (!parser.has("db") || !parser.has("query") || !parser.positional().isEmpty())
    throw std::invalid_argument(std::string("usage: stockquery ") + usage);
}

QString BuildBatchFromOptions(const ArgParser& parser, RowOutput output) {
  ReportRequest request;
  request.queryType = ParseQueryType(parser.value("query"));
  request.conditions =
      ConditionsFromSettings(request.queryType, parser.values("set"), QDate::currentDate());
  request.nodeKey = CheckNodeKey(parser.value("node", "gc0"));
  request.userOrder = parser.value("order");

  OpenLoginOnDatabase(parser.value("db"), parser.value("user", "1"));
  // The same rights the window asks before it opens the report and hands its rows on.
  RequireRowRights(request.queryType, output, parser.value("user", "1"));
  request.caption = parser.has("caption") ? parser.value("caption")
                                          : LookUpNodeCaption(*Connection(), request.nodeKey);
  // For the whole run: whatever builds a batch for it reads all history.
  if (parser.has("no-balances")) StockBalancesEnabled() = false;
  tvwBuilder builder(Connection(), std::make_shared<LoginQueryEnvironment>());
  return BuildReportBatch(builder, request);
}

int RunReportingErrors(const char* command, const std::function<int()>& body) {
  QTextStream err(stderr);
  try {
    return body();
  } catch (const std::invalid_argument& e) {
    err << "stockquery " << command << ": " << e.what() << "\n";
    return 2;
  } catch (const DbError& e) {
    err << "stockquery " << command << ": " << e.message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "stockquery " << command << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tsq::host
