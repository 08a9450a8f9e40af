#include "TarnStockQuery/clsFilterBrowse.h"

#include <QHash>

#include "base/Format.h"
#include "base/Variant.h"
#include "db/AppConnection.h"
#include "db/sqlite/SqliteBackend.h"
#include "entry/LoginContext.h"
#include "entry/Texts.h"
#include "select/HostFilter.h"
#include "select/SelectColumns.h"
#include "select/SelectSql.h"
#include "select/SelectTitles.h"
#include "suite/GridFormatter.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

struct clsFilterBrowse::Impl {
  LdgControl* grid = nullptr;
  qint32 queryType = 1;
  qint16 showForMode = 0;
  QString querySql;
  QString hostCondition;
  // The host condition's lines: kept from one InitiData to the next for modes that set none.
  SelectHostCondition host;
  QString hostFilter;
  ListColList cols;
  QList<Dictionary> titleInfo;
  // The stock list's batch with its rows in the list's order (StreamRecords), or "", and
  // the count of the numbers it cannot order as the list does.
  QString listOrderSql;
  QString keysBeyondAsciiSql;
  RecordsetPtr rs;
  // Where the texts of a record come from in a result's fields.
  struct Fields {
    // Per list column, its field's index (-1 when the result lacks it).
    QList<int> col;
    int qtyDecimal = -1;
    int kfPeriod = -1;
  };
  Fields fields;
  // Records handed over by the last StreamRecords (none kept).
  int streamed = 0;
  QHash<QString, long double> sums;
  std::shared_ptr<GridFormatter> formatter;

  GridFormatter& format() {
    if (!formatter) formatter = CreateComponentAs<GridFormatter>(progid::kGridFormatter);
    return *formatter;
  }

  int records() const { return rs ? rs->RecordCount() : streamed; }
  int gridRows() const { return grid ? grid->GridRows() : records() + 3; }

  Fields fieldsOf(const Recordset& result) const {
    Fields f;
    for (const auto& c : cols) f.col.append(result.FieldIndex(c->FieldName()));
    f.qtyDecimal = result.FieldIndex(QStringLiteral("FQtyDecimal"));
    f.kfPeriod = result.FieldIndex(QStringLiteral("FKFPeriod"));
    return f;
  }

  // The quantity fields whose totals the last row shows.
  const QStringList& sumFields() const {
    static const QStringList stockFields{"FBUQty", "FCUUQty", "FBUQtyLock", "FCUUQtyLock",
                                         "FSecQty"};
    static const QStringList availFields{"FBUStockQty", "FBUCGZDQty", "FBUXSZDQty", "FBUAvailQty",
                                         "FCUStockQty", "FCUCGZDQty", "FCUXSZDQty", "FCUAvailQty"};
    return queryType == 1 ? stockFields : availFields;
  }

  // The current record of `result` as the list shows it: each column's text and "|".
  QString recordText(const Recordset& result, const Fields& f) {
    QString text;
    int decimals = 0;
    if (f.qtyDecimal >= 0) {
      const QString t = ToText(result.Value(f.qtyDecimal)).trimmed();
      decimals =
          qBound(0, static_cast<int>(ToLongOr(t.isEmpty() ? QStringLiteral("0") : t, 0)), 10);
    }
    const QString qtyPattern =
        decimals == 0 ? QStringLiteral("##,#0") : QStringLiteral("##,#0.") + QString(decimals, '0');
    const bool noShelfLife = f.kfPeriod < 0 || ToLongOr(result.Value(f.kfPeriod), 0) == 0;
    for (int i = 0; i < cols.size(); ++i) {
      const int field = i < f.col.size() ? f.col[i] : -1;
      const QVariant value = field >= 0 ? result.Value(field) : QVariant();
      switch (cols[i]->FieldType()) {
        case kListColDecimal:
          text += Format(value, qtyPattern);
          break;
        case kListColDate:
          text += noShelfLife ? QString() : Format(value, QStringLiteral("YYYY-MM-DD"));
          break;
        default:
          text += format().FieldText(value, QString()).trimmed();
          break;
      }
      text += QLatin1Char('|');
    }
    return text;
  }
};

clsFilterBrowse::clsFilterBrowse() : d_(std::make_unique<Impl>()) {
  for (const QString& f : QuantityFields()) d_->sums.insert(f, 0);
}

clsFilterBrowse::~clsFilterBrowse() = default;

