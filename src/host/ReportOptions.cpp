#include "host/ReportOptions.h"

#include <QDate>
#include <QTextStream>
#include <stdexcept>

#include "entry/LoginContext.h"
#include "entry/Rights.h"
#include "entry/Texts.h"
#include "suite/ComponentRegistry.h"
#include "suite/SuiteComponents.h"
#include "query/ReportRequest.h"

namespace tsq::host {

bool HasQueryRight(int queryType) {
  try {
    auto rights = CreateComponentAs<GLData>(progid::kGLData);
    return rights->AccessCheck(rights::kSubsystem,
                               queryType == 1 ? rights::kStockQuery : rights::kAvailQuery,
                               rights::kQuery);
  } catch (const std::exception&) {
    return false;
  }
}

QStringList ReportOptionNames(const QStringList& extra) {
  return QStringList{"db", "query", "node", "caption", "order", "user", "set"} + extra;
}

void RequireReportOptions(const ArgParser& parser, const char* usage) {
  if (!parser.has("db") || !parser.has("query") || !parser.positional().isEmpty())
    throw std::invalid_argument(std::string("usage: stockquery ") + usage);
}

QString BuildBatchFromOptions(const ArgParser& parser) {
  ReportRequest request;
  request.queryType = ParseQueryType(parser.value("query"));
  request.conditions =
      ConditionsFromSettings(request.queryType, parser.values("set"), QDate::currentDate());
  request.nodeKey = parser.value("node", "gc0");
  request.userOrder = parser.value("order");

  OpenLoginOnDatabase(parser.value("db"), parser.value("user", "1"));
  // The same right the host asks for before it opens the report.
  if (!HasQueryRight(request.queryType))
    throw std::runtime_error(
        (Txt(QStringLiteral("没有权限,请与系统管理员联系")) +
         QStringLiteral(" (user %1 may not run the %2 query)")
             .arg(parser.value("user", "1"),
                  request.queryType == 1 ? QStringLiteral("stock") : QStringLiteral("avail")))
            .toStdString());
  request.caption = parser.has("caption") ? parser.value("caption")
                                          : LookUpNodeCaption(*Connection(), request.nodeKey);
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
