#pragma once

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

// A client-side cursor over a materialised result: every row is held in memory, so any
// position is reached in O(1). Filter and Sort change the view of the rows, not the rows;
// Clone shares the rows and has its own position, filter and sort.
//
// Values: NULL is a QVariant holding std::nullptr_t (see base/Variant.h), numbers are
// double or qlonglong, dates QDateTime, texts QString.
class Recordset {
 public:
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
  void SetAbsolutePosition(int position);
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  void Move(int offset);

  int FieldCount() const;
  const FieldInfo& Field(int index) const;
  int FieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
  // Value of the current row; throws DbError naming the field when it does not exist
  // or when there is no current row.
  QVariant Value(const QString& name) const;
  QVariant Value(int index) const;
  // Value at a row of the current view (0-based) without moving.
  QVariant ValueAt(int row, int column) const;

  // "Field op Value [AND|OR ...]"; an empty text clears the filter. Throws DbError
  // naming the part it cannot read.
  void SetFilter(const QString& filter);
  QString Filter() const;
  // "f1 ASC,f2 DESC"; stable; empty restores the original order.
  void SetSort(const QString& sort);
  QString Sort() const;

  std::shared_ptr<Recordset> Clone() const;
  const QString& Source() const;

 private:
  struct Data;
  struct View;
  std::shared_ptr<const Data> data_;
  std::unique_ptr<View> view_;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

}  // namespace tsq
