// Search, sort and filter in the result window on a result of about 100,000 rows, each set
// next to the time the window takes to fetch that result (the tree node's batch run, the rows
// loaded into the provider, the sums and the grid sized).
//
//   bench_find [FOLDER] [--materials N] [--bill-entries N]
//
// The demo database FOLDER/bench_find_<materials>_<entries>.db is made on first use. The
// report is the instant stock query expanded by batch, auxiliary property and stock (one row
// per stock, batch and material plus a subtotal row per material), run at the root node.
//   fetch        the root node clicked again: batch, rows, sums, grid
//   find         one Find for a name that only the last rows have (every row is read)
//   find, none   one Find that matches nothing (every row read, the question answered)
//   sort (query) the sort dialog's OK while the report is expanded: the node's batch runs
//                again in the user's order
//   sort (memory) the same sort on the same rows when the report is not expanded: the rows
//                are sorted where they are and the sums counted again
//   filter       查找 with two conditions (a text and a number), subtotals kept with their
//                sums; and clearing it again
// Each figure is the best of three runs.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "base/Variant.h"
#include "browse/BrowseBase.h"
#include "browse/LedgerGrid.h"
#include "browse/SearchCommands.h"
#include "db/demo/DemoDatabase.h"
#include "detail/BaseDetail.h"
#include "entry/OpenLogin.h"
#include "query/ConditionSet.h"
#include "query/ReportRequest.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"

namespace {

double BestMs(const std::function<void()>& setUp, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    setUp();
    QElapsedTimer clock;
    clock.start();
    work();
    best = std::min(best, clock.nsecsElapsed() / 1e6);
  }
  return best;
}

tsq::SearchField& Field(tsq::BrowseBase& w, const char* name) {
  for (tsq::SearchField& f : w.Search().Table())
    if (f.FieldName == QLatin1String(name)) return f;
  throw std::runtime_error(std::string("no search field ") + name);
}

