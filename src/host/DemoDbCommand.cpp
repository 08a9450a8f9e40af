#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

#include "base/CheckedOutput.h"
#include "base/MessageText.h"
#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"
#include "host/ArgParser.h"
#include "host/Commands.h"

namespace {

// A whole number for --name, or a message saying what was wrong with it.
qint64 number(const tsq::host::ArgParser& parser, const QString& name, qint64 fallback) {
  if (!parser.has(name)) return fallback;
  bool ok = false;
  qint64 value = parser.value(name).trimmed().toLongLong(&ok);
  if (!ok)
    throw std::invalid_argument(("--" + name + " needs a whole number, not '" +
                                 tsq::CutForMessage(parser.value(name)) + "'")
                                    .toStdString());
  return value;
}

int run(const QStringList& args) {
  QTextStream err(stderr);
  try {
    tsq::host::ArgParser parser({"out", "seed", "materials", "bill-entries"}, {"force"});
    parser.parse(args);
    if (!parser.positional().isEmpty())
      throw std::invalid_argument(
          ("unexpected argument '" + tsq::CutForMessage(parser.positional().first()) + "'")
              .toStdString());
    if (!parser.has("out")) throw std::invalid_argument("--out FILE is required");
    tsq::demo::DemoOptions options;
    qint64 seed = number(parser, "seed", options.seed);
    if (seed < 0 || seed > 0xFFFFFFFFll)
      throw std::invalid_argument("--seed must be between 0 and 4294967295");
    qint64 materials = number(parser, "materials", options.materials);
    qint64 entries = number(parser, "bill-entries", options.billEntries);
    if (materials < INT_MIN || materials > INT_MAX || entries < INT_MIN || entries > INT_MAX)
      throw std::invalid_argument("--materials and --bill-entries are too large");
    options.seed = quint32(seed);
    options.materials = int(materials);
    options.billEntries = int(entries);
    options.overwrite = parser.has("force");
    const QString path = parser.value("out");
    if (QFileInfo::exists(path) && !options.overwrite)
      throw std::invalid_argument(
          (tsq::CutForMessage(path) + " already exists; give --force to replace it").toStdString());

    QElapsedTimer timer;
    timer.start();
    tsq::demo::DemoSummary summary = tsq::demo::CreateDemoDatabase(path, options);
    QString line;
    QTextStream out(&line);
    out << "demo database " << path << " (seed " << options.seed << "): " << summary.materials
        << " materials, " << summary.stocks << " stocks, " << summary.bills << " stock bills with "
        << summary.billEntries << " lines, " << summary.purchaseOrders << " purchase orders, "
        << summary.salesOrders << " sales orders, " << summary.inventoryRows
        << " current stock rows";
    if (!summary.extraScripts.isEmpty()) out << "; also ran " << summary.extraScripts.join(", ");
    out << "; " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s\n";
    out.flush();
    tsq::CheckedOutput::Print(line);
    return 0;
  } catch (const tsq::DbError& error) {
    err << "stockquery demo-db: " << error.message() << "\n";
    return 1;
  } catch (const std::invalid_argument& error) {
    err << "stockquery demo-db: " << error.what() << "\n";
    return 2;
  } catch (const tsq::OutputError& error) {
    err << "stockquery demo-db: " << error.message() << "\n";
    return 1;
  }
}

tsq::host::CommandRegistration reg(
    {"demo-db",
     "demo-db --out FILE [--seed N] [--materials N] [--bill-entries N] [--force]   create the "
     "demo database",
     run});

}  // namespace
