// stockquery balances: the month-end stock balances of a database: what is kept, rebuilding
// it, installing and removing it.
#include <QDate>

#include "balances/BalanceRebuild.h"
#include "base/CheckedOutput.h"
#include "entry/LoginContext.h"
#include "entry/OpenLogin.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "host/ReportOptions.h"
#include "query/QueryEnvironment.h"

namespace {

const char* kUsage =
    "balances --db FILE [--user ID] [--rebuild | --remove]   the month-end stock balances that "
    "dated stock reports start from: show them, build what is stale or missing (installing "
    "them), or remove them";

QString statusText(const std::vector<tsq::balances::MonthStatus>& months) {
  if (months.empty())
    return QStringLiteral(
        "No month-end balances are kept in this database; dated stock reports "
        "read all history.\nKeep them: stockquery balances --db FILE "
        "--rebuild\n");
  QString text = QStringLiteral(
      "month end   state  rows of its own  held in      built with "
      "(start, bills count)  built at\n");
  qint64 rows = 0;
  int stale = 0;
  for (const auto& m : months) {
    rows += m.rows;
    if (!m.valid) ++stale;
    text += QStringLiteral("%1  %2  %3  %4  %5, %6  %7\n")
                .arg(m.monthEnd.toString(QStringLiteral("yyyy-MM-dd")))
                .arg(m.valid ? QStringLiteral("valid") : QStringLiteral("stale"))
                .arg(m.rows, 15)
                .arg(m.dataMonth.toString(QStringLiteral("yyyy-MM-dd")))
                .arg(m.startDate, 10)
                .arg(m.upStockWhenSave == 0 ? QStringLiteral("once audited ")
                                            : QStringLiteral("when saved   "))
                .arg(m.builtAt);
  }
  text += QStringLiteral("%1 month ends, %2 stale, %3 balance rows\n")
              .arg(months.size())
              .arg(stale)
              .arg(rows);
  return text;
}

int runBalances(const QStringList& args) {
  return tsq::host::RunReportingErrors("balances", [&args] {
    tsq::host::ArgParser parser({"db", "user"}, {"rebuild", "remove"});
    parser.parse(args);
    if (!parser.has("db") || !parser.positional().isEmpty() ||
        (parser.has("rebuild") && parser.has("remove")))
      throw std::invalid_argument(std::string("usage: stockquery ") + kUsage);
    tsq::OpenLoginOnDatabase(parser.value("db"), parser.value("user", "1"));
    tsq::AppConnection& connection = *tsq::Connection();
    tsq::CheckedOutput out;
    if (parser.has("remove")) {
      tsq::balances::RemoveStockBalances(connection);
      out.Write(
          QStringLiteral("Month-end balances removed; dated stock reports read all "
                         "history.\n"));
    } else if (parser.has("rebuild")) {
      const tsq::LoginQueryEnvironment env;
      const auto result = tsq::balances::RebuildStockBalances(
          connection, {env.StartDate(), env.UpStockWhenSave()}, QDate::currentDate());
      out.Write(QStringLiteral("%1 month ends kept, %2 built (%3 balance rows).\n")
                    .arg(result.monthsKept)
                    .arg(result.monthsBuilt)
                    .arg(result.rowsWritten));
    }
    out.Write(statusText(tsq::balances::ReadBalanceStatus(connection)));
    const qint64 spelt = tsq::balances::CountSpeltBatches(connection);
    if (spelt > 0)
      out.Write(QStringLiteral("%1 batch numbers are written in more than one spelling; reports "
                               "that show batches read them from all history.\n")
                    .arg(spelt));
    out.Commit();
    return 0;
  });
}

tsq::host::CommandRegistration reg({"balances", kUsage, runBalances});

}  // namespace