void Clear(tsq::BrowseBase& w) {
  for (tsq::SearchField& f : w.Search().Table()) {
    f.SearchText.clear();
    f.FilterCondition = 0;
    f.FilterValue.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QString folder = QStringLiteral("/tmp");
  tsq::demo::DemoOptions options;
  options.materials = 20000;
  options.billEntries = 400000;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--materials") && i + 1 < args.size())
      options.materials = args[++i].toInt();
    else if (args[i] == QLatin1String("--bill-entries") && i + 1 < args.size())
      options.billEntries = args[++i].toInt();
    else
      folder = args[i];
  }
  const QString path =
      folder +
      QStringLiteral("/bench_find_%1_%2.db").arg(options.materials).arg(options.billEntries);
  try {
    if (!QFileInfo::exists(path)) {
      out << "creating " << path << " ...\n";
      out.flush();
      tsq::demo::CreateDemoDatabase(path, options);
    }
    tsq::OpenLoginOnDatabase(path, QStringLiteral("1"));
  } catch (const std::exception& e) {
    out << "bench_find: " << e.what() << "\n";
    return 1;
  }
  // Questions are answered by script (Yes), windows shown off screen.
  auto prompts = std::make_shared<tsq::ScriptedPromptService>();
  tsq::SetPrompts(prompts);
  tsq::SetWindows(std::make_shared<tsq::ScriptedWindowRunner>());

  const QDate today = QDate::currentDate();
  tsq::BrowseBase w;
  w.SetQueryType(1);
  w.SetFilter(tsq::ConditionsFromSettings(1, {QStringLiteral("ShowForbidden=1")}, today));
  w.Load();
  w.resize(1280, 720);
  w.show();
  QApplication::processEvents();
  QTreeWidgetItem* root = w.Tree().topLevelItem(0);
  if (!root) {
    out << "bench_find: the report has no tree\n";
    return 1;
  }
  const int rows = w.Detail().RecordCount();
  out << path << ": " << rows << " result rows (" << w.RecordTotal() << " records, "
      << w.Detail().SubtotalCount() << " subtotals)\n";

  const double fetch = BestMs([] {}, [&] { w.NodeClick(root); });
  auto report = [&](const char* what, double ms) {
    out << QStringLiteral("  %1 %2 ms  (%3 of the fetch)\n")
               .arg(QString::fromLatin1(what), -14)
               .arg(ms, 9, 'f', 1)
               .arg(ms / fetch, 0, 'f', 2);
    out.flush();
  };
  report("fetch", fetch);

  // A name that only the last rows carry: every row is read before it is found.
  tsq::RecordsetPtr rs = w.Detail().Result();
  const int nameField = rs->FieldIndex(QStringLiteral("FMaterialName"));
  const int numberField = rs->FieldIndex(QStringLiteral("FMaterialNumber"));
  QString lastName;
  for (int r = rs->RecordCount() - 1; r >= 0 && lastName.isEmpty(); --r)
    if (!tsq::BaseDetail::IsSubtotalNumber(rs->ValueAt(r, numberField)))
      lastName = tsq::ToText(rs->ValueAt(r, nameField)).trimmed();
  report("find", BestMs(
                     [&] {
                       Clear(w);
                       w.Search().RowsReloaded();
                       Field(w, "FMaterialName").SearchText = lastName;
                     },
                     [&] { w.frmF_FindNow(0, 0, lastName); }));
  report("find, none", BestMs(
                           [&] {
                             Clear(w);
                             Field(w, "FMaterialName").SearchText = QStringLiteral("no such name");
                           },
                           [&] { w.frmF_FindNow(1, 0, QStringLiteral("no such name")); }));

  const QString sort = QStringLiteral("FBUQty DESC,FMaterialNumber ASC");
  report("sort (query)", BestMs([&] { w.frmF_SortNow(QString()); }, [&] { w.frmF_SortNow(sort); }));

  // The same rows in a window whose report is not expanded: sorted where they are.
  tsq::BrowseBase flat;
  flat.SetQueryType(1);
  flat.SetFilter(tsq::ConditionsFromSettings(
      1,
      {QStringLiteral("ExpandByBatchNo=0"), QStringLiteral("ExpandByAuxProp=0"),
       QStringLiteral("ExpandByStock=0")},
      today));
  flat.Load();
  w.frmF_SortNow(QString());
  w.NodeClick(root);
  tsq::RecordsetPtr expanded = w.Detail().Result();
  report("sort (memory)", BestMs(
                              [&] {
                                expanded->SetSort(QString());
                                flat.Detail().TakeJournalData(QString(), expanded);
                                flat.Search().RowsReloaded();
                              },
                              [&] { flat.frmF_SortNow(sort); }));

  int shown = 0;
  report("filter", BestMs(
                       [&] {
                         Clear(w);
                         w.Search().FilterNow(0);  // every row back
                         Field(w, "FStockName").FilterCondition = tsq::SearchField::kContains;
                         Field(w, "FStockName").FilterValue = QStringLiteral("库");
                         Field(w, "FBUQty").FilterCondition = tsq::SearchField::kGreater;
                         Field(w, "FBUQty").FilterValue = QStringLiteral("100");
                       },
                       [&] { w.frmF_FilterNow(0); }));
  shown = w.RecordTotal();
  report("filter, clear", BestMs(
                              [&] {
                                Clear(w);
                                Field(w, "FStockName").FilterCondition =
                                    tsq::SearchField::kContains;
                                Field(w, "FStockName").FilterValue = QStringLiteral("库");
                                w.frmF_FilterNow(0);
                                Clear(w);
                              },
                              [&] { w.frmF_FilterNow(0); }));
  out << "  (the filter kept " << shown << " of " << rows - w.Detail().SubtotalCount()
      << " records)\n";
  w.close();
  flat.close();
  return 0;
}
