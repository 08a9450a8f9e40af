#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <vector>

namespace tsq {

class LedgerRowSource;

// Table model of the ledger grid in virtual mode. Model row r is grid line r + 2 (line 1,
// the heading, is the horizontal header). A line's text is asked of the source the first
// time any of its cells is drawn and kept in a small cache of recent lines, so the cost of
// a line does not depend on how many lines the result has or where the line lies.
class LedgerModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit LedgerModel(QObject* parent = nullptr);

  void SetSource(LedgerRowSource* source);
  LedgerRowSource* Source() const { return source_; }

  // Grid lines, heading included; 1 or less leaves only the heading.
  int Lines() const { return lines_; }
  void SetLines(int lines);
  int Cols() const { return cols_; }
  void SetCols(int cols);
  void SetColAlignment(int col, Qt::Alignment alignment);
  Qt::Alignment ColAlignment(int col) const;
  // Forgets every fetched line and fetches the heading again.
  void Refetch();
  void SetTotalFont(const QFont& font) { totalFont_ = font; }

  // Cells of one grid line as the grid shows them (fetched through the cache).
  QStringList LineCells(int line) const;
  QColor LineColour(int line) const;
  const QStringList& HeadingCells() const { return heading_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The grid's colour encoding (blue in the high byte) as a colour.
  static QColor FromGridColour(qint32 colour);

 signals:
  // The heading was fetched again (the source may have changed column switches meanwhile).
  void HeadingFetched();

 private:
  struct Line {
    QStringList cells;
    QColor background;
  };
  const Line& Fetch(int line) const;
  void FetchHeading();

  LedgerRowSource* source_ = nullptr;
  int lines_ = 1;
  int cols_ = 0;
  QStringList heading_;
  std::vector<Qt::Alignment> alignments_;
  QFont totalFont_;
  mutable QCache<int, Line> cache_;
};

}  // namespace tsq