void clsFilterBrowse::ldg(LdgControl* grid) { d_->grid = grid; }
qint32 clsFilterBrowse::QueryType() const { return d_->queryType; }
void clsFilterBrowse::QueryType(qint32 value) { d_->queryType = value; }

bool clsFilterBrowse::InitiData(qint16 ShowForMode, DictionaryPtr& dict) {
  QString noFilter;
  return InitiData(ShowForMode, dict, noFilter);
}

bool clsFilterBrowse::InitiData(qint16 ShowForMode, DictionaryPtr& dict, QString& Filter) {
  d_->showForMode = ShowForMode;
  qint16 shortFlag = 0;
  try {
    shortFlag =
        ToInteger(GetSystemProfileValue(QStringLiteral("UseShortNumber"), QStringLiteral("IC")));
  } catch (const ConversionError&) {
    shortFlag = 0;
  }
  SetShortNumberFlag(shortFlag);
  const bool shortNumber = shortFlag != 0;
  // The host's condition goes into the batch as it stands; anything but one condition
  // (a second statement, a parenthesis that closes the batch's own) is refused here, on
  // every path that builds the list.
  const QString filterProblem = HostFilterProblem(Filter);
  if (!filterProblem.isEmpty()) {
    d_->hostFilter.clear();
    d_->querySql.clear();
    d_->listOrderSql.clear();
    ShowPrompt(Txt(filterProblem), Txt(QStringLiteral("Halden提示")), kOkOnly, PromptIcon::Warning);
    return false;
  }
  d_->hostFilter = Filter.trimmed().isEmpty() ? QString() : QStringLiteral("(") + Filter + ")";
  d_->cols = BuildListCols(d_->queryType, ShowForMode, shortNumber);

  const Dictionary host = dict ? *dict : Dictionary();
  QString refused;
  const SelectHostCondition condition = BuildHostCondition(ShowForMode, host, &refused);
  d_->querySql.clear();
  d_->listOrderSql.clear();
  d_->titleInfo.clear();
  if (!refused.isEmpty()) {
    // Nothing is prepared from values that cannot be put into the query.
    d_->host = SelectHostCondition();
    d_->hostCondition.clear();
    ShowPrompt(Txt(refused), Txt(QStringLiteral("Halden提示")), kOkOnly, PromptIcon::Warning);
    return false;
  }
  // Only modes 2..7 say what the list is restricted to; any other mode keeps the previous
  // restriction, so a host that asks again in another mode still gets the same rows.
  if (ShowForMode >= 2 && ShowForMode <= 7) d_->host = condition;
  d_->hostCondition = d_->host.Text();
  d_->titleInfo = BuildTitleInfo(*Connection(), ShowForMode, host, shortNumber);

  RightsFacts facts;
  facts.userId = GetCurrentUserID();
  facts.admin = IsAdminUser();
  facts.dataRightFree = IsDataRightFree();
  if (!facts.admin && !facts.dataRightFree) {
    facts.materialClassRight = HasItemClassRight(4);
    facts.stockClassRight = HasItemClassRight(5);
  }
  SelectBatchInput in;
  in.queryType = d_->queryType;
  in.shortNumber = shortFlag == 1;
  in.rights = BuildSelectRights(facts);
  in.host = d_->host;
  in.hostFilter = d_->hostFilter;
  if (d_->queryType == 2) {
    try {
      in.upStockWhenSave =
          ToBoolean(GetSystemProfileValue(QStringLiteral("UPSTOCKWHENSAVE"), QStringLiteral("IC")));
    } catch (const ConversionError&) {
      in.upStockWhenSave = false;
    }
  }
  d_->querySql = SelectSql(in);
  d_->listOrderSql = d_->queryType == 1 ? StockSelectSqlInListOrder(in) : QString();
  d_->keysBeyondAsciiSql = StockListKeysBeyondAsciiSql(in.shortNumber);
  return true;
}

void clsFilterBrowse::Refresh() {
  d_->rs.reset();
  d_->streamed = 0;
  d_->fields = Impl::Fields();
  if (!d_->querySql.isEmpty()) d_->rs = Connection()->ExecuteWithProtect(d_->querySql, 0, -1, 1);
  if (d_->rs) {
    // The batch leaves the rows in the database's order; a clerk looks a code up down the list.
    QStringList order;
    for (const char* field : {"FMaterialNumber", "FStockNumber", "FSPNumber", "FBatchNo"})
      if (d_->rs->FieldIndex(QString::fromLatin1(field)) >= 0) order << QString::fromLatin1(field);
    try {
      d_->rs->SetSort(order.join(QLatin1Char(',')));
    } catch (const std::exception&) {
    }
    d_->fields = d_->fieldsOf(*d_->rs);
  }
  if (d_->grid) d_->grid->SetGridRows(d_->records() + 3);
  SumQty();
  SetLdgControl();
  SetLdgCols();
  if (d_->grid) d_->grid->Rebuild();
}

