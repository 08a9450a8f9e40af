#include "tools/SearchFieldTable.h"

#include "entry/Texts.h"

namespace tsq {

namespace {

struct Spec {
  const char* caption;
  const char* field;
  int type;
  int lookupClass;
  int lookupDisplay;
};

constexpr Spec kStock[] = {
    {"物料代码", "FMaterialNumber", SearchField::kText, 4, 1},
    {"物料名称", "FMaterialName", SearchField::kText, 4, 2},
    {"规格型号", "FMaterialModel", SearchField::kText, 0, 0},
    {"辅助属性名称", "FAuxPropName", SearchField::kText, 0, 0},
    {"批号", "FBatchNo", SearchField::kText, 0, 0},
    {"仓库代码", "FStockNumber", SearchField::kText, 5, 1},
    {"仓库名称", "FStockName", SearchField::kText, 5, 2},
    {"基本计量单位", "FBUUnitName", SearchField::kText, 0, 0},
    {"基本单位数量", "FBUQty", SearchField::kNumber, 0, 0},
    {"常用计量单位", "FCUUnitName", SearchField::kText, 0, 0},
    {"常用单位数量", "FCUUQty", SearchField::kNumber, 0, 0},
    {"生产/采购日期", "FKFDate", SearchField::kDate, 0, 0},
    {"保质期", "FKFPeriod", SearchField::kInteger, 0, 0},
    {"到期日", "FMaturityDate", SearchField::kDate, 0, 0},
    {"备注", "FNote", SearchField::kText, 0, 0},
};

constexpr Spec kAvail[] = {
    {"物料代码", "FMaterialNumber", SearchField::kText, 4, 1},
    {"物料名称", "FMaterialName", SearchField::kText, 4, 2},
    {"规格型号", "FMaterialModel", SearchField::kText, 0, 0},
    {"辅助属性", "FAuxPropName", SearchField::kText, 0, 0},
    {"基本计量单位", "FBUUnitName", SearchField::kText, 0, 0},
    {"基本单位库存数量", "FBUStockQty", SearchField::kNumber, 0, 0},
    {"基本单位采购在订量", "FBUCGZDQty", SearchField::kNumber, 0, 0},
    {"基本单位销售在订量", "FBUXSZDQty", SearchField::kNumber, 0, 0},
    {"基本单位可用库存量", "FBUAvailQty", SearchField::kNumber, 0, 0},
    {"常用计量单位", "FCUUnitName", SearchField::kText, 0, 0},
    {"常用单位库存数量", "FCUStockQty", SearchField::kNumber, 0, 0},
    {"常用单位采购在订量", "FCUCGZDQty", SearchField::kNumber, 0, 0},
    {"常用单位销售在订量", "FCUXSZDQty", SearchField::kNumber, 0, 0},
    {"常用单位可用库存量", "FCUAvailQty", SearchField::kNumber, 0, 0},
};

template <std::size_t N>
SearchFieldTable Build(const Spec (&specs)[N]) {
  SearchFieldTable table;
  table.reserve(N);
  for (const Spec& s : specs) {
    SearchField f;
    f.FieldName = QString::fromLatin1(s.field);
    f.Caption = Txt(QString::fromUtf8(s.caption));
    f.DataType = s.type;
    f.LookupClass = s.lookupClass;
    f.LookupDisplay = s.lookupDisplay;
    table.push_back(f);
  }
  // The first row starts as "left blank", so a sort confirmed without touching it keeps -1.
  if (!table.empty()) table.front().SortChoice = -1;
  return table;
}

}  // namespace

SearchFieldTable SearchFieldsFor(int queryType) {
  return queryType == 1 ? Build(kStock) : Build(kAvail);
}

}  // namespace tsq
