// stockquery report: runs a report's batch for one node and prints every column of the result.
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "db/tsql/CsvWriter.h"
#include "entry/LoginContext.h"
#include "host/Commands.h"
#include "host/ReportFile.h"
#include "host/PdfOutput.h"
#include "host/ReportOptions.h"
#include "query/ReportRequest.h"

namespace {

const char* kUsage =
    "report --db FILE --query stock|avail [--node KEY] [--caption TEXT] [--order TEXT] "
    "[--user ID] [--set KEY=VALUE]... [--format csv|json|table|xlsx|pdf] [--out FILE]   run a "
    "report (xlsx, and csv with --out: the file the result window exports)";

bool isNull(const QVariant& v) {
  return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

// Numbers as plain decimals (no exponent), with the trailing zeros of the fraction dropped.
QString cellText(const QVariant& v) {
  if (isNull(v)) return QString();
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      QString t = QString::number(v.toDouble(), 'f', 10);
      if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
      }
      return t == QLatin1String("-0") ? QStringLiteral("0") : t;
    }
    case QMetaType::QDateTime:
      return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
      return v.toString();
  }
}

QByteArray asCsv(const tsq::Recordset& rs) {
  QString out;
  QStringList header;
  for (int c = 0; c < rs.FieldCount(); ++c) header << tsq::tsql::CsvField(rs.Field(c).name);
  out += header.join(QLatin1Char(',')) + QLatin1Char('\n');
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < rs.FieldCount(); ++c)
      cells << tsq::tsql::CsvField(cellText(rs.ValueAt(r, c)));
    out += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return out.toUtf8();
}

QByteArray asJson(const tsq::Recordset& rs) {
  QJsonArray columns;
  for (int c = 0; c < rs.FieldCount(); ++c) columns.append(rs.Field(c).name);
  QJsonArray rows;
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QJsonArray row;
    for (int c = 0; c < rs.FieldCount(); ++c) {
      const QVariant v = rs.ValueAt(r, c);
      if (isNull(v))
        row.append(QJsonValue::Null);
      else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
               v.typeId() == QMetaType::Int)
        row.append(v.toDouble());
      else
        row.append(cellText(v));
    }
    rows.append(row);
  }
  QJsonObject doc;
  doc.insert(QStringLiteral("columns"), columns);
  doc.insert(QStringLiteral("rows"), rows);
  return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

// Columns on a terminal: CJK characters take two cells, so pad by display width.
int displayWidth(const QString& text) {
  int width = 0;
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}

QByteArray asTable(const tsq::Recordset& rs) {
  std::vector<QStringList> grid;
  QStringList header;
  for (int c = 0; c < rs.FieldCount(); ++c) header << rs.Field(c).name;
  grid.push_back(header);
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < rs.FieldCount(); ++c) cells << cellText(rs.ValueAt(r, c));
    grid.push_back(cells);
  }
  std::vector<int> width(rs.FieldCount(), 0);
  for (const auto& row : grid)
    for (int c = 0; c < row.size(); ++c) width[c] = std::max(width[c], displayWidth(row[c]));
  QString out;
  for (const auto& row : grid) {
    QStringList cells;
    for (int c = 0; c < row.size(); ++c)
      cells << row[c] + QString(width[c] - displayWidth(row[c]), QLatin1Char(' '));
    out += cells.join(QStringLiteral(" | ")).trimmed() + QLatin1Char('\n');
  }
  out += QStringLiteral("(%1 rows)\n").arg(rs.RecordCount());
  return out.toUtf8();
}

int runReport(const QStringList& args) {
  return tsq::host::RunReportingErrors("report", [&args] {
    tsq::host::ArgParser parser(tsq::host::ReportOptionNames({"format", "out"}), {});
    parser.parse(args);
    tsq::host::RequireReportOptions(parser, kUsage);
    const QString format = parser.value("format", "table");
    if (tsq::host::IsExportFormat(format, parser))
      return tsq::host::WriteReportFile(parser, format);
    if (format != "csv" && format != "json" && format != "table" && format != "pdf")
      throw std::invalid_argument(
          ("format '" + format + "' is none of csv, json, table, xlsx, pdf").toStdString());
    if (format == "pdf" && !parser.has("out"))
      throw std::invalid_argument("a PDF needs a file name: --out FILE.pdf");
    const QString batch = tsq::host::BuildBatchFromOptions(parser);
    tsq::RecordsetPtr rs = tsq::Connection()->ExecuteWithProtect(batch);
    if (!rs) throw tsq::DbError(QStringLiteral("the report returned no result set"));
    if (format == "pdf") return tsq::host::WriteReportPdf(parser, rs);
    const QByteArray bytes = format == "csv"    ? asCsv(*rs)
                             : format == "json" ? asJson(*rs)
                                                : asTable(*rs);
    QFile out;
    if (parser.has("out")) {
      out.setFileName(parser.value("out"));
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw tsq::DbError(
            QStringLiteral("cannot write %1: %2").arg(parser.value("out"), out.errorString()));
    } else if (!out.open(stdout, QIODevice::WriteOnly)) {
      return 1;
    }
    out.write(bytes);
    return 0;
  });
}

tsq::host::CommandRegistration reg({"report", kUsage, runReport});

}  // namespace
