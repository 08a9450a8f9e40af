/*
 * Holds one list column's settings as pairs of same-named accessors: the const overload reads a
 * field and the overload taking a value writes it. No value is checked or converted, so whatever
 * is set comes back unchanged.
 */
#include "TarnStockQuery/clsListCol.h"

namespace tsq {

clsListCol::clsListCol() = default;
clsListCol::~clsListCol() = default;

// Getters return the QString by value, so changing the returned text leaves the stored caption as
// it was.
QString clsListCol::ColCaption() const { return colCaption_; }
void clsListCol::ColCaption(const QString& value) { colCaption_ = value; }
double clsListCol::ColWidth() const { return colWidth_; }
void clsListCol::ColWidth(double value) { colWidth_ = value; }
QString clsListCol::FieldName() const { return fieldName_; }
void clsListCol::FieldName(const QString& value) { fieldName_ = value; }
qint32 clsListCol::FieldType() const { return fieldType_; }
void clsListCol::FieldType(qint32 value) { fieldType_ = value; }
QString clsListCol::FilterName() const { return filterName_; }
void clsListCol::FilterName(const QString& value) { filterName_ = value; }
qint16 clsListCol::ColIndex() const { return colIndex_; }
void clsListCol::ColIndex(qint16 value) { colIndex_ = value; }
bool clsListCol::IsDefaultFilter() const { return isDefaultFilter_; }
void clsListCol::IsDefaultFilter(bool value) { isDefaultFilter_ = value; }
QString clsListCol::FilterValue() const { return filterValue_; }
void clsListCol::FilterValue(const QString& value) { filterValue_ = value; }
QString clsListCol::FilterType() const { return filterType_; }
void clsListCol::FilterType(const QString& value) { filterType_ = value; }
// Visible is a 32-bit integer, not a bool, so values other than 0 and 1 are stored and returned as
// set.
qint32 clsListCol::Visible() const { return visible_; }
void clsListCol::Visible(qint32 value) { visible_ = value; }

}  // namespace tsq
