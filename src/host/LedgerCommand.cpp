// stockquery ledger: the stock card of one row of a report, the bills behind its figure.
#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QTextStream>
#include <functional>
#include <map>

#include "base/CheckedOutput.h"
#include "base/MessageText.h"
#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "browse/CardGridView.h"
#include "browse/ExportSequence.h"
#include "card/CardTable.h"
#include "card/StockCard.h"
#include "entry/LoginContext.h"
#include "entry/Texts.h"
#include "host/Commands.h"
#include "host/PdfOutput.h"
#include "host/ReportFormats.h"
#include "host/ReportOptions.h"
#include "print/GridPrinter.h"
#include "print/PrintCommands.h"
#include "print/PrintSettingsFile.h"
#include "print/PrintTexts.h"
#include "query/ConditionSet.h"
#include "query/ReportRequest.h"

namespace {

using tsq::card::Card;
using tsq::card::CardRequest;

const char* kUsage =
    "ledger --db FILE --query stock|avail --item CODE [--stock CODE] [--batch NO] [--aux CODE] "
    "[--node KEY] [--user ID] [--set KEY=VALUE]... [--format csv|json|table|xlsx|pdf] "
    "[--out FILE]   the stock card of one row: the bills behind its figure";

QString cellText(const tsq::Recordset& rs, int row, const QString& field) {
  const int at = rs.FieldIndex(field);
  if (at < 0) return QString();
  const QVariant v = rs.ValueAt(row, at);
  return tsq::IsEmptyOrNull(v) ? QString() : tsq::ToText(v).trimmed();
}

bool same(const QString& a, const QString& b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The row the options name: the material's one row that matches every key given, or, with
// no key given, its subtotal row (all its rows) or its only row. A key the report is not
// expanded by is refused: without the expansion a row covers every stock, batch or property.
int findRow(const tsq::host::ArgParser& parser, int queryType, const tsq::Dictionary& c,
            const tsq::Recordset& rs) {
  struct Key {
    const char* option;
    const char* expansion;
    QString column;
  };
  const bool avail = queryType == 2;
  const std::vector<Key> keys = {
      {"stock", "ExpandByStock", QStringLiteral("FStockNumber")},
      {"batch", "ExpandByBatchNo", QStringLiteral("FBatchNo")},
      {"aux", "ExpandByAuxProp",
       avail ? QStringLiteral("FAuxPropID") : QStringLiteral("FAuxPropNumber")},
  };
  QList<int> auxIds;
  bool named = false;
  for (const Key& k : keys) {
    if (!parser.has(k.option)) continue;
    named = true;
    if (avail && QLatin1String(k.option) != QLatin1String("aux"))
      throw std::invalid_argument(QStringLiteral("--%1: the available-stock query has no rows by "
                                                 "stock or batch")
                                      .arg(QLatin1String(k.option))
                                      .toStdString());
    if (tsq::ConditionInt(c, QLatin1String(k.expansion)) != 1)
      throw std::invalid_argument(
          QStringLiteral("--%1 needs --set %2=1: without it a row covers every %1 of its material")
              .arg(QLatin1String(k.option), QLatin1String(k.expansion))
              .toStdString());
  }
  if (avail && parser.has("aux")) {
    tsq::RecordsetPtr ids = tsq::Connection()->ExecuteWithProtect(
        QStringLiteral("SELECT FItemID FROM t_AuxItem WHERE FNumber=") +
        tsq::SqlQuote(parser.value("aux").trimmed()));
    for (int r = 0; ids && r < ids->RecordCount(); ++r) auxIds << ids->ValueAt(r, 0).toInt();
  }
  const QString item = parser.value("item");
  QList<int> rows;
  int subtotal = -1;
  for (int row = 0; row < rs.RecordCount(); ++row) {
    const QString number = cellText(rs, row, QStringLiteral("FMaterialNumber"));
    if (same(number, item + QStringLiteral("小计"))) subtotal = row;
    if (!same(number, item)) continue;
    bool match = true;
    for (const Key& k : keys) {
      if (!parser.has(k.option)) continue;
      const QString value = cellText(rs, row, k.column);
      match = match && (avail && k.column == QLatin1String("FAuxPropID")
                            ? auxIds.contains(value.toInt())
                            : same(value, parser.value(k.option)));
    }
    if (match) rows << row;
  }
  if (rows.size() == 1 && (named || subtotal < 0)) return rows.first();
  if (!named && subtotal >= 0) return subtotal;
  if (rows.isEmpty())
    throw std::runtime_error(QStringLiteral("no row of the report is material '%1'%2")
                                 .arg(tsq::CutForMessage(item),
                                      named ? QStringLiteral(" with the stock, batch or property "
                                                             "given")
                                            : QString())
                                 .toStdString());
  throw std::runtime_error(
      QStringLiteral("%1 rows of the report match material '%2'%3; name --stock, --batch or "
                     "--aux to choose one (rows of one batch may also differ by production date)")
          .arg(rows.size())
          .arg(tsq::CutForMessage(item),
               named ? QStringLiteral(" and the stock, batch or property given") : QString())
          .toStdString());
}

QString rowText(const tsq::Recordset& rs, int row) {
  QStringList parts;
  for (const char* field :
       {"FMaterialNumber", "FMaterialName", "FStockName", "FBatchNo", "FAuxPropName", "FKFDate"}) {
    const QString t = cellText(rs, row, QString::fromLatin1(field));
    if (!t.isEmpty()) parts << t;
  }
  return parts.join(QLatin1Char(' '));
}

int writeXlsx(const Card& card, const QString& title, const QString& path, int queryType) {
  tsq::CardGridView view(card, QFont());
  tsq::ExportSequence sequence(view, queryType);
  tsq::ExportOptions options;
  options.fileName = path;
  if (!sequence.Run(options)) return 1;
  QTextStream(stdout) << path << "\n";
  (void)title;
  return 0;
}

int writePdf(const Card& card, const QString& title, const QString& path) {
  if (!tsq::host::HasPrintRight())
    throw std::runtime_error(tsq::Txt(QStringLiteral("你没有打印权限！")).toStdString());
  tsq::PrintSettings settings;
  tsq::SetPrintFonts(settings);
  try {
    tsq::LoadPrintPageSettings(QString::fromLatin1(tsq::PrintCommands::kFileName), settings);
  } catch (const std::exception&) {
  }
  settings.Title = title;
  settings.Header = card.ProofText();
  settings.Footer = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  tsq::CardGridView view(card, QFont());
  const int pages =
      tsq::WriteGridPdf(view, settings, tsq::GridPrinter::PageLayoutOf(settings), path);
  QTextStream(stdout) << path << ": " << pages << " pages\n";
  return 0;
}

int runLedger(const QStringList& args) {
  return tsq::host::RunReportingErrors("ledger", [&args] {
    tsq::host::ArgParser parser(
        tsq::host::ReportOptionNames({"item", "stock", "batch", "aux", "format", "out"}), {});
    parser.parse(args);
    tsq::host::RequireReportOptions(parser, kUsage);
    if (!parser.has("item") || parser.value("item").trimmed().isEmpty())
      throw std::invalid_argument(std::string("--item CODE is needed; usage: stockquery ") +
                                  kUsage);
    if (parser.has("order"))
      throw std::invalid_argument("--order: a card lists its lines in date and bill order");
    const QString format = parser.value("format", "table");
    using Writer = std::function<void(const tsq::Recordset&, tsq::CheckedOutput&)>;
    const std::map<QString, Writer> writers = {{"csv", tsq::host::WriteReportCsv},
                                               {"json", tsq::host::WriteReportJson},
                                               {"table", tsq::host::WriteReportTable}};
    const bool fileFormat = format == QLatin1String("xlsx") || format == QLatin1String("pdf");
    if (!writers.count(format) && !fileFormat)
      throw std::invalid_argument(
          ("format '" + tsq::CutForMessage(format) + "' is none of csv, json, table, xlsx, pdf")
              .toStdString());
    if (fileFormat &&
        (!parser.has("out") || QFileInfo(parser.value("out")).suffix().toLower() != format))
      throw std::invalid_argument(
          ("--format " + format + " writes a file: name it with --out FILE." + format)
              .toStdString());
    // A file that cannot be written is found out before the report runs.
    std::unique_ptr<tsq::CheckedOutput> out;
    if (!fileFormat)
      out = parser.has("out") ? std::make_unique<tsq::CheckedOutput>(parser.value("out"))
                              : std::make_unique<tsq::CheckedOutput>();

    // The report with the same conditions, login and rights as `report`, to find the row and
    // its figure.
    const QString batch = tsq::host::BuildBatchFromOptions(parser);
    const int queryType = tsq::ParseQueryType(parser.value("query"));
    const tsq::Dictionary conditions =
        tsq::ConditionsFromSettings(queryType, parser.values("set"), QDate::currentDate());
    tsq::RecordsetPtr rs = tsq::Connection()->ExecuteWithProtect(batch);
    if (!rs) throw tsq::DbError(QStringLiteral("the report returned no result set"));
    const int row = findRow(parser, queryType, conditions, *rs);
    const QString node = parser.value("node", "gc0");
    const CardRequest request = tsq::card::CardRequestForRow(queryType, conditions, node, *rs, row);
    tsq::card::StockCardEngine engine(tsq::Connection(),
                                      std::make_shared<tsq::LoginQueryEnvironment>());
    const Card card = engine.Run(request);

    int status = 0;
    const QString title = tsq::CardTitle(rowText(*rs, row), QString());
    if (format == QLatin1String("xlsx"))
      status = writeXlsx(card, title, parser.value("out"), queryType);
    else if (format == QLatin1String("pdf"))
      status = writePdf(card, title, parser.value("out"));
    else {
      writers.at(format)(*tsq::card::CardRecordset(card), *out);
      out->Commit();
    }
    // The card is written as it is; a figure its lines do not reach is a fault, said plainly.
    if (!card.agrees()) {
      QTextStream(stderr) << "stockquery ledger: " << card.FaultText() << "\n";
      return 1;
    }
    return status;
  });
}

tsq::host::CommandRegistration reg({"ledger", kUsage, runLedger});

}  // namespace