namespace {

// Thrown out of the reading when the database's order cannot be the list's.
struct NotInListOrder {};

bool PlainAscii(const QVariant& value) {
  if (IsEmptyOrNull(value)) return true;
  const QString text = ToText(value);
  // As the batch tells them: a NUL ends a text for the database's character count.
  for (const QChar c : text)
    if (c.unicode() >= 0x80 || c.unicode() == 0) return false;
  return true;
}

}  // namespace

bool clsFilterBrowse::StreamRecords(const std::function<void(const QString& rowText)>& take) {
  // The host's own condition could lead the database to read the rows in another order than
  // the one the stored row keys give, and the orders of the other backends are their own.
  if (d_->listOrderSql.isEmpty() || !d_->hostFilter.isEmpty() ||
      !dynamic_cast<SqliteBackend*>(&Connection()->backend()))
    return false;
  // The numbers of materials, stocks and places: any beyond plain ASCII, whether in this
  // list or not, and the list is sorted in memory.
  const RecordsetPtr beyond = Connection()->Execute(d_->keysBeyondAsciiSql);
  if (!beyond || beyond->RecordCount() != 1 || ToLongOr(beyond->Value(0), 1) != 0) return false;
  d_->rs.reset();
  d_->streamed = 0;
  d_->fields = Impl::Fields();
  for (auto it = d_->sums.begin(); it != d_->sums.end(); ++it) it.value() = 0;
  QList<int> sumField;
  QList<long double> sum;
  bool first = true;
  try {
    Connection()->ExecuteInBlocks(d_->listOrderSql, 4096, [&](RecordsetPtr block) {
      Recordset& result = *block;
      if (first) {
        first = false;
        d_->fields = d_->fieldsOf(result);
        for (const QString& field : d_->sumFields()) {
          sumField.append(result.FieldIndex(field));
          sum.append(0);
        }
        // Rows with a batch number beyond plain ASCII come first; the list compares such texts
        // in the login's collation, which the database does not. (All four keys are looked
        // at: the numbers' check came before the batch ran.)
        if (result.RecordCount() > 0) {
          result.SetAbsolutePosition(1);
          for (const char* key : {"FMaterialNumber", "FStockNumber", "FSPNumber", "FBatchNo"}) {
            const int index = result.FieldIndex(QString::fromLatin1(key));
            if (index >= 0 && !PlainAscii(result.Value(index))) throw NotInListOrder();
          }
        }
      }
      for (int r = 1; r <= result.RecordCount(); ++r) {
        result.SetAbsolutePosition(r);
        // Added up in the list's order, as SumQty adds them.
        for (int i = 0; i < sumField.size(); ++i)
          if (sumField[i] >= 0) sum[i] += ToDoubleOr(result.Value(sumField[i]), 0);
        take(d_->recordText(result, d_->fields));
        ++d_->streamed;
      }
    });
  } catch (const NotInListOrder&) {
    d_->streamed = 0;
    d_->fields = Impl::Fields();
    return false;
  }
  if (d_->streamed > 0)
    for (int i = 0; i < sumField.size(); ++i)
      if (sumField[i] >= 0) d_->sums[d_->sumFields()[i]] = sum[i];
  if (d_->grid) d_->grid->SetGridRows(d_->streamed + 3);
  SetLdgControl();
  SetLdgCols();
  if (d_->grid) d_->grid->Rebuild();
  return true;
}

QVariant clsFilterBrowse::SetLdgControl() {
  if (d_->grid) {
    d_->grid->SetRowHeightTwips(240);
    d_->grid->SetBackColor(255, 255, 255);
    d_->grid->SetGridMode(2);
  }
  return {};
}

