// stockquery select: the rows a picking window lists for a host's display mode and values,
// or the batch behind them, or a picture of the window.
#include <QApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "TarnStockQuery/clsFilterBrowse.h"
#include "base/CheckedOutput.h"
#include "base/GridLine.h"
#include "base/MessageText.h"
#include "db/tsql/CsvWriter.h"
#include "entry/LoginContext.h"
#include "entry/OpenLogin.h"
#include "host/ArgParser.h"
#include "host/CommandRights.h"
#include "host/Commands.h"
#include "host/ReportFormats.h"
#include "host/ReportOptions.h"
#include "host/WindowPicture.h"
#include "select/PlainLdg.h"
#include "select/SelectSql.h"
#include "select/frmFilterBrowse.h"
#include "suite/prompt/HeadlessPrompts.h"

namespace {

const char* kUsage =
    "select --db FILE --query stock|avail --mode 2..7 [--user ID] [--set KEY=VALUE]... "
    "[--filter CONDITION] [--sql] [--format csv|json|table] [--screenshot FILE.png]   the rows "
    "a picking window lists (csv: the records, json and table also the total row; --set: "
    "the keys the mode reads; --filter: administrators only)";

QStringList visible(const QStringList& cells, const QList<bool>& hidden) {
  QStringList out;
  for (int i = 0; i < cells.size(); ++i)
    if (i >= hidden.size() || !hidden[i]) out << cells[i];
  return out;
}

int displayWidth(const QString& text) {
  int width = 0;
  for (QChar ch : text) width += ch.unicode() >= 0x2E80 ? 2 : 1;
  return width;
}

QByteArray asTable(const QList<QStringList>& grid) {
  QList<int> width;
  for (const auto& row : grid)
    for (int c = 0; c < row.size(); ++c) {
      if (width.size() <= c) width.append(0);
      width[c] = std::max(width[c], displayWidth(row[c]));
    }
  QString out;
  for (const auto& row : grid) {
    QStringList cells;
    for (int c = 0; c < row.size(); ++c)
      cells << row[c] + QString(width[c] - displayWidth(row[c]), QLatin1Char(' '));
    out += cells.join(QStringLiteral(" | ")).trimmed() + QLatin1Char('\n');
  }
  return out.toUtf8();
}

int runSelect(const QStringList& args) {
  return tsq::host::RunReportingErrors("select", [&args]() -> int {
    tsq::host::ArgParser parser(
        {"db", "query", "mode", "user", "set", "filter", "format", "screenshot"}, {"sql"});
    parser.parse(args);
    const QString query = parser.value("query");
    bool modeOk = false;
    const int mode = parser.value("mode").toInt(&modeOk);
    // The modes that restrict the list; any other mode would read none of the --set keys.
    if (!parser.has("db") || (query != "stock" && query != "avail") || !modeOk || mode < 2 ||
        mode > 7 || !parser.positional().isEmpty())
      throw std::invalid_argument(std::string("usage: stockquery ") + kUsage);
    const QString format = parser.value("format", "table");
    if (format != "csv" && format != "json" && format != "table")
      throw std::invalid_argument(
          ("format '" + format + "' is none of csv, json, table").toStdString());
    const QString screenshot = parser.value("screenshot");
    if (!screenshot.isEmpty() && !QImageWriter::supportedImageFormats().contains(
                                     QFileInfo(screenshot).suffix().toLower().toLatin1()))
      throw std::invalid_argument(
          ("cannot write a picture named " + screenshot + " (use a .png file name)").toStdString());
    auto dict = std::make_shared<tsq::Dictionary>();
    const QStringList reads = tsq::HostConditionKeys(mode);
    for (const QString& setting : parser.values("set")) {
      const qsizetype eq = setting.indexOf(QLatin1Char('='));
      if (eq <= 0)
        throw std::invalid_argument(
            ("--set " + tsq::CutForMessage(setting) + " is not KEY=VALUE").toStdString());
      QString key = setting.left(eq).trimmed();
      for (const QString& read : reads)
        if (read.compare(key, Qt::CaseInsensitive) == 0) key = read;
      // A key the mode does not read would be accepted and change nothing.
      if (!reads.contains(key))
        throw std::invalid_argument(QStringLiteral("key '%1' is not read by mode %2; it reads %3")
                                        .arg(tsq::CutForMessage(key))
                                        .arg(mode)
                                        .arg(reads.join(QStringLiteral(", ")))
                                        .toStdString());
      dict->SetValue(key, setting.mid(eq + 1));
    }
    QString filter = parser.value("filter");
    const QString user = parser.value("user", "1");
    const tsq::host::RowOutput output = parser.has("sql") || !screenshot.isEmpty()
                                            ? tsq::host::RowOutput::Reading
                                            : tsq::host::OutputOfFormat(format);

    tsq::OpenLoginOnDatabase(parser.value("db"), user);
    const int queryType = query == "stock" ? 1 : 2;
    tsq::host::RequireRowRights(queryType, output, user);
    // The calling program's own SQL: on the command line anybody could type it.
    if (parser.has("filter")) tsq::host::RequireAdministrator(QStringLiteral("--filter"), user);
    // What the list would tell a person goes to standard error, and the command fails.
    const tsq::ScopedHeadlessPrompts headless;

    if (!screenshot.isEmpty()) {
      tsq::frmFilterBrowse window;
      window.SetReturnData(true);
      window.SetQueryType(queryType);
      if (!window.InitiData(static_cast<qint16>(mode), dict, filter)) return 1;
      window.Load();
      window.show();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      if (!headless.Said().isEmpty()) return 1;
      // Written complete or not at all.
      tsq::host::SaveWindowPicture(window, screenshot);
      return 0;
    }

    tsq::PlainLdg grid;
    tsq::clsFilterBrowse provider;
    provider.ldg(&grid);
    provider.QueryType(queryType);
    if (!provider.InitiData(static_cast<qint16>(mode), dict, filter)) return 1;
    tsq::CheckedOutput out;
    if (parser.has("sql")) {
      out.Write(provider.QuerySql() + QLatin1Char('\n'));
      out.Commit();
      return headless.Said().isEmpty() ? 0 : 1;
    }
    QStringList fields;
    for (const auto& col : provider.ListCols())
      if (col->Visible() == 1) fields << col->FieldName();
    // The grid's columns and the heading line first, as the window asks for them: the
    // heading may set up the grid's headings.
    provider.SetLdgControl();
    provider.SetLdgCols();
    const QStringList captions = visible(tsq::SplitGridLine(provider.TRowData(1)), grid.hidden);
    // Each record's line as the list forms it, in the list's order; the stock list is read in
    // that order and never held, any other list is read whole and sorted first. `start`
    // comes before the first record, once the batch has run.
    const auto eachRecord = [&](const std::function<void()>& start,
                                const std::function<void(const QStringList&)>& take) {
      bool started = false;
      const auto line = [&](const QString& row) {
        if (!started) start();
        started = true;
        take(visible(tsq::SplitGridLine(row), grid.hidden));
      };
      if (!provider.StreamRecords(line)) {
        provider.Refresh();
        for (int r = 3; r <= grid.GridRows() - 1; ++r) line(provider.DRowData(r));
      }
      if (!started) start();
    };
    const auto totalLine = [&] {
      return visible(tsq::SplitGridLine(provider.DRowData(grid.GridRows())), grid.hidden);
    };
    // csv and json write each record's line as the list forms it; the lines are never held.
    if (format == "csv") {
      QString line;
      eachRecord(
          [&] {
            QStringList header;
            for (const QString& f : fields) header << tsq::tsql::CsvField(f);
            out.Write(header.join(',') + '\n');
          },
          [&](const QStringList& cells) {
            line.clear();
            for (qsizetype c = 0; c < cells.size(); ++c) {
              if (c > 0) line += QLatin1Char(',');
              line += tsq::tsql::CsvField(cells[c]);
            }
            line += QLatin1Char('\n');
            out.Write(line);
          });
    } else if (format == "json") {
      // QJsonDocument's bytes for {captions, columns, rows, titles, total}, its members in
      // that (sorted) order.
      using tsq::host::NestedJsonArray;
      qint64 written = 0;
      eachRecord(
          [&] {
            out.Write(
                QByteArray("{\n    \"captions\": ") +
                NestedJsonArray(QJsonArray::fromStringList(captions), 4) + ",\n    \"columns\": " +
                NestedJsonArray(QJsonArray::fromStringList(fields), 4) + ",\n    \"rows\": [\n");
          },
          [&](const QStringList& cells) {
            if (written++ > 0) out.Write(QByteArray(",\n"));
            out.Write(QByteArray(8, ' ') + NestedJsonArray(QJsonArray::fromStringList(cells), 8));
          });
      QJsonArray titles;
      for (const tsq::Dictionary& t : provider.TitleInfo())
        titles.append(t.Value("FCaption").toString());
      out.Write(QByteArray(written > 0 ? "\n" : "") +
                "    ],\n    \"titles\": " + NestedJsonArray(titles, 4) + ",\n    \"total\": " +
                NestedJsonArray(QJsonArray::fromStringList(totalLine()), 4) + "\n}\n");
    } else {
      QList<QStringList> rows;
      eachRecord([] {}, [&rows](const QStringList& cells) { rows << cells; });
      QByteArray bytes;
      QString head;
      for (const tsq::Dictionary& t : provider.TitleInfo())
        head += t.Value("FCaption").toString() + "  ";
      if (!head.isEmpty()) bytes += head.trimmed().toUtf8() + "\n\n";
      QList<QStringList> grid2{captions};
      grid2 += rows;
      grid2 << totalLine();
      bytes += asTable(grid2);
      bytes += QStringLiteral("(%1 rows)\n").arg(rows.size()).toUtf8();
      out.Write(bytes);
    }
    out.Commit();
    return headless.Said().isEmpty() ? 0 : 1;
  });
}

tsq::host::CommandRegistration reg({"select", kUsage, runSelect});

}  // namespace
