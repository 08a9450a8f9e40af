#include "detail/BaseDetail.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>

#include "base/Format.h"
#include "base/GridLine.h"
#include "base/Variant.h"
#include "db/BatchWatch.h"
#include "detail/GridControl.h"
#include "detail/TitleExtensions.h"
#include "entry/LoginContext.h"
#include "entry/OpLog.h"
#include "entry/Texts.h"
#include "suite/ComponentRegistry.h"
#include "suite/scheme/ProfileStore.h"

namespace tsq {

namespace {

// One fixed title column: a UTF-8 caption passed through Txt, the record set field it shows and
// its TitleColumn type.
struct ColumnSpec {
  const char* caption;
  const char* field;
  qint16 type;
};

// The stock report's columns in grid order; TotalsLine writes its two totals at the places of
// FBUQty (ninth) and FCUUQty (eleventh).
constexpr std::array<ColumnSpec, 15> kStockColumns{{
    {"物料代码", "FMaterialNumber", TitleColumn::kText},
    {"物料名称", "FMaterialName", TitleColumn::kText},
    {"规格型号", "FMaterialModel", TitleColumn::kText},
    {"辅助属性", "FAuxPropName", TitleColumn::kText},
    {"批号", "FBatchNo", TitleColumn::kText},
    {"仓库代码", "FStockNumber", TitleColumn::kText},
    {"仓库名称", "FStockName", TitleColumn::kText},
    {"基本计量单位", "FBUUnitName", TitleColumn::kText},
    {"基本单位数量", "FBUQty", TitleColumn::kNumber},
    {"常用计量单位", "FCUUnitName", TitleColumn::kText},
    {"常用单位数量", "FCUUQty", TitleColumn::kNumber},
    {"生产/采购日期", "FKFDate", TitleColumn::kDate},
    {"保质期", "FKFPeriod", TitleColumn::kInteger},
    {"到期日", "FMaturityDate", TitleColumn::kDate},
    {"备注", "FNote", TitleColumn::kText},
}};

// The availability report's columns; the eight quantity columns sit at places 6 to 9 and 11 to 14,
// where TotalsLine writes its totals.
constexpr std::array<ColumnSpec, 14> kAvailColumns{{
    {"物料代码", "FMaterialNumber", TitleColumn::kText},
    {"物料名称", "FMaterialName", TitleColumn::kText},
    {"规格型号", "FMaterialModel", TitleColumn::kText},
    {"辅助属性", "FAuxPropName", TitleColumn::kText},
    {"基本计量单位", "FBUUnitName", TitleColumn::kText},
    {"基本单位库存数量", "FBUStockQty", TitleColumn::kNumber},
    {"基本单位采购在订量", "FBUCGZDQty", TitleColumn::kNumber},
    {"基本单位销售在订量", "FBUXSZDQty", TitleColumn::kNumber},
    {"基本单位可用库存量", "FBUAvailQty", TitleColumn::kNumber},
    {"常用计量单位", "FCUUnitName", TitleColumn::kText},
    {"常用单位库存数量", "FCUStockQty", TitleColumn::kNumber},
    {"常用单位采购在订量", "FCUCGZDQty", TitleColumn::kNumber},
    {"常用单位销售在订量", "FCUXSZDQty", TitleColumn::kNumber},
    {"常用单位可用库存量", "FCUAvailQty", TitleColumn::kNumber},
}};

// Quantity fields summed into the totals line, in the order it shows them.
const QStringList kStockQtyFields{"FBUQty", "FCUUQty"};
// Same order as in kAvailColumns, so totals_[i] lines up with the totals line's i-th quantity.
const QStringList kAvailQtyFields{"FBUStockQty", "FBUCGZDQty", "FBUXSZDQty", "FBUAvailQty",
                                  "FCUStockQty", "FCUCGZDQty", "FCUXSZDQty", "FCUAvailQty"};
// Quantity columns whose subtotal cells take the decimals of the totals.
const QStringList kSubtotalQtyFields{"FBUQty",     "FCUUQty",     "FBUStockQty", "FBUCGZDQty",
                                     "FBUXSZDQty", "FBUAvailQty", "FCUStockQty", "FCUCGZDQty",
                                     "FCUXSZDQty", "FCUAvailQty"};

const QString kSubtotalMark = QStringLiteral("小计");

// A negative count gives an empty string: Zeros(-1) is "" and Zeros(3) is "000".
QString Zeros(int decimals) { return QString(std::max(decimals, 0), QLatin1Char('0')); }

// Text of a field value as the grid reads it: a null gives "".
QString FieldText(const QVariant& value) {
  return IsEmptyOrNull(value) ? QString() : ToText(value);
}

// An FBal column not typed as a number: shown as a quantity with the price decimals.
bool IsPriceColumn(const TitleColumn& column) {
  // Matched case-insensitively; an FBal column typed as a number or integer renders as an ordinary
  // column of that type instead.
  return column.FieldName.compare(QLatin1String("FBal"), Qt::CaseInsensitive) == 0 &&
         column.DataType != TitleColumn::kNumber && column.DataType != TitleColumn::kInteger;
}

// IsSubtotalNumber of a cell read in place. A text holds the mark trimmed or not alike, and
// numbers, dates and nulls never hold it; anything else is read as a value by `value()`.
template <typename ReadValue>
bool HoldsSubtotalMark(const Recordset::CellRef& cell, ReadValue value) {
  switch (cell.kind) {
    case Recordset::CellRef::Kind::Text:
      return cell.text->contains(kSubtotalMark);
    case Recordset::CellRef::Kind::Other:
      return BaseDetail::IsSubtotalNumber(value());
    default:
      return false;
  }
}

// IsSubtotalNumber of a record set's cell.
bool SubtotalCell(const Recordset& rs, int row, int field) {
  // The value is read through the lambda only when the cell kind needs a conversion.
  return HoldsSubtotalMark(rs.CellAt(row, field), [&] { return rs.ValueAt(row, field); });
}

// ToDoubleOr(value, 0) of a record set's cell.
double NumberOr0(const Recordset& rs, int row, int field) {
  // Missing and null give 0, so a row lacking a quantity adds nothing to a total; only other kinds
  // pay for a QVariant conversion.
  const Recordset::CellRef cell = rs.CellAt(row, field);
  switch (cell.kind) {
    case Recordset::CellRef::Kind::Missing:
    case Recordset::CellRef::Kind::Null:
      return 0;
    case Recordset::CellRef::Kind::Number:
      return cell.number;
    case Recordset::CellRef::Kind::Integer:
      return static_cast<double>(cell.integer);
    default:
      return ToDoubleOr(rs.ValueAt(row, field), 0);
  }
}

// ToIntegerOr(value, 0) of a record set's cell.
int DecimalsOr0(const Recordset& rs, int row, int field) {
  const Recordset::CellRef cell = rs.CellAt(row, field);
  // Integers outside qint16's range give 0 rather than a truncated value; e.g. 40000 gives 0.
  if (cell.kind == Recordset::CellRef::Kind::Integer)
    return cell.integer >= std::numeric_limits<qint16>::min() &&
                   cell.integer <= std::numeric_limits<qint16>::max()
               ? static_cast<int>(cell.integer)
               : 0;
  return ToIntegerOr(rs.ValueAt(row, field), 0);
}

}  // namespace

BaseDetail::BaseDetail() = default;
BaseDetail::~BaseDetail() = default;

bool BaseDetail::IsSubtotalNumber(const QVariant& materialNumber) {
  return FieldText(materialNumber).trimmed().contains(kSubtotalMark);
}

QString BaseDetail::TotalsLabel() { return Txt(QStringLiteral("合计：")); }

void BaseDetail::SetFormatKey(int number, const QString& name) {
  formatNumber_ = number;
  formatName_ = name;
}

QString BaseDetail::FormatName() const {
  // Example: number 3 and name "Std" give "3_Std_Ldg".
  return QString::number(formatNumber_) + QLatin1Char('_') + formatName_ + QStringLiteral("_Ldg");
}

AppConnectionPtr BaseDetail::ActiveConnection() const {
  // A connection set through SetConnection wins over the suite's; with neither the answer is null
  // and callers report that no connection is open.
  if (connection_) return connection_;
  return HasConnection() ? Connection() : nullptr;
}

std::shared_ptr<ProfileStore> BaseDetail::Formats(bool forReading) {
  // A store set through SetFormatStore is reused; otherwise a new one is made on each call.
  if (formats_) return formats_;
  // The suite reads formats through its read-only component and writes them through the
  // scheme component; both reach the same store.
  return forReading ? CreateComponentAs<ProfileStore>(QString::fromLatin1(progid::kProfileRead))
                    : CreateProfile();
}

void BaseDetail::GetTitleInfo() {
  // titles_ restarts from the fixed table on each call, so repeated calls do not pile up extension
  // columns.
  titles_.clear();
  auto add = [this](const auto& table) {
    for (const ColumnSpec& spec : table)
      titles_.push_back(
          {QString::fromLatin1(spec.field), Txt(QString::fromUtf8(spec.caption)), spec.type});
  };
  if (queryType_ == kStockQuery)
    add(kStockColumns);
  else
    add(kAvailColumns);
  Dictionary extra;
  try {
    FireChangeTitle(extra);
  } catch (...) {
    FindCellFields();  // the field places follow the titles, also when an extension fails
    throw;
  }
  // Each key an extension put in the dictionary becomes a text column named by the key, with the
  // value's text as its caption.
  for (const QString& field : extra.Keys())
    titles_.push_back({field, FieldText(extra.Value(field)), TitleColumn::kText});
  FindCellFields();
  // The grid's column count follows titles_, fixed and extension columns together.
  if (ldg_) ldg_->SetCols(static_cast<int>(titles_.size()));
}

void BaseDetail::SizeGrid() {
  if (!ldg_) return;
  ldg_->SetRows(1);
  const int count = RecordCount();
  // An empty result shows a single heading line; otherwise the heading, one line per record and
  // the totals line, e.g. 10 records give 12 rows.
  ldg_->SetRows(count == 0 ? 1 : count + 2);
}

bool BaseDetail::TakeJournalData(const QString& sql, RecordsetPtr recordset, const QString& text) {
  const qint32 log = LogStart(QStringLiteral("TarnStockQuery.BaseDetail.TakeJournalData"));
  try {
    // A given record set is used as it is; only without one is the batch run.
    if (!recordset) {
      AppConnectionPtr connection = ActiveConnection();
      if (!connection) throw DbError(Txt(QStringLiteral("没有打开的数据库连接")));
      recordset = connection->ExecuteWithProtect(sql);
      // A batch whose last statement returns no rows is an empty result, not an error.
      if (!recordset) recordset = std::make_shared<Recordset>();
    }
    int subtotals = 0;
    const int numberField = recordset->FieldIndex(QStringLiteral("FMaterialNumber"));
    // Without an FMaterialNumber field no row counts as a subtotal.
    if (numberField >= 0)
      for (int row = 0; row < recordset->RecordCount(); ++row)
        if (SubtotalCell(*recordset, row, numberField)) ++subtotals;
    LogEnd(log, 0);
    // The new result replaces the old only after counting succeeded, so a throw leaves recordset_,
    // cellFields_ and the grid as they were.
    recordset_ = std::move(recordset);
    // The field places index the record set, so they are found again before SizeGrid or any line
    // is drawn.
    FindCellFields();
    subtotalCount_ = subtotals;
    SizeGrid();
    return true;
  } catch (const DbError& e) {
    LogEnd(log, 0);
    // A query the user stopped is no error to tell him about; the result stays as it was.
    if (!BatchWatch::StoppedHere())
      ShowMessage(Txt(QStringLiteral("查询数据库时出错。原因:")) + e.message(), 0);
  } catch (const std::exception& e) {
    LogEnd(log, 0);
    ShowMessage(Txt(QStringLiteral("查询数据库时出错。原因:")) + QString::fromUtf8(e.what()), 0);
  }
  return false;
}

bool BaseDetail::Refresh() {
  if (!recordset_) return false;
  try {
    AppConnectionPtr connection = ActiveConnection();
    if (!connection) throw DbError(Txt(QStringLiteral("没有打开的数据库连接")));
    // Requery runs the current result's query again; a null answer becomes an empty result rather
    // than a failure.
    RecordsetPtr fresh = connection->Requery(*recordset_);
    // TakeJournalData shows its own errors, so a false here returns without a second message.
    if (!TakeJournalData(QString(), fresh ? fresh : std::make_shared<Recordset>())) return false;
    if (ldg_) ldg_->Redraw();
    return true;
  } catch (const DbError& e) {
    ShowMessage(Txt(QStringLiteral("查询数据库时出错。原因:")) + e.message(), 0);
  } catch (const std::exception& e) {
    ShowMessage(Txt(QStringLiteral("查询数据库时出错。原因:")) + QString::fromUtf8(e.what()), 0);
  }
  return false;
}

bool BaseDetail::IsDetail(const QVariant& itemId) {
  bool numeric = false;
  // Only a value that parses whole as a 64-bit integer reaches the query, and the query text is
  // built from the parsed number.
  const qlonglong id = FieldText(itemId).trimmed().toLongLong(&numeric);
  if (!numeric) return false;
  try {
    AppConnectionPtr connection = ActiveConnection();
    if (!connection) return false;
    RecordsetPtr rs = connection->GetAnyRecordset(
        QStringLiteral("SELECT ISNULL(FDetail,0) FROM t_Item WHERE FItemID=") +
        QString::number(id));
    if (!rs || rs->RecordCount() == 0) return false;
    // A missing row or an FDetail of 0 answers false; any nonzero value answers true.
    return ToDoubleOr(rs->ValueAt(0, 0), 0) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

void BaseDetail::sumdata() {
  const QStringList& fields = queryType_ == kStockQuery ? kStockQtyFields : kAvailQtyFields;
  // Totals are reset first, so an empty or absent result still leaves one zero per quantity field.
  totals_.assign(static_cast<size_t>(fields.size()), 0.0);
  maxQtyDecimal_ = 0;
  if (!recordset_ || recordset_->RecordCount() == 0) return;
  std::vector<int> columns;
  for (const QString& field : fields) columns.push_back(recordset_->FieldIndex(field));
  const int numberField = recordset_->FieldIndex(QStringLiteral("FMaterialNumber"));
  const int decimalField = recordset_->FieldIndex(QStringLiteral("FQtyDecimal"));
  for (int row = 0; row < recordset_->RecordCount(); ++row) {
    // Subtotal rows add nothing to the totals, but their FQtyDecimal still counts toward the
    // largest decimals.
    const bool subtotal = numberField >= 0 && SubtotalCell(*recordset_, row, numberField);
    if (!subtotal)
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0) totals_[i] += NumberOr0(*recordset_, row, columns[i]);
    if (decimalField >= 0) {
      const int decimals = DecimalsOr0(*recordset_, row, decimalField);
      if (decimals > maxQtyDecimal_) maxQtyDecimal_ = decimals;
    }
  }
}

// A negative qtyDecimal_ (kAutoPrecision) takes the largest FQtyDecimal found by sumdata; e.g.
// rows with 2 and 4 give 4.
int BaseDetail::SummaryDecimals() const { return qtyDecimal_ < 0 ? maxQtyDecimal_ : qtyDecimal_; }

QString BaseDetail::FormatTotal(double value) const {
  const int decimals = SummaryDecimals();
  // With zeros hidden, the total goes through FormatQtyText from its ten-decimal text; otherwise
  // through a pattern, e.g. 3 decimals give "##,##0.000".
  if (hideZero_) return FormatQtyText(QString::number(value, 'f', 10), decimals);
  return Format(
      value, decimals > 0 ? QStringLiteral("##,##0.") + Zeros(decimals) : QStringLiteral("##,##0"));
}

QString BaseDetail::TotalsLine() const {
  std::vector<double> totals = totals_;
  // Padding to the count this line reads means that a sumdata not yet run, or run for the other
  // query type, still yields zeros.
  const size_t wanted = queryType_ == kStockQuery ? 2 : 8;
  totals.resize(wanted, 0.0);
  const QString label = TotalsLabel();
  // Stock line: eight empty cells, the label and first total sharing the ninth cell, one empty
  // cell, the second total in the eleventh, then four empty cells, fifteen in all.
  if (queryType_ == kStockQuery)
    return QStringLiteral("||||||||") + label + FormatTotal(totals[0]) + QStringLiteral("||") +
           FormatTotal(totals[1]) + QStringLiteral("||||");
  // Availability line: five empty cells, the label with the first total in the sixth, three more
  // totals, one empty cell and the last four totals, fourteen cells in all.
  QString line = QStringLiteral("|||||") + label;
  for (size_t i = 0; i < 4; ++i)
    line += (i ? QStringLiteral("|") : QString()) + FormatTotal(totals[i]);
  line += QStringLiteral("||");
  for (size_t i = 4; i < 8; ++i)
    line += (i > 4 ? QStringLiteral("|") : QString()) + FormatTotal(totals[i]);
  return line;
}

namespace {

// Whole numbers of up to fifteen digits read back from their text unchanged.
bool PlainWholeNumber(qlonglong whole, double* number) {
  // Magnitudes below 10^15 are exact as doubles, so their text and the double agree; larger ones
  // take the text path.
  if (whole <= -1000000000000000LL || whole >= 1000000000000000LL) return false;
  *number = static_cast<double>(whole);
  return true;
}

// Whether a value is a number the quantity formatting can take as it stands.
bool IsPlainNumber(const QVariant& value, double* number) {
  // Only Double, Int and LongLong count; any other type, strings and nulls included, goes through
  // its text.
  switch (value.metaType().id()) {
    case QMetaType::Double:
      *number = value.toDouble();
      return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
      return PlainWholeNumber(value.toLongLong(), number);
    default:
      return false;
  }
}

}  // namespace

void BaseDetail::FindCellFields() {
  // Cleared first, so with no result every slot stays -1 and titles holds no plans.
  cellFields_ = {};
  if (!recordset_) return;
  for (const TitleColumn& column : titles_) {
    // The same choices RenderCell makes for the column.
    const bool isFBal = IsPriceColumn(column);
    CellSlot plan;
    plan.field = recordset_->FieldIndex(column.FieldName);
    // Numeric and price follow RenderCell's first branch: kNumber columns, or FBal of another
    // type.
    plan.numeric = column.DataType == TitleColumn::kNumber || isFBal;
    plan.price = isFBal;
    plan.summaryQty = !isFBal && kSubtotalQtyFields.contains(column.FieldName);
    plan.integer = !plan.numeric && column.DataType == TitleColumn::kInteger;
    // Text plans cover only the columns RenderCell ends with trimmed text; date and integer
    // columns have their own branches.
    plan.text = !plan.numeric && column.DataType != TitleColumn::kDate &&
                column.DataType != TitleColumn::kInteger;
    cellFields_.titles.push_back(plan);
  }
  cellFields_.materialNumber = recordset_->FieldIndex(QStringLiteral("FMaterialNumber"));
  cellFields_.stockType = recordset_->FieldIndex(QStringLiteral("FStockTypeID"));
  cellFields_.qtyDecimal = recordset_->FieldIndex(QStringLiteral("FQtyDecimal"));
  cellFields_.priceDecimal = recordset_->FieldIndex(QStringLiteral("FPriceDecimal"));
}

QVariant BaseDetail::SlotValue(int slot) const {
  // A slot of -1 gives an empty QVariant, which RenderCell shows as an empty cell.
  return slot < 0 ? QVariant() : recordset_->Value(slot);
}

bool BaseDetail::CurrentIsSubtotal() const {
  const int slot = cellFields_.materialNumber;
  if (slot < 0) return false;
  return HoldsSubtotalMark(recordset_->Cell(slot), [&] { return SlotValue(slot); });
}

int BaseDetail::LineDecimalsOf(bool price, LineDecimals& line) const {
  int& decimals = price ? line.price : line.qty;
  // The first read on a line stores the decimals in `line`; later cells of the same line reuse
  // them.
  if (decimals < 0)
    decimals = ToIntegerOr(SlotValue(price ? cellFields_.priceDecimal : cellFields_.qtyDecimal), 0);
  return decimals;
}

bool BaseDetail::RenderCellInPlace(size_t column, bool subtotal, LineDecimals& line,
                                   QString* cell) const {
  const CellSlot& plan = cellFields_.titles[column];
  const int slot = plan.field;
  // A column without a field goes through RenderCell, which gets an empty value for it.
  if (slot < 0) return false;
  const Recordset::CellRef value = recordset_->Cell(slot);
  using Kind = Recordset::CellRef::Kind;
  switch (value.kind) {
    case Kind::Missing:
    case Kind::Null:
      // A missing value shows nothing in every kind of column.
      cell->clear();
      return true;
    case Kind::Text:
      // A text in a numeric, date or integer column needs RenderCell's conversion.
      if (!plan.text) return false;
      *cell = value.text->trimmed();
      return true;
    case Kind::Number:
    case Kind::Integer: {
      if (plan.numeric) {
        // RenderCell's plain numbers (whole numbers of up to fifteen digits) with the zeros
        // hidden; the rest, and the patterns of a view that shows zeros, go through it.
        if (!hideZero_) return false;
        double number = value.number;
        // Integers of sixteen or more digits fail PlainWholeNumber and go through RenderCell's
        // text path, as IsPlainNumber sends them there.
        if (value.kind == Kind::Integer && !PlainWholeNumber(value.integer, &number)) return false;
        if (number == 0) {
          cell->clear();
          return true;
        }
        const int decimals =
            subtotal && plan.summaryQty ? SummaryDecimals() : LineDecimalsOf(plan.price, line);
        *cell = FormatQtyNumber(number, decimals);
        return true;
      }
      // Integer columns render in place only integers that fit qint32; a double in an integer
      // column goes through RenderCell.
      if (plan.integer && value.kind == Kind::Integer &&
          value.integer >= std::numeric_limits<qint32>::min() &&
          value.integer <= std::numeric_limits<qint32>::max()) {
        *cell = value.integer == 0 ? QString() : QString::number(value.integer);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

QString BaseDetail::RenderCell(const TitleColumn& column, const QVariant& value, bool subtotal) {
  const bool isFBal = IsPriceColumn(column);
  if (column.DataType == TitleColumn::kNumber || isFBal) {
    double number = 0;
    // Plain numbers are formatted from the double, other values from their text, as FormatQtyText
    // below reads it.
    const bool plain = IsPlainNumber(value, &number);
    if (plain) {
      if (number == 0) return QString();
    } else {
      const QString text = FieldText(value);
      number = ToDoubleOr(value, 0);
      // Empty text, or a value that converts to 0, shows as an empty cell.
      if (text.trimmed().isEmpty() || number == 0) return QString();
    }
    const bool summaryQty = subtotal && !isFBal && kSubtotalQtyFields.contains(column.FieldName);
    int decimals;
    if (summaryQty)
      decimals = SummaryDecimals();
    else
      decimals =
          ToIntegerOr(SlotValue(isFBal ? cellFields_.priceDecimal : cellFields_.qtyDecimal), 0);
    if (hideZero_)
      return plain ? FormatQtyNumber(number, decimals) : FormatQtyText(FieldText(value), decimals);
    // Subtotal quantities use "##,##0" and other numbers "##,#0"; with 2 decimals the pattern
    // gains ".00".
    const QString head = summaryQty ? QStringLiteral("##,##0") : QStringLiteral("##,#0");
    return Format(number, decimals > 0 ? head + QLatin1Char('.') + Zeros(decimals) : head);
  }
  if (column.DataType == TitleColumn::kDate) {
    const QString text = FieldText(value).trimmed();
    if (text.isEmpty()) return QString();
    try {
      return Format(ToDate(value), QStringLiteral("YYYY-MM-DD"));
    } catch (const std::exception&) {
      return text;  // not a date: shown as it stands
    }
  }
  if (column.DataType == TitleColumn::kInteger) {
    double number = 0;
    if (IsPlainNumber(value, &number))
      return number == 0 ? QString() : QString::number(ToLongOr(value, 0));
    const QString text = FieldText(value).trimmed();
    if (text.isEmpty() || ToDoubleOr(value, 0) == 0) return QString();
    return QString::number(ToLongOr(value, 0));
  }
  return FieldText(value).trimmed();
}

QStringList BaseDetail::DRowCells(int line, qint32& colour) {
  colour = kWhite;
  if (line <= 1) return TRowCells();
  const int count = RecordCount();
  if (count == 0) return {};
  // Without a grid the rows are counted as SizeGrid would set them, count + 2.
  const int rows = ldg_ ? ldg_->Rows() : count + 2;
  if (line >= rows) return SplitGridLine(TotalsLine());
  // The record set is materialised: jumping to any record costs the same.
  recordset_->SetAbsolutePosition(std::clamp(line - 1, 1, count));
  const bool subtotal = CurrentIsSubtotal();
  // The subtotal colour comes first; a stock line whose FStockTypeID is above 500 gets the virtual
  // stock colour.
  if (subtotal)
    colour = kSubtotalColour;
  else if (queryType_ == kStockQuery && ToLongOr(SlotValue(cellFields_.stockType), 0) > 500)
    colour = kVirtualStockColour;
  QStringList cells;
  cells.reserve(static_cast<qsizetype>(titles_.size()));
  // Made anew for each line, so each line reads its own record's decimals.
  LineDecimals decimals;
  for (size_t c = 0; c < titles_.size(); ++c) {
    QString cell;
    try {
      const int slot = cellFields_.titles[c].field;
      QDate date;
      // Most cells are read where the record set keeps them; the rest as values.
      if (RenderCellInPlace(c, subtotal, decimals, &cell)) {
      } else if (titles_[c].DataType == TitleColumn::kDate && slot >= 0 &&
                 recordset_->DateOf(slot, &date)) {
        // An invalid date from DateOf shows as an empty cell.
        cell = date.isValid() ? FormatIsoDate(date) : QString();
      } else {
        cell = RenderCell(titles_[c], SlotValue(slot), subtotal);
      }
    } catch (const std::exception&) {
      // A value that cannot be read leaves its cell empty; the line is drawn regardless.
      cell.clear();
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

QString BaseDetail::DRowData(int line, qint32& colour) {
  if (line <= 1) {
    colour = kWhite;
    return TRowData(1);
  }
  const int count = RecordCount();
  const int rows = ldg_ ? ldg_->Rows() : count + 2;
  // With no records, a line past the heading goes through DRowCells, which returns no cells,
  // giving "".
  if (count > 0 && line >= rows) {
    colour = kWhite;
    return TotalsLine();
  }
  QString text;
  // Each cell is followed by "|", so a line of n cells ends with a separator.
  for (const QString& cell : DRowCells(line, colour)) text += cell + QLatin1Char('|');
  return text;
}

QStringList BaseDetail::TRowCells() {
  // Both reports keep their own hidden columns (the format name carries the query type).
  GetLdgColHideProperty();
  QStringList cells;
  for (const TitleColumn& column : titles_) cells << column.Caption;
  return cells;
}

QString BaseDetail::TRowData(int /*line*/) {
  QString text;
  for (const QString& caption : TRowCells()) text += caption + QLatin1Char('|');
  return text;
}

void BaseDetail::GetLdgColHideProperty() {
  if (!ldg_) return;
  QString stored;
  try {
    stored = Formats(true)->LoadRptFormat(GetPropsString(), kFormatReportId, FormatName());
  } catch (const std::exception&) {
    return;  // an unreadable store leaves every column as it is
  }
  QHash<QString, QString> entries;
  // Entries look like "FBUQty_Hide=1"; pieces without "=" are skipped and the first entry for a
  // name wins.
  for (const QString& entry : stored.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    const int eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString name = entry.left(eq).trimmed();
    if (!entries.contains(name)) entries.insert(name, entry.mid(eq + 1).trimmed());
  }
  // Grid columns are 1-based and map to titles_[col - 1]; only columns present in both are
  // touched.
  const int cols = std::min(ldg_->Cols(), static_cast<int>(titles_.size()));
  for (int col = 1; col <= cols; ++col) {
    const QString key = titles_[static_cast<size_t>(col - 1)].FieldName + QStringLiteral("_Hide");
    // Only the value "1" hides a column; a missing entry or any other value shows it.
    ldg_->SetColSwitch(col, entries.value(key) == QLatin1String("1"));
  }
}

void BaseDetail::SaveLdgColHideProperty() {
  if (!ldg_) return;
  // Titles are rebuilt first, so the saved names match the current columns; this also resets the
  // grid's column count.
  GetTitleInfo();
  QString text;
  const int cols = std::min(ldg_->Cols(), static_cast<int>(titles_.size()));
  for (int col = 1; col <= cols; ++col)
    text += titles_[static_cast<size_t>(col - 1)].FieldName + QStringLiteral("_Hide=") +
            (ldg_->ColSwitch(col) ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('|');
  try {
    Formats(false)->SaveRptFormat(GetPropsString(), kFormatReportId, FormatName(), text);
  } catch (const std::exception& e) {
    // A failed save is shown to the user, not thrown, and the grid keeps its switches.
    ShowMessage(Txt(QStringLiteral("列设置没有保存。原因:")) + QString::fromUtf8(e.what()), 0);
  }
}

}  // namespace tsq
