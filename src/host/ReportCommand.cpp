// stockquery report: runs a report's batch for one node and prints every column of the result.
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "entry/LoginContext.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "query/ReportRequest.h"

namespace {

const char* kUsage =
    "report --db FILE --query stock|avail [--node KEY] [--caption TEXT] [--order TEXT] "
    "[--user ID] [--set KEY=VALUE]... [--format csv|json|table] [--out FILE]   run a report";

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

QString csvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray asCsv(const tsq::Recordset& rs) {
  QString out;
  QStringList header;
  for (int c = 0; c < rs.FieldCount(); ++c) header << csvField(rs.Field(c).name);
  out += header.join(QLatin1Char(',')) + QLatin1Char('\n');
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < rs.FieldCount(); ++c) cells << csvField(cellText(rs.ValueAt(r, c)));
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
    for (int c = 0; c < row.size(); ++c) width[c] = std::max<int>(width[c], row[c].size());
  QString out;
  for (const auto& row : grid) {
    QStringList cells;
    for (int c = 0; c < row.size(); ++c) cells << row[c].leftJustified(width[c]);
    out += cells.join(QStringLiteral(" | ")).trimmed() + QLatin1Char('\n');
  }
  out += QStringLiteral("(%1 rows)\n").arg(rs.RecordCount());
  return out.toUtf8();
}

int runReport(const QStringList& args) {
  QTextStream err(stderr);
  tsq::host::ArgParser parser(
      {"db", "query", "node", "caption", "order", "user", "set", "format", "out"}, {});
  try {
    parser.parse(args);
    if (!parser.has("db") || !parser.has("query") || !parser.positional().isEmpty())
      throw std::invalid_argument(std::string("usage: stockquery ") + kUsage);
    const QString format = parser.value("format", "table");
    if (format != "csv" && format != "json" && format != "table")
      throw std::invalid_argument(
          ("format '" + format + "' is none of csv, json, table").toStdString());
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
    tsq::RecordsetPtr rs = tsq::Connection()->ExecuteWithProtect(batch);
    if (!rs) throw tsq::DbError(QStringLiteral("the report returned no result set"));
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
  } catch (const std::invalid_argument& e) {
    err << "stockquery report: " << e.what() << "\n";
    return 2;
  } catch (const tsq::DbError& e) {
    err << "stockquery report: " << e.message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "stockquery report: " << e.what() << "\n";
    return 1;
  }
}

tsq::host::CommandRegistration reg({"report", kUsage, runReport});

}  // namespace
