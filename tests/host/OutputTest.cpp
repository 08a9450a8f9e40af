// Output that fails is reported, never taken for success; output that succeeds is complete.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>

#include "base/CheckedOutput.h"
#include "common/DemoDatabase.h"
#include "common/TestSupport.h"
#include "db/Recordset.h"
#include "db/sqlite/SqliteDialect.h"
#include "db/tsql/CsvWriter.h"
#include "host/ProgramRun.h"
#include "host/ReportFormats.h"

namespace tsq {
namespace {

using test::RunOptions;
using test::RunProgram;

QStringList report(const QString& format) {
  return {"report", "--db", test::DemoDatabasePath(), "--query", "stock", "--format", format};
}

TEST(FailedWrites, AFullStandardOutputOrFileIsAnErrorNamingIt) {
  struct Case {
    const char* what;
    QStringList args;
    QString stdoutTo;
    QByteArray input;
    QString named;
  };
  const QString db = test::DemoDatabasePath();
  const Case cases[] = {
      {"report csv", report("csv"), "/dev/full", {}, "standard output"},
      {"report json", report("json"), "/dev/full", {}, "standard output"},
      {"report table", report("table"), "/dev/full", {}, "standard output"},
      {"report --out", report("json") + QStringList{"--out", "/dev/full"}, {}, {}, "/dev/full"},
      {"exec",
       {"exec", "--db", db},
       "/dev/full",
       "select FNumber from t_ICItem",
       "standard output"},
      {"sql", {"sql", "--db", db, "--query", "avail"}, "/dev/full", {}, "standard output"},
      {"qty", {"qty", "--db", db, "01.01", "1.01.001.001"}, "/dev/full", {}, "standard output"},
      {"headless host", {"host", "--db", db}, "/dev/full", {}, "standard output"},
      {"help", {"--help"}, "/dev/full", {}, "standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.stdoutTo = c.stdoutTo;
    options.input = c.input;
    const test::ProgramRun run = RunProgram(c.args, options);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("cannot write " + c.named + ": No space left on device"))
        << run.err.toStdString();
  }
}

QStringList leftovers(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".part");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(FailedWrites, AnOutFileIsReplacedOnlyWhenTheReportIsCompletelyWritten) {
  test::ScratchDir dir;
  const QString target = dir.path("stock.json");
  writeFile(target, "the previous report\n");
  // The report fails after the file was opened: another program took a table away.
  const QString broken = test::CopyDemoDatabase(dir.path("broken.db"));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(broken.toUtf8().constData(), &db), SQLITE_OK);
    RegisterTsqlDialect(db);
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE ICInventory RENAME TO Away", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  test::ProgramRun run = RunProgram(
      {"report", "--db", broken, "--query", "stock", "--format", "json", "--out", target});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(readFile(target), "the previous report\n");
  EXPECT_EQ(leftovers(dir.path("")), QStringList());

  run = RunProgram(report("json") + QStringList{"--out", target});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty());
  const test::ProgramRun toStdout = RunProgram(report("json"));
  ASSERT_EQ(toStdout.exitCode, 0);
  EXPECT_GT(toStdout.out.count('\n'), 100);
  EXPECT_EQ(readFile(target), toStdout.out);
  EXPECT_EQ(leftovers(dir.path("")), QStringList());
}

// A write cut off part way, as on a full disk: a file size limit makes write() fail with
// EFBIG after the first few kilobytes.
TEST(FailedWrites, AWriteCutOffPartWayLeavesTheOldFileAndNoTemporaryOne) {
  test::ScratchDir dir;
  const QString target = dir.path("big.csv");
  writeFile(target, "old\n");
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString message;
  try {
    CheckedOutput out(target);
    for (int i = 0; i < 10000; ++i) out.Write(QByteArray("1001,冷轧钢板,722.293\n"));
    out.Commit();
  } catch (const OutputError& e) {
    message = e.message();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(message, "cannot write " + target + QStringLiteral(": 文件太大"));
  EXPECT_EQ(readFile(target), "old\n");
  EXPECT_EQ(leftovers(dir.path("")), QStringList());
}

// The same limit met by the database's own temporary files, which a large grouping or sort
// spills to before the first row is written: the message says why, not only "disk I/O error".
TEST(FailedWrites, ATemporaryFileOfTheDatabaseCutOffSaysTheFileWasTooLarge) {
  test::ScratchDir dir;
  RunOptions options;
  options.shellPrefix = QStringLiteral("ulimit -f 8;");
  options.stdoutTo = QStringLiteral("/dev/null");
  const test::ProgramRun run =
      RunProgram(report("csv") + QStringList{"--set", "InstantStock=0"}, options);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains(QStringLiteral("disk I/O error: 文件太大")))
      << run.err.toStdString();
  // The database answers the next query.
  const test::ProgramRun again = RunProgram(report("csv") + QStringList{"--set", "InstantStock=0"});
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
}

