// The result window's long work other than its queries (the sort and filter in memory, the
// print, preview and PDF pages, the export) asks the thread's watch between its steps and,
// stopped, leaves what it worked on as it was: no file, no half-written file over an old one,
// the rows and their order as they were. Stops are driven through the watch (it says no at a
// given ask) or by Esc waiting in the queue before the work starts; nothing depends on time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "browse/BrowseBase.h"
#include "browse/BrowseFixture.h"
#include "browse/BusyWork.h"
#include "browse/LedgerGrid.h"
#include "browse/LedgerModel.h"
#include "browse/SearchCommands.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/TestSupport.h"
#include "db/BatchWatch.h"
#include "db/Recordset.h"
#include "print/GridPrintSource.h"
#include "print/GridPrinter.h"
#include "print/PrintSettings.h"
#include "print/PrintSettingsFile.h"
#include "query/ConditionSet.h"
#include "suite/ComponentRegistry.h"
#include "suite/export/ExportComponent.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"
#include "tools/SearchFieldTable.h"

namespace tsq {
namespace {

// A watch that says no at its `stopAt`-th ask; counts the asks and keeps the largest count
// it heard.
struct StopAt {
  explicit StopAt(int at)
      : watch([this, at](qint64 done) {
          most = std::max(most, done);
          return ++asked < at;
        }) {}
  int asked = 0;
  qint64 most = 0;
  BatchWatch watch;
};

// The files of a folder, temporary ones included.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines of made-up texts, many pages of them.
class ManyLines : public GridPrintSource {
 public:
  explicit ManyLines(int lines) : lines_(lines) {}
  std::vector<PrintColumn> Columns() const override {
    return {{1, QStringLiteral("物料代码"), 1600, Qt::AlignLeft | Qt::AlignVCenter},
            {2, QStringLiteral("数量"), 1400, Qt::AlignRight | Qt::AlignVCenter}};
  }
  int Lines() const override { return lines_; }
  void Line(int line, QStringList& cells, QColor& background) const override {
    cells = {QStringLiteral("1.%1").arg(line), QString::number(line * 0.25, 'f', 2)};
    background = QColor(Qt::white);
  }
  QFont Font() const override { return QFont(QStringLiteral("Noto Sans CJK SC"), 9); }

