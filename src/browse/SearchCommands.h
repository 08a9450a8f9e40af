#pragma once

#include <QString>
#include <functional>

#include "base/LongWork.h"
#include "browse/FindCursor.h"
#include "db/Recordset.h"
#include "tools/SearchFieldTable.h"

namespace tsq {

class BaseDetail;
class LedgerGrid;
class frmFind;

// Carries out what the search dialog asks of a result window: find the next match, sort,
// and keep only the rows that meet the filter conditions. Holds the window's own search
// field table, the find counter and the rows a filter set aside.
class SearchCommands {
 public:
  struct Hooks {
    // Whether one of the expansion keys is 1: the query itself then orders the rows.
    std::function<bool()> queryOrders;
    // The sort text the queries use now, and running the shown node's query again with
    // another one (answers whether the query ran).
    std::function<QString()> querySort;
    std::function<bool(const QString& sortText)> rerun;
    // The rows shown changed in number: titles and counts follow.
    std::function<void()> rowsChanged;
    // Runs the sort and the filter of the rows in memory as the window's long work.
    LongWorkRunner longWork;
  };

  SearchCommands(BaseDetail& detail, LedgerGrid& grid, Hooks hooks);

  SearchFieldTable& Table() { return table_; }
  void ResetTable(int queryType);

  // Opens the search dialog modally in a mode (frmFind::kSearch, kSort, kFind) on this
  // window's field table; says "当前没有数据" instead when there is nothing to act on (no rows
  // to search, or a node that shows only its sub-classes to sort).
  void OpenDialog(frmFind& dialog, int actionMode, bool nodeShowsClassesOnly);

  // Find: selects the next match; when none is left asks whether to search again. Answers
  // false when there is nothing to search in.
  bool FindNow(int fuzzy, int caseSensitive);
  // Sort by a dialog's sort text or a heading. A sort that cannot be carried out leaves
  // the rows as they were and says why.
  void SortNow(const QString& sortText);
  void HeaderSort(int col);
  // Filter: keeps the rows that meet the table's conditions (none: every row again) and
  // answers the text that tells the user what came of it. A sort or filter the user stopped
  // leaves the rows as they were (the filter answers the stop's text).
  QString FilterNow(int caseSensitive);

  // A new query replaced the rows: the filter and the find counter start over.
  void RowsReloaded();
  bool Filtered() const { return static_cast<bool>(unfiltered_); }
  const FindCursor& Cursor() const { return cursor_; }

 private:
  void ShowRows();
  // The sort arrow on the heading of the order's first field.
  void ShowSortArrow(const QString& sortText);
  void Tell(const QString& text, const QString& title);

  BaseDetail& detail_;
  LedgerGrid& grid_;
  Hooks hooks_;
  SearchFieldTable table_;
  FindCursor cursor_;
  // The rows before the filter, to bring back when it is cleared.
  RecordsetPtr unfiltered_;
  int filterCase_ = 0;
};

}  // namespace tsq
