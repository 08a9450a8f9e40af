#include "select/SelectColumns.h"

#include <QStringList>

namespace tsq {

namespace {

struct ColDef {
  const char16_t* caption;
  const char* field;
  qint16 index;
  qint32 type;
  const char* filter;  // "t1.#" / "t2.#": the number column, short or full
};

constexpr ColDef kCommon[] = {
    {u"物料代码", "FMaterialNumber", 1, kListColString, "t1.#"},
    {u"物料名称", "FMaterialName", 2, kListColString, "t1.FName"},
    {u"规格型号", "FMaterialMode", 3, kListColString, "t1.FModel"},
    {u"辅助属性名称", "FAuxPropName", 4, kListColString, "t6.FAuxPropName"},
};

// Position 8 is not used by the stock list.
constexpr ColDef kStock[] = {
    {u"批号", "FBatchNo", 5, kListColString, "u1.FBatchNo"},
    {u"仓库代码", "FStockNumber", 6, kListColString, "t2.#"},
    {u"仓库名称", "FStockName", 7, kListColString, "t2.FName"},
    {u"基本计量单位", "FBUUnitName", 9, kListColString, "t3.FName"},
    {u"基本单位数量", "FBUQty", 10, kListColDecimal, "u1.FQty"},
    {u"常用计量单位", "FCUUnitName", 11, kListColString, "t4.FName"},
    {u"常用单位数量", "FCUUQty", 12, kListColDecimal, ""},
    {u"保质期", "FKFPeriod", 13, kListColInteger, "u1.FKFPeriod"},
    {u"生产/采购日期", "FKFDate", 14, kListColDate, "u1.FKFDate"},
    {u"到期日", "FMaturityDate", 15, kListColDate, ""},
};

constexpr ColDef kAvail[] = {
    {u"基本计量单位", "FBUUnitName", 5, kListColString, ""},
    {u"基本单位库存数量", "FBUStockQty", 6, kListColDecimal, ""},
    {u"基本单位采购在订量", "FBUCGZDQty", 7, kListColDecimal, ""},
    {u"基本单位销售在订量", "FBUXSZDQty", 8, kListColDecimal, ""},
    {u"基本单位可用库存数量", "FBUAvailQty", 9, kListColDecimal, ""},
    {u"常用计量单位", "FCUUnitName", 10, kListColString, ""},
    {u"常用单位库存数量", "FCUStockQty", 11, kListColDecimal, ""},
    {u"常用单位采购在订量", "FCUCGZDQty", 12, kListColDecimal, ""},
    {u"常用单位销售在订量", "FCUXSZDQty", 13, kListColDecimal, ""},
    {u"常用单位可用库存数量", "FCUAvailQty", 14, kListColDecimal, ""},
};

QStringList hiddenByMode(int mode) {
  const QStringList material{"FMaterialNumber", "FMaterialName", "FMaterialMode"};
  const QStringList stock{"FStockNumber", "FStockName"};
  const QStringList place{"FSPNumber", "FSPName"};
  switch (mode) {
    case 2:
    case 7:
      return material;
    case 3:
      return stock;
    case 4:
      return material + QStringList{"FBatchNo"};
    case 5:
      return stock + place;
    case 6:
      return material + QStringList{"FBatchNo"} + stock + place;
    default:
      return {};
  }
}

void append(ListColList& cols, const ColDef& def, bool shortNumber) {
  auto col = std::make_shared<clsListCol>();
  col->ColCaption(QString::fromUtf16(def.caption));
  col->ColWidth(1000);
  col->FieldName(QString::fromLatin1(def.field));
  col->FieldType(def.type);
  col->ColIndex(def.index);
  col->Visible(1);
  QString filter = QString::fromLatin1(def.filter);
  if (filter.endsWith('#'))
    filter.replace('#', shortNumber ? QStringLiteral("FShortNumber") : QStringLiteral("FNumber"));
  // The available list's columns filter on nothing.
  if (!filter.isEmpty()) {
    col->FilterName(filter);
    col->FilterType(QStringLiteral("="));
  }
  cols.append(col);
}

}  // namespace

ListColList BuildListCols(int queryType, int showForMode, bool shortNumber) {
  ListColList cols;
  for (const ColDef& def : kCommon) append(cols, def, shortNumber);
  if (queryType == 1)
    for (const ColDef& def : kStock) append(cols, def, shortNumber);
  else
    for (const ColDef& def : kAvail) append(cols, def, shortNumber);
  for (const QString& key : hiddenByMode(showForMode))
    if (auto col = FindListCol(cols, key)) col->Visible(0);
  return cols;
}

std::shared_ptr<clsListCol> FindListCol(const ListColList& cols, const QString& fieldName) {
  for (const auto& col : cols)
    if (col->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return col;
  return nullptr;
}

const QStringList& QuantityFields() {
  static const QStringList fields{"FBUQty",      "FCUUQty",     "FBUQtyLock", "FCUUQtyLock",
                                  "FSecQty",     "FBUStockQty", "FBUCGZDQty", "FBUXSZDQty",
                                  "FBUAvailQty", "FCUStockQty", "FCUCGZDQty", "FCUXSZDQty",
                                  "FCUAvailQty"};
  return fields;
}

}  // namespace tsq