QVariant clsFilterBrowse::SetLdgCols() {
  if (!d_->grid) return {};
  d_->grid->SetGridCols(static_cast<qint32>(d_->cols.size()));
  for (int i = 0; i < d_->cols.size(); ++i) {
    const clsListCol& col = *d_->cols[i];
    const qint32 type = col.FieldType();
    d_->grid->SetColHidden(i + 1, col.Visible() != 1);
    d_->grid->SetColAlign(
        i + 1,
        type == kListColInteger || type == kListColDecimal || type == kListColDouble ? 1 : 0);
    d_->grid->SetColWidthTwips(i + 1, col.ColWidth());
  }
  return {};
}

QVariant clsFilterBrowse::SumQty() {
  for (auto it = d_->sums.begin(); it != d_->sums.end(); ++it) it.value() = 0;
  if (!d_->rs || d_->records() <= 0) return {};
  const Recordset& rs = *d_->rs;
  for (const QString& field : d_->sumFields()) {
    const int index = rs.FieldIndex(field);
    if (index < 0) continue;
    long double sum = 0;
    for (int r = 0; r < rs.RecordCount(); ++r) sum += ToDoubleOr(rs.ValueAt(r, index), 0);
    d_->sums[field] = sum;
  }
  return {};
}

QString clsFilterBrowse::TRowData(qint32 lRow) {
  QString text;
  if (lRow == 1) {
    QString header;
    for (const auto& col : d_->cols) {
      text += col->ColCaption() + QLatin1Char('|');
      header += col->ColCaption() + QStringLiteral("$|");
    }
    if (d_->grid)
      if (LdgControl* prepared = d_->format().PrepareHeaders(d_->grid, 1, header))
        d_->grid = prepared;
  } else if (lRow == 2) {
    text = QString(d_->cols.size(), QLatin1Char('|'));
  }
  return text;
}

QString clsFilterBrowse::DRowData(qint32 lRow) {
  qint32 colour = 0;
  return DRowData(lRow, colour);
}

QString clsFilterBrowse::DRowData(qint32 lRow, qint32& SColor) {
  (void)SColor;
  const int rows = d_->gridRows();
  QString text;
  if (lRow <= rows - 1) {
    // Any record is reached directly: a row costs the same wherever it lies.
    const int record = lRow - 3;
    // Streamed records are not kept: only the total row remains to be asked for.
    if (!d_->rs || record < 0 || record >= d_->records()) return text;
    Recordset& rs = *d_->rs;
    rs.SetAbsolutePosition(record + 1);
    return d_->recordText(rs, d_->fields);
  }
  if (lRow != rows) return text;
  bool labelled = false;
  for (const auto& col : d_->cols) {
    if (!labelled && col->Visible() != 0) {
      text += QStringLiteral("合计:");
      labelled = true;
    } else if (d_->sums.contains(col->FieldName())) {
      text += Format(static_cast<double>(d_->sums.value(col->FieldName())),
                     QStringLiteral("##,##0.0000"));
    }
    text += QLatin1Char('|');
  }
  return text;
}

std::shared_ptr<Recordset> clsFilterBrowse::rsQuery() const { return d_->rs; }
qint32 clsFilterBrowse::RecordCount() const { return d_->records(); }
QStringList clsFilterBrowse::FieldNames() const {
  QStringList names;
  if (d_->rs)
    for (int f = 0; f < d_->rs->FieldCount(); ++f) names << d_->rs->Field(f).name;
  return names;
}
Dictionary clsFilterBrowse::Record(qint32 record) const {
  Dictionary row;
  if (record < 1 || record > d_->records()) return row;
  const Recordset& rs = *d_->rs;
  for (int f = 0; f < rs.FieldCount(); ++f) {
    const QVariant value = rs.ValueAt(record - 1, f);
    row.SetValue(rs.Field(f).name, IsNull(value) ? QVariant() : value);
  }
  return row;
}
const QList<Dictionary>& clsFilterBrowse::TitleInfo() const { return d_->titleInfo; }
const QList<std::shared_ptr<clsListCol>>& clsFilterBrowse::ListCols() const { return d_->cols; }
std::shared_ptr<clsListCol> clsFilterBrowse::ListCol(const QString& fieldName) const {
  return FindListCol(d_->cols, fieldName);
}
qint16 clsFilterBrowse::ShowForMode() const { return d_->showForMode; }
QString clsFilterBrowse::QuerySql() const { return d_->querySql; }
QString clsFilterBrowse::HostCondition() const { return d_->hostCondition; }
QString clsFilterBrowse::HostFilter() const { return d_->hostFilter; }
double clsFilterBrowse::Sum(const QString& fieldName) const {
  return static_cast<double>(d_->sums.value(fieldName, 0));
}

}  // namespace tsq