TEST(FailedWrites, NoFileInAMissingFolderOverAFolderOrOverTheDatabase) {
  test::ScratchDir dir;
  const struct {
    QString out;
    QString says;
  } cases[] = {
      {dir.path("nowhere/stock.csv"), "does not exist"},
      {dir.path(""), "it is a folder"},
      {test::DemoDatabasePath(), "is the database itself"},
  };
  for (const auto& c : cases) {
    const test::ProgramRun run = RunProgram(report("json") + QStringList{"--out", c.out});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }
}

// A record set with what real data holds: NULLs, blanks, quotes, commas and line breaks,
// CJK text, tiny and huge numbers, an integer column, an empty last row.
RecordsetPtr awkward(int rows) {
  RecordsetBuilder builder({{"FNumber", FieldType::Text},
                            {"FName,\"quoted\"", FieldType::Text},
                            {"FQty", FieldType::Number},
                            {"FID", FieldType::Integer}},
                           QString());
  const double numbers[] = {0.000001, 123456789012.5, -0.5, 1e-12, 0};
  for (int r = 0; r < rows; ++r) {
    builder.AddText(r % 3 == 0 ? QString() : QStringLiteral("1.01.%1").arg(r));
    if (r % 4 == 1)
      builder.AddNull();
    else
      builder.AddText(QStringLiteral("钢板, \"A\"\n第%1行 \\ /").arg(r));
    if (r % 5 == 2)
      builder.AddNull();
    else
      builder.AddNumber(numbers[r % 5]);
    builder.AddInteger(r == rows - 1 ? 2147483648LL : r);
  }
  return builder.Build();
}