 private:
  int lines_;
};

class Numbered : public ExportRowSource {
 public:
  void Export_LoadData(int row, ExportRow& rowData) override {
    rowData.Add(QStringLiteral("1.%1").arg(row));
    rowData.Add(QString::number(row));
  }
};

TEST(LongWorkStop, EachWorkStopsAtItsWatchAndLeavesItsInputAsItWas) {
  test::ScratchDir dir;
  ScopedScriptedPrompts prompts;

  {
    SCOPED_TRACE("sort in memory");
    std::vector<QVariant> values;
    for (int i = 0; i < 40000; ++i) {
      values.push_back(i);
      // Texts in no order, a blank and a NULL among them.
      values.push_back(i % 97 == 0 ? QVariant::fromValue(nullptr)
                                   : QVariant(QStringLiteral("料%1").arg((i * 7919) % 40000)));
    }
    Recordset rs({{"n", FieldType::Integer}, {"name", FieldType::Text}}, values, "made up");
    rs.SetSort("n DESC");
    rs.SetAbsolutePosition(5);
    StopAt stop(3);
    EXPECT_THROW(rs.SetSort("name ASC"), WorkStopped);
    EXPECT_EQ(stop.asked, 3);
    EXPECT_EQ(rs.Sort(), "n DESC");
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    EXPECT_EQ(rs.ValueAt(0, 0).toInt(), 39999);
    EXPECT_EQ(rs.ValueAt(39999, 0).toInt(), 0);
  }

  {
    SCOPED_TRACE("PDF pages over an older file");
    const QString pdf = dir.path("pages.pdf");
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the older file");
    old.close();
    PrintSettings settings;
    settings.Title = QStringLiteral("物料库存数据");
    const ManyLines lines(6000);
    // Five asks while the columns are measured, then one before each page: the third page.
    StopAt stop(8);
    EXPECT_THROW(WriteGridPdf(lines, settings, GridPrinter::PageLayoutOf(settings), pdf),
                 WorkStopped);
    EXPECT_EQ(stop.asked, 8);
    EXPECT_EQ(stop.most, 2) << "two pages were done";
    EXPECT_EQ(Contents(pdf), "the older file");
    EXPECT_EQ(FilesIn(dir.path(".")), QStringList{"pages.pdf"});
  }

  {
    SCOPED_TRACE("export over an older file");
    const QString csv = dir.path("rows.csv");
    QFile old(csv);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    auto component = CreateComponentAs<ExportComponent>(progid::kExportComponent);
    Numbered source;
    component->SetColCount(2);
    component->SetColCaption(1, QStringLiteral("物料代码"));
    component->SetColCaption(2, QStringLiteral("数量"));
    component->SetRowCount(5000);
    component->SetRowSource(&source);
    component->SetFileName(csv);
    StopAt stop(3);
    EXPECT_FALSE(component->ExportData(QStringLiteral("即时库存")));
    EXPECT_EQ(stop.asked, 3);
    EXPECT_GT(stop.most, 0) << "the watch heard the rows written";
    EXPECT_TRUE(component->LastError().isEmpty()) << "a stop is no failure";
    EXPECT_TRUE(prompts->Texts().isEmpty()) << prompts->Texts().join('|').toStdString();
    EXPECT_EQ(Contents(csv), "older");
    EXPECT_EQ(FilesIn(dir.path(".")), QStringList({"pages.pdf", "rows.csv"}));
  }
}

// Every long work of the window looks at the input at each ask of its watch.
class Impatient {
 public:
  Impatient() { BusyWork::SetPatience(0, 0); }
  ~Impatient() { BusyWork::SetPatience(100, 300); }
  Impatient(const Impatient&) = delete;
  Impatient& operator=(const Impatient&) = delete;
};

struct LongWorkWindow : ::testing::Test {
  LongWorkWindow() : login(test::DemoDatabasePath(), 1) { SetPrintSettingsFolder(dir.path(".")); }
  ~LongWorkWindow() override { SetPrintSettingsFolder(QString()); }

  void SetUp() override {
    w = std::make_unique<BrowseBase>();
    w->SetQueryType(1);
    // No expansion: the rows are sorted in memory, not by the query.
    Dictionary conditions = DefaultStockConditions(QDate(2026, 6, 15));
    for (const char* off : {"ExpandByBatchNo=0", "ExpandByAuxProp=0", "ExpandByStock=0"})
      ApplyConditionAssignment(conditions, QString::fromLatin1(off));
    w->SetFilter(conditions);
    w->Load();
    w->show();
    QApplication::processEvents();
    ASSERT_GT(w->Grid().Rows(), 4);
  }
  void TearDown() override {
    if (w) w->close();
  }

