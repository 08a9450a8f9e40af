#pragma once

#include <QString>

#include "TarnStockQuery/Export.h"

namespace tsq {

// Data types of a picking column, numbered as the suite's record sets number them.
enum ListColType : qint32 {
  kListColInteger = 3,
  kListColDouble = 5,
  kListColDate = 7,
  kListColString = 8,
  kListColDecimal = 14,
};

// One column of the picking window's grid: its heading, width, the record-set field it
// shows, that field's type, the table column it filters on and whether it is shown.
// Properties only, each with a get and a put; the picking provider builds them.
class TSQ_EXPORT clsListCol {
 public:
  clsListCol();
  virtual ~clsListCol();

  QString ColCaption() const;
  void ColCaption(const QString& value);
  // Width in twips (1440 to the inch).
  double ColWidth() const;
  void ColWidth(double value);
  // The record-set field shown; also the column's key in its collection.
  QString FieldName() const;
  void FieldName(const QString& value);
  qint32 FieldType() const;
  void FieldType(qint32 value);
  // Qualified table column for filtering on this column ("" = not filterable).
  QString FilterName() const;
  void FilterName(const QString& value);
  qint16 ColIndex() const;
  void ColIndex(qint16 value);
  bool IsDefaultFilter() const;
  void IsDefaultFilter(bool value);
  QString FilterValue() const;
  void FilterValue(const QString& value);
  // "=" or "".
  QString FilterType() const;
  void FilterType(const QString& value);
  // 1 shown, 0 hidden.
  qint32 Visible() const;
  void Visible(qint32 value);

 private:
  QString colCaption_;
  double colWidth_ = 0;
  QString fieldName_;
  qint32 fieldType_ = kListColString;
  QString filterName_;
  qint16 colIndex_ = 0;
  bool isDefaultFilter_ = false;
  QString filterValue_;
  QString filterType_;
  qint32 visible_ = 1;
};

}  // namespace tsq
