#include "browse/SearchCommands.h"

#include "base/Format.h"
#include "browse/HeadingHeader.h"
#include "browse/LedgerGrid.h"
#include "browse/ResultFilter.h"
#include "browse/SortText.h"
#include "db/DbError.h"
#include "detail/BaseDetail.h"
#include "entry/Texts.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"
#include "tools/frmFind.h"

namespace tsq {

namespace {
const char* const kTitleColon = "Halden提示：";
}  // namespace

SearchCommands::SearchCommands(BaseDetail& detail, LedgerGrid& grid, Hooks hooks)
    : detail_(detail), grid_(grid), hooks_(std::move(hooks)) {}

void SearchCommands::ResetTable(int queryType) {
  table_ = SearchFieldsFor(queryType);
  cursor_.Reset();
}

void SearchCommands::OpenDialog(frmFind& dialog, int actionMode, bool nodeShowsClassesOnly) {
  // Each command says "当前没有数据" under its own title when there is nothing to act on.
  if (actionMode == frmFind::kSearch) {
    // A cleared grid (a node that runs no query) has nothing to search either.
    RecordsetPtr rs = detail_.Result();
    if (!rs || rs->RecordCount() == 0 || grid_.Rows() < 2) {
      Tell(Txt(QStringLiteral("当前没有数据")), Txt(QStringLiteral("Halden提示:")));
      return;
    }
  } else if (actionMode == frmFind::kSort && nodeShowsClassesOnly) {
    Tell(Txt(QStringLiteral("当前没有数据")), Txt(QString::fromUtf8(kTitleColon)));
    return;
  }
  dialog.SetActionMode(actionMode);
  dialog.SetFieldTable(&table_);
  dialog.Load();
  Windows().RunModal(dialog);
}

void SearchCommands::Tell(const QString& text, const QString& title) {
  ShowPrompt(text, title, kOkOnly, PromptIcon::Information);
}

void SearchCommands::RowsReloaded() {
  unfiltered_.reset();
  cursor_.Reset();
  // New rows are in the query's order: the user's order when the query took it, else none.
  const bool queryOrders = hooks_.queryOrders && hooks_.queryOrders();
  ShowSortArrow(queryOrders && hooks_.querySort ? hooks_.querySort() : QString());
}

void SearchCommands::ShowSortArrow(const QString& sortText) {
  auto* header = qobject_cast<HeadingHeader*>(grid_.horizontalHeader());
  if (!header) return;
  // The arrow goes on the first field of the order ("FName DESC, FNumber").
  const QString first = sortText.section(QLatin1Char(','), 0, 0).trimmed();
  QString field = first.section(QLatin1Char(' '), 0, 0);
  if (field.startsWith(QLatin1Char('[')) && field.endsWith(QLatin1Char(']')))
    field = field.mid(1, field.size() - 2);
  const bool descending =
      first.section(QLatin1Char(' '), 1, 1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) ==
      0;
  int section = -1;
  for (size_t i = 0; i < table_.size() && !field.isEmpty(); ++i)
    if (table_[i].FieldName.compare(field, Qt::CaseInsensitive) == 0) {
      section = static_cast<int>(i);
      break;
    }
  header->SetSortArrow(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void SearchCommands::ShowRows() {
  detail_.sumdata();
  grid_.Redraw();
  if (hooks_.rowsChanged) hooks_.rowsChanged();
}

bool SearchCommands::FindNow(int fuzzy, int caseSensitive) {
  RecordsetPtr rs = detail_.Result();
  if (!rs) return false;
  RowConditions conditions;
  try {
    conditions = RowConditions::ForSearch(table_, *rs, fuzzy == 1, caseSensitive == 1);
  } catch (const ConditionError& e) {
    Tell(e.message(), Txt(QString::fromUtf8(kTitleColon)));
    return true;
  }
  const int position = cursor_.Next(*rs, conditions);
  if (position > 0) {
    rs->SetAbsolutePosition(position);
    grid_.SetRow(position + 1);
    return true;
  }
  const int answer =
      ShowPrompt(Txt(QStringLiteral("你已搜索完全部记录,但没有找到相应的下一个记录!是否重新搜索?")),
                 Txt(QString::fromUtf8(kTitleColon)), kYesNo, PromptIcon::Information);
  if (answer == kAnswerYes && !rs->Filter().isEmpty()) {
    rs->SetFilter(QString());
    ShowRows();
  }
  return true;
}

void SearchCommands::SortNow(const QString& sortText) {
  if (hooks_.queryOrders && hooks_.queryOrders()) {
    // The query orders the rows (and leaves out subtotals under a user order): run it again.
    const bool wasFiltered = Filtered();
    if (!hooks_.rerun || !hooks_.rerun(sortText)) return;
    if (wasFiltered) FilterNow(filterCase_);
    ShowSortArrow(sortText);
    return;
  }
  RecordsetPtr rs = detail_.Result();
  if (!rs) return;
  try {
    LongWork kind{Txt(QStringLiteral("正在排序 %1 行"))
                      .arg(Format(static_cast<double>(rs->RecordCount()), QStringLiteral("#,##0"))),
                  QString(), Txt(QStringLiteral("排序已取消"))};
    // The record set keeps its previous order when it refuses a sort or is stopped.
    if (!RunLongWork(hooks_.longWork, kind, [&rs, &sortText] { rs->SetSort(sortText); })) return;
  } catch (const std::exception& e) {
    Tell(Txt(QStringLiteral("不能按所选的列排序。原因:")) + QString::fromUtf8(e.what()),
         Txt(QString::fromUtf8(kTitleColon)));
    return;
  }
  ShowRows();
  ShowSortArrow(sortText);
}

void SearchCommands::HeaderSort(int col) {
  if (col < 1 || col > static_cast<int>(table_.size())) return;
  const QString field = table_[static_cast<size_t>(col - 1)].FieldName;
  QString current;
  if (hooks_.queryOrders && hooks_.queryOrders()) {
    current = hooks_.querySort ? hooks_.querySort() : QString();
  } else if (RecordsetPtr rs = detail_.Result()) {
    current = rs->Sort();
  }
  SortNow(HeaderSortText(current, field));
}

QString SearchCommands::FilterNow(int caseSensitive) {
  RecordsetPtr shown = detail_.Result();
  // A grid cleared for a node that runs no query still leaves the last rows in the provider:
  // they are not what the user sees and are not brought back by a filter.
  if (!unfiltered_ && (!shown || grid_.Rows() < 2)) return Txt(QStringLiteral("当前没有数据"));
  // Conditions always apply to every row the query returned, not to what an earlier filter
  // left; the order the user gave the rows since then is kept.
  RecordsetPtr all = unfiltered_ ? unfiltered_ : shown;
  RowConditions conditions;
  try {
    conditions = RowConditions::ForFilter(table_, *all, caseSensitive == 1);
  } catch (const ConditionError& e) {
    Tell(e.message(), Txt(QString::fromUtf8(kTitleColon)));
    return e.message();
  }
  FilteredResult kept;
  const LongWork kind{Txt(QStringLiteral("正在过滤")), Txt(QStringLiteral("已查 %1 行")),
                      Txt(QStringLiteral("过滤已取消"))};
  const bool done = RunLongWork(hooks_.longWork, kind, [&] {
    if (unfiltered_ && shown && all->Sort() != shown->Sort()) {
      try {
        all->SetSort(shown->Sort());
      } catch (const DbError&) {
      }
    }
    if (!conditions.Empty()) kept = FilterResult(*all, conditions);
  });
  // Stopped: the rows shown, the filter in force and the find counter stay.
  if (!done) return kind.stopped;
  filterCase_ = caseSensitive;
  cursor_.Reset();
  if (conditions.Empty()) {
    if (unfiltered_) {
      unfiltered_.reset();
      detail_.TakeJournalData(QString(), all);
      ShowRows();
    }
    int details = 0;
    for (int row = 0, n = all->RecordCount(),
             f = all->FieldIndex(QStringLiteral("FMaterialNumber"));
         row < n; ++row)
      if (f < 0 || !BaseDetail::IsSubtotalNumber(all->ValueAt(row, f))) ++details;
    return Txt(QStringLiteral("没有过滤条件，显示全部 %1 条记录。")).arg(details);
  }
  unfiltered_ = all;
  detail_.TakeJournalData(QString(), kept.rows);
  ShowRows();
  return Txt(QStringLiteral("符合条件的记录：%1 条（共 %2 条）。"))
      .arg(kept.matched)
      .arg(kept.total);
}

}  // namespace tsq