  // Esc, waiting in the queue until the work looks at the input.
  void PressEscLater() {
    QApplication::postEvent(&w->Grid(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }
  QString Status() const { return w->findChild<QLabel*>("Status")->text(); }
  QStringList Lines() const {
    QStringList out;
    for (int line = 2; line <= w->Grid().Rows(); ++line)
      out << w->Grid().Model().LineCells(line).join('|');
    return out;
  }
  void ExpectIdle() {
    EXPECT_EQ(w->findChild<QPushButton*>("cmdCancelWork"), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w->isVisible()) << "Esc stopped the work, not the window";
    EXPECT_TRUE(login.prompts()->Texts().isEmpty())
        << login.prompts()->Texts().join('|').toStdString();
  }

  test::ScratchDir dir;
  test::ScopedViewStores stores;
  test::ScopedLogin login;
  ScopedScriptedWindows windows;
  Impatient impatient;
  std::unique_ptr<BrowseBase> w;
};

TEST_F(LongWorkWindow, EscStopsTheSortAndTheFilterAndTheRowsStay) {
  const QStringList before = Lines();
  PressEscLater();
  w->frmF_SortNow("FMaterialNumber DESC");
  EXPECT_EQ(Status(), "排序已取消");
  EXPECT_EQ(Lines(), before);
  ExpectIdle();

  w->frmF_SortNow("FMaterialNumber DESC");
  EXPECT_EQ(Status(), "就绪");
  EXPECT_NE(Lines(), before);
  const QStringList sorted = Lines();

  for (SearchField& field : w->Search().Table())
    if (field.FieldName == QLatin1String("FBUQty")) {
      field.FilterCondition = 4;  // 大于
      field.FilterValue = QStringLiteral("0");
    }
  PressEscLater();
  w->frmF_FilterNow(0);
  EXPECT_EQ(Status(), "过滤已取消");
  EXPECT_EQ(Lines(), sorted);
  EXPECT_FALSE(w->Search().Filtered());
  ExpectIdle();

  w->frmF_FilterNow(0);
  EXPECT_TRUE(Status().startsWith("符合条件的记录")) << Status().toStdString();
  EXPECT_TRUE(w->Search().Filtered());
}

TEST_F(LongWorkWindow, EscStopsTheExportAndLeavesNoFile) {
  const QString file = dir.path("stock.csv");
  login.prompts()->QueueFile(file);
  w->BarList_Click("iExport");
  // The file dialog came first; Esc reaches the work only once it writes.
  ASSERT_TRUE(QFile::exists(file)) << login.prompts()->Texts().join('|').toStdString();
  EXPECT_EQ(Status(), "就绪");
  QFile::remove(file);
  login.prompts()->Clear();

  login.prompts()->QueueFile(file);
  PressEscLater();
  w->BarList_Click("iExport");
  EXPECT_EQ(Status(), "引出已取消");
  EXPECT_EQ(FilesIn(dir.path(".")).filter(".csv"), QStringList());
  // Only the file dialog was asked: no message about a stop.
  ASSERT_EQ(login.prompts()->Requests().size(), 1u);
  EXPECT_EQ(login.prompts()->Requests()[0].kind, PromptRequest::Kind::SaveFile);
  login.prompts()->Clear();
  ExpectIdle();
}

TEST_F(LongWorkWindow, EscStopsThePreviewAndThePrintToAFile) {
  // The preview lays its pages out as it shows: Esc in the queue stops it and it closes.
  windows->Queue([](QWidget&) {});
  PressEscLater();
  w->BarList_Click("PrintView");
  EXPECT_EQ(Status(), "打印预览已取消");
  ExpectIdle();

  const QString pdf = dir.path("printed.pdf");
  windows->Queue([this, pdf](QWidget& window) {
    auto* dialog = qobject_cast<QPrintDialog*>(&window);
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(pdf);
    if (auto* name = window.findChild<QLineEdit*>("filename")) name->setText(pdf);
    dialog->accept();
    PressEscLater();
  });
  w->BarList_Click("Print");
  EXPECT_EQ(Status(), "打印已取消");
  EXPECT_EQ(FilesIn(dir.path(".")).filter(".pdf"), QStringList());
  ExpectIdle();

  windows->Queue([pdf](QWidget& window) {
    auto* dialog = qobject_cast<QPrintDialog*>(&window);
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(pdf);
    if (auto* name = window.findChild<QLineEdit*>("filename")) name->setText(pdf);
    dialog->accept();
  });
  w->BarList_Click("Print");
  EXPECT_EQ(Status(), "就绪");
  EXPECT_TRUE(QFile::exists(pdf));
}

}  // namespace
}  // namespace tsq