QByteArray written(const std::function<void(CheckedOutput&)>& write) {
  test::ScratchDir dir;
  const QString path = dir.path("out");
  {
    CheckedOutput out(path);
    write(out);
    out.Commit();
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST(StreamedFormats, WriteTheSameBytesAsTheWholeDocumentWriters) {
  for (int rows : {0, 1, 7, 3000}) {
    SCOPED_TRACE(rows);
    RecordsetPtr rs = awkward(rows);
    QJsonArray columns;
    QJsonArray all;
    for (int c = 0; c < rs->FieldCount(); ++c) columns.append(rs->Field(c).name);
    for (int r = 0; r < rs->RecordCount(); ++r) {
      QJsonArray row;
      for (int c = 0; c < rs->FieldCount(); ++c) {
        const QVariant v = rs->ValueAt(r, c);
        if (v.isNull())
          row.append(QJsonValue::Null);
        else if (rs->Field(c).type == FieldType::Text)
          row.append(v.toString());
        else
          row.append(v.toDouble());
      }
      all.append(row);
    }
    QJsonObject document;
    document.insert("columns", columns);
    document.insert("rows", all);
    EXPECT_EQ(written([&](CheckedOutput& out) { host::WriteReportJson(*rs, out); }),
              QJsonDocument(document).toJson(QJsonDocument::Indented));
    EXPECT_EQ(written([&](CheckedOutput& out) { host::WriteExecCsv(*rs, out); }),
              tsql::RecordsetCsv(*rs).toUtf8());
    // Handed over in blocks (an empty first block, then blocks of 2 rows), the streams write
    // what the whole-record-set writers write: the table's widths and the summary's first rows
    // and totals run across the blocks.
    const QString hint = QStringLiteral("All rows: elsewhere");
    for (const char* format : {"csv", "json", "table", "summary"}) {
      SCOPED_TRACE(format);
      const QByteArray streamed = written([&](CheckedOutput& out) {
        auto stream = host::MakeReportStream(QString::fromLatin1(format), out, 5, hint);
        ASSERT_NE(stream, nullptr);
        std::vector<FieldInfo> fields;
        for (int c = 0; c < rs->FieldCount(); ++c) fields.push_back(rs->Field(c));
        for (int first = rows > 0 ? -2 : 0; first < std::max(rows, 1); first += 2) {
          std::vector<QVariant> values;
          for (int r = std::max(first, 0); r < first + 2 && r < rows; ++r)
            for (int c = 0; c < rs->FieldCount(); ++c) values.push_back(rs->ValueAt(r, c));
          stream->Block(Recordset(fields, std::move(values), QString()));
        }
        stream->Finish();
      });
      EXPECT_EQ(streamed, written([&](CheckedOutput& out) {
                  const QLatin1String f(format);
                  if (f == QLatin1String("csv"))
                    host::WriteReportCsv(*rs, out);
                  else if (f == QLatin1String("json"))
                    host::WriteReportJson(*rs, out);
                  else if (f == QLatin1String("table"))
                    host::WriteReportTable(*rs, out);
                  else
                    host::WriteReportSummary(*rs, out, 5, hint);
                }));
    }
  }
}

// The picking list's csv and json lines are written as the list forms them: the json is the
// very document QJsonDocument writes for the same values, and its rows are the csv's rows, for
// a stock with many records and for the same stock with none.
TEST(StreamedFormats, ThePickingListsJsonIsTheWholeDocumentAndMatchesItsCsv) {
  // The stock with the most records, and the same stock in a copy whose stock rows are gone.
  test::ScratchDir dir;
  const QString db = test::DemoDatabasePath();
  const QString emptied = test::CopyDemoDatabase(dir.path("emptied.db"));
  QString fullest;
  for (const QString& path : {db, emptied}) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    RegisterTsqlDialect(handle);
    if (fullest.isEmpty()) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(handle,
                         "SELECT FStockID FROM ICInventory WHERE FQty <> 0 GROUP BY FStockID "
                         "ORDER BY count(*) DESC LIMIT 1",
                         -1, &st, nullptr);
      if (sqlite3_step(st) == SQLITE_ROW) fullest = QString::number(sqlite3_column_int(st, 0));
      sqlite3_finalize(st);
    } else {
      EXPECT_EQ(
          sqlite3_exec(handle, ("DELETE FROM ICInventory WHERE FStockID = " + fullest).toUtf8(),
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
    }
    sqlite3_close(handle);
    ASSERT_FALSE(fullest.isEmpty());
  }
  // The fields of one csv line (quotes doubled inside quoted fields, no line breaks here).
  auto csvFields = [](const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QChar ch = line[i];
      if (quoted && ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
        field += ch;
        ++i;
      } else if (ch == u'"') {
        quoted = !quoted;
      } else if (!quoted && ch == u',') {
        fields << field;
        field.clear();
      } else {
        field += ch;
      }
    }
    return fields << field;
  };
  for (const QString& path : {db, emptied}) {
    SCOPED_TRACE(path.toStdString());
    const QStringList args{
        "select", "--db", path, "--query", "stock", "--mode", "3", "--set", "FStockID=" + fullest};
    const test::ProgramRun json = RunProgram(args + QStringList{"--format", "json"});
    const test::ProgramRun csv = RunProgram(args + QStringList{"--format", "csv"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(json.out, document.toJson(QJsonDocument::Indented));
    const QJsonObject object = document.object();
    EXPECT_FALSE(object.value("total").toArray().isEmpty());
    QStringList lines = QString::fromUtf8(csv.out).split(u'\n');
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_FALSE(lines.isEmpty());
    QStringList columns;
    for (const QJsonValue& v : object.value("columns").toArray()) columns << v.toString();
    EXPECT_EQ(csvFields(lines.takeFirst()), columns);
    const QJsonArray rows = object.value("rows").toArray();
    ASSERT_EQ(rows.size(), lines.size());
    EXPECT_EQ(rows.isEmpty(), path == emptied);
    for (qsizetype r = 0; r < rows.size(); ++r) {
      QStringList cells;
      for (const QJsonValue& v : rows[r].toArray()) cells << v.toString();
      ASSERT_EQ(csvFields(lines[r]), cells) << "row " << r;
    }
  }
}

TEST(CheckedOutputFile, KeepsTheModeOfTheFileItReplacesAndLeavesNothingWhenAbandoned) {
  test::ScratchDir dir;
  const QString path = dir.path("kept.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  }
  {
    CheckedOutput out(path);
    out.Write(QByteArray("abandoned"));
  }  // no Commit: as when the report fails half way
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "old");
  file.close();
  EXPECT_EQ(leftovers(dir.path("")), QStringList());
  {
    CheckedOutput out(path);
    out.Write(QByteArray("new"));
    out.Commit();
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "new");
  EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

}  // namespace
}  // namespace tsq
