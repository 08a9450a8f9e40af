// stockquery sql: the T-SQL batch of a report for one node, printed exactly as built.
#include <QFile>
#include <QTextStream>

#include "entry/LoginContext.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "query/ReportRequest.h"

namespace {

const char* kUsage =
    "sql --db FILE --query stock|avail [--node KEY] [--caption TEXT] [--order TEXT] [--user ID] "
    "[--set KEY=VALUE]...   print a report's T-SQL batch";

int runSql(const QStringList& args) {
  QTextStream err(stderr);
  tsq::host::ArgParser parser({"db", "query", "node", "caption", "order", "user", "set"}, {});
  try {
    parser.parse(args);
    if (!parser.has("db") || !parser.has("query") || !parser.positional().isEmpty())
      throw std::invalid_argument(std::string("usage: stockquery ") + kUsage);
    tsq::ReportRequest request;
    request.queryType = tsq::ParseQueryType(parser.value("query"));
    request.conditions =
        tsq::ConditionsFromSettings(request.queryType, parser.values("set"), QDate::currentDate());
    request.nodeKey = parser.value("node", "gc0");
    request.userOrder = parser.value("order");

    tsq::OpenLoginOnDatabase(parser.value("db"), parser.value("user", "1"));
    request.caption = parser.has("caption")
                          ? parser.value("caption")
                          : tsq::LookUpNodeCaption(*tsq::Connection(), request.nodeKey);
    tsq::tvwBuilder builder(tsq::Connection(), std::make_shared<tsq::LoginQueryEnvironment>());
    const QString batch = tsq::BuildReportBatch(builder, request);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return 1;
    out.write(batch.toUtf8());
    return 0;
  } catch (const std::invalid_argument& e) {
    err << "stockquery sql: " << e.what() << "\n";
    return 2;
  } catch (const tsq::DbError& e) {
    err << "stockquery sql: " << e.message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "stockquery sql: " << e.what() << "\n";
    return 1;
  }
}

tsq::host::CommandRegistration reg({"sql", kUsage, runSql});

}  // namespace
