#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace tsq {

class AppConnection;

enum class FieldType { Number, Integer, Date, Text };

struct FieldInfo {
  QString name;
  FieldType type = FieldType::Text;
};

class Recordset;
namespace recordset {
class Column;
}
using RecordsetPtr = std::shared_ptr<Recordset>;

// A client-side cursor over a materialised result: every row is held in memory, so any
// position is reached in O(1). Filter and Sort change the view of the rows, not the rows;
// Clone shares the rows and has its own position, filter and sort.
//
// Values: NULL is a QVariant holding std::nullptr_t (see base/Variant.h), numbers are
// double or qlonglong, dates QDateTime, texts QString; each value reads back with the type
// it was given. The rows are stored by column and type (see recordset/ColumnStore.h): a
// million rows of 25 columns take about 320 MB, where one QVariant per cell would take
// more than twice that. Build large results with RecordsetBuilder.
class Recordset {
 public:
  // A cell read where it is kept, for readers that go through every cell of a long result
  // and would otherwise make a QVariant of each. Missing is the Empty value, Integer both
  // integer widths; Other (a boolean or any other type) is read through Value. `text` points
  // into the record set's rows and stays valid while the record set lives.
  struct CellRef {
    enum class Kind { Missing, Null, Integer, Number, Text, Date, Other };
    Kind kind = Kind::Missing;
    qint64 integer = 0;
    double number = 0;
    const QString* text = nullptr;
  };

  Recordset();
  // rowMajorValues holds fields.size() values per row.
  Recordset(std::vector<FieldInfo> fields, std::vector<QVariant> rowMajorValues, QString source);
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Rows visible through the current filter.
  int RecordCount() const;
  bool Eof() const;  // past the last row (or no rows)
  bool Bof() const;  // before the first row (or no rows)
  // 1-based like the suite's record sets; 0 when there is no current row.
  int AbsolutePosition() const;
  // Throws DbError for a position outside 1..RecordCount(), keeping the current one.
  void SetAbsolutePosition(int position);
  void MoveFirst();
  // MoveNext at Eof and MovePrevious at Bof throw DbError, as the suite's record sets do.
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  // Moving beyond either end stops at Eof or Bof; moving on from there throws DbError.
  void Move(int offset);

  int FieldCount() const;
  const FieldInfo& Field(int index) const;
  int FieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
  // Value of the current row; throws DbError naming the field when it does not exist
  // or when there is no current row.
  QVariant Value(const QString& name) const;
  QVariant Value(int index) const;
  // The current row's date at a field that holds a date (with or without a time), as it was
  // stored, without making a date-time value of it; false for any other value.
  bool DateOf(int index, QDate* date) const;
  // Value at a row of the current view (0-based) without moving.
  QVariant ValueAt(int row, int column) const;
  // Value(index) and ValueAt(row, column) as CellRef; they throw as those do.
  CellRef Cell(int index) const;
  CellRef CellAt(int row, int column) const;

  // "Field op Value [AND|OR ...]" (the syntax is described in recordset/RowFilter.h); an
  // empty text clears the filter. Throws DbError naming the part it cannot read and keeps
  // the previous filter. Texts compare case-insensitively, trailing blanks ignored, like
  // the database's text columns. Leaves the first visible row current.
  void SetFilter(const QString& filter);
  QString Filter() const;
  // "f1 ASC,f2 DESC"; stable; empty restores the original order; NULLs sort first. An
  // unknown field or direction throws DbError and keeps the previous sort. Leaves the
  // first row current.
  void SetSort(const QString& sort);
  QString Sort() const;

  // Starts with a copy of this record set's filter and sort, on its first row.
  std::shared_ptr<Recordset> Clone() const;
  const QString& Source() const;

  // The current row's place among all rows, whatever the filter and sort; the same row
  // has the same bookmark in every clone. -1 when there is no current row.
  int Bookmark() const;
  // Makes the row with this bookmark current; throws DbError when it is not in the view.
  void SetBookmark(int bookmark);

  // Bytes held by the rows (shared by clones), for memory figures.
  std::size_t MemoryBytes() const;

  struct Data;

 private:
  friend class RecordsetBuilder;
  explicit Recordset(std::shared_ptr<const Data> data);
  struct View;
  // Recomputes the visible rows from the view's filter and sort.
  static void Refresh(const Data& data, View& view);
  int CurrentRow() const;        // data row of the current position; throws when there is none
  int StoredRow(int row) const;  // data row of a row of the view; throws outside it

  std::shared_ptr<const Data> data_;
  std::unique_ptr<View> view_;
};

// Builds a record set value by value, row-major, straight into its column storage, so a
// large result never exists as one QVariant per cell. Used by the database backends.
class RecordsetBuilder {
 public:
  RecordsetBuilder(std::vector<FieldInfo> fields, QString source);
  ~RecordsetBuilder();
  RecordsetBuilder(const RecordsetBuilder&) = delete;
  RecordsetBuilder& operator=(const RecordsetBuilder&) = delete;

  void Reserve(int rows);
  // A backend may learn a field's type only from its first value that is not NULL.
  void SetFieldType(int field, FieldType type);
  // Each call fills the next field of the current row; after the last field the next
  // call starts a new row.
  void Add(const QVariant& value);
  void AddNull();
  void AddInteger(qlonglong value);
  void AddNumber(double value);
  void AddText(const QString& value);
  // A text as UTF-8 bytes, decoded once for a run of equal texts down its column.
  void AddTextUtf8(const char* bytes, int size);
  void AddDateTime(const QDateTime& value);
  int RowCount() const;
  // Throws DbError when the last row is incomplete. The builder is spent afterwards.
  RecordsetPtr Build();

 private:
  recordset::Column& NextColumn();
  std::shared_ptr<Recordset::Data> data_;
  std::size_t next_ = 0;
};

}  // namespace tsq
