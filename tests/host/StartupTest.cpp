// Commands that show nothing start no window system: they run where none could start, and
// print the same bytes as where one can.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/DemoDatabase.h"
#include "host/ProgramRun.h"

namespace tsq {
namespace {

using test::RunOptions;
using test::RunProgram;

TEST(Startup, CommandsWithoutWindowsNeedNoWindowSystem) {
  const QString db = test::DemoDatabasePath();
  const std::vector<QStringList> commands = {
      {"report", "--db", db, "--query", "stock", "--format", "csv"},
      {"report", "--db", db, "--query", "avail", "--format", "json"},
      {"report", "--db", db, "--query", "stock", "--format", "summary"},
      {"sql", "--db", db, "--query", "stock"},
      {"qty", "--db", db, "01.01", "1.01.001.001"},
  };
  // A platform that does not exist: a program that starts the window system stops at once.
  RunOptions nowhere;
  nowhere.wrapper = {"env", "QT_QPA_PLATFORM=no-such-platform"};
  for (const QStringList& args : commands) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const test::ProgramRun usual = RunProgram(args);
    ASSERT_EQ(usual.exitCode, 0) << usual.err.toStdString();
    EXPECT_FALSE(usual.out.isEmpty());
    const test::ProgramRun without = RunProgram(args, nowhere);
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    EXPECT_EQ(without.out, usual.out);
  }
}

// The window's lines as a CSV file keep no column widths, so writing them measures no text:
// the file is written where no window system could start, byte for byte as elsewhere.
TEST(Startup, ACsvFileOfTheWindowsLinesNeedsNoWindowSystem) {
  const QString db = test::DemoDatabasePath();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<QStringList> reports = {
      {"--query", "stock", "--set", "InstantStock=0"},
      {"--query", "avail", "--set", "PerformStyle=1"},
  };
  RunOptions nowhere;
  nowhere.wrapper = {"env", "QT_QPA_PLATFORM=no-such-platform"};
  auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (const QStringList& report : reports) {
    SCOPED_TRACE(report.join(' ').toStdString());
    const QString usualFile = dir.filePath("usual.csv"), withoutFile = dir.filePath("without.csv");
    const QStringList args = QStringList{"report", "--db", db} + report;
    const test::ProgramRun usual =
        RunProgram(args + QStringList{"--format", "csv", "--out", usualFile});
    ASSERT_EQ(usual.exitCode, 0) << usual.err.toStdString();
    const test::ProgramRun without =
        RunProgram(args + QStringList{"--format", "csv", "--out", withoutFile}, nowhere);
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    const QByteArray written = bytesOf(usualFile);
    EXPECT_GT(written.count('\n'), 2);
    EXPECT_EQ(bytesOf(withoutFile), written);
  }
}

}  // namespace
}  // namespace tsq
