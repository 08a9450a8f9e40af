#include "query/tvwBuilder.h"

#include <stdexcept>

#include "base/SqlQuote.h"
#include "db/DbError.h"
#include "query/ConditionSet.h"
#include "query/SqlText.h"
#include "query/StockBalanceCut.h"
#include "query/StockMovements.h"

namespace tsq {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kSubtotal = QStringLiteral("小计");

QString quoted(const Dictionary& c, const QString& key) { return SqlEscape(ConditionText(c, key)); }

QString checkedId(const QString& text, const QString& nodeKey) {
  if (!IsSqlInteger(text))
    throw std::invalid_argument(
        QStringLiteral("node key '%1' does not name a node (expected gc0, gi<id> or an id)")
            .arg(nodeKey)
            .toStdString());
  return text;
}

void checkOrder(const QString& userOrder) { CheckSortList(userOrder); }

QString unitJoins() { return StockUnitJoins(); }

// Whether the rows a run keeps can be told from a month-end balance row: its conditions,
// node and rights may name the material (t1), the stock (t2) and the batch, never a bill
// (v1) or another field of a bill line.
bool answerableFromBalances(const QString& clauses) {
  if (clauses.contains(QStringLiteral("v1."), Qt::CaseInsensitive)) return false;
  QString rest = clauses;
  rest.remove(QStringLiteral("u1.FBatchNo"), Qt::CaseInsensitive);
  return !rest.contains(QStringLiteral("u1."), Qt::CaseInsensitive);
}

// A production date kept as text (opening balances, current stock), brought to the
// 'YYYY-MM-DD' form that the bill lines give: older installations and other tools stored
// '2025-03-04 00:00:00', '2025-03-04T00:00:00.000', 'Mar  4 2025 12:00AM', '2025/3/4' and
// the like, and one batch must stay one row whichever form each of its rows holds. The date
// is read as the aggregation reads it for display; a text that is no date stays as it is and
// a missing one becomes ''.
QString storedDay(const QString& column) {
  return QStringLiteral(
             "ISNULL(case when isdate(%1)=1 then Convert(varchar(10),Convert(datetime,%1),120) "
             "else %1 end,'')")
      .arg(column);
}

// Final order with subtotal rows: material code first, then the subtotal after the material's
// detail rows, then the rest of the grouping's order.
QString subtotalOrder(const QString& groupOrder, const QString& flag) {
  QString order = groupOrder;
  const int at = order.indexOf(QStringLiteral("FMaterialNumber"));
  if (at >= 0) order.insert(at, QStringLiteral("t1.FNumber,"));
  order.replace(QStringLiteral("FMaterialNumber"), flag);
  return order;
}

struct StockVariant {
  QString sumFirstLine;
  QString groupBy;
  QString order;
  bool hasAuxNumber;
};

StockVariant stockVariant(bool batch, bool aux, bool stock) {
  const QString base = QStringLiteral(
      " Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,t1.FNote,t3.FName,t4.FName,"
      "t1.FQtyDecimal,t1.FPriceDecimal");
  if (batch && aux && stock)
    return {QStringLiteral(" u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as "
                           "FStockName,t2.FTypeID as FStockTypeID,t9.FName as FAuxPropName,"
                           "t9.FNumber as FAuxPropNumber, "),
            base + QStringLiteral(",t2.FNumber,t2.FName,t2.FTypeID,u1.FBatchNo,t9.FName,"
                                  "t9.FNumber,u1.FKFPeriod,u1.FKFDate "),
            QStringLiteral(" Order By FMaterialNumber,FStockNumber,FBatchNo "), true};
  if (batch && aux)
    return {QStringLiteral(" u1.FBatchNo as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 "
                           "as FStockTypeID,t9.FNumber as FAuxPropNumber,t9.FName as "
                           "FAuxPropName, "),
            base + QStringLiteral(",u1.FBatchNo,t9.FNumber,t9.FName,u1.FKFPeriod,u1.FKFDate "),
            QStringLiteral(" Order By FMaterialNumber,FBatchNo"), true};
  if (aux && stock)
    return {QStringLiteral(" ' ' as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,"
                           "t2.FTypeID as FStockTypeID,t9.FNumber as FAuxPropNumber,t9.FName "
                           "as FAuxPropName,"),
            base + QStringLiteral(",t9.FNumber,t9.FName,t2.FNumber,t2.FName,t2.FTypeID "),
            QStringLiteral(" Order By FMaterialNumber,FStockNumber,FAuxPropName"), true};
  if (batch && stock)
    return {QStringLiteral(" u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as "
                           "FStockName,t2.FTypeID as FStockTypeID,' ' as FAuxPropName,"),
            base + QStringLiteral(",u1.FBatchNo,t2.FNumber,t2.FName,t2.FTypeID,u1.FKFPeriod,"
                                  "u1.FKFDate "),
            QStringLiteral(" Order By FMaterialNumber,FStockNumber,FBatchNo"), false};
  if (batch)
    return {QStringLiteral(" u1.FBatchNo as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 "
                           "as FStockTypeID,' ' as FAuxPropName, "),
            base + QStringLiteral(",u1.FBatchNo,u1.FKFPeriod,u1.FKFDate "),
            QStringLiteral(" Order By FMaterialNumber,FBatchNo"), false};
  if (aux)
    return {QStringLiteral(" ' ' as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 as "
                           "FStockTypeID,t9.FName as FAuxPropName,t9.FNumber as "
                           "FAuxPropNumber,"),
            base + QStringLiteral(",t9.FName,t9.FNumber "),
            QStringLiteral(" Order By FMaterialNumber,FAuxPropName"), true};
  if (stock)
    return {QStringLiteral(" ' ' as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,"
                           "t2.FTypeID as FStockTypeID,' ' as FAuxPropName,"),
            base + QStringLiteral(",t2.FNumber,t2.FName,t2.FTypeID "),
            QStringLiteral(" Order By FMaterialNumber,FStockNumber"), false};
  return {QStringLiteral(" ' ' as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 as "
                         "FStockTypeID,' ' as FAuxPropName, "),
          base + QStringLiteral(" "), QStringLiteral(" Order By FMaterialNumber"), false};
}

// The opening balances of the first period of the first year held.
const QString kFirstPeriodOfBalances = QStringLiteral(
    " and u1.FPeriod in (select min(icinvbal.fperiod) from icinvbal where FYear in (select "
    "min(fyear) from icinvbal))  And FYear in (select min(icinvbal.fyear) from icinvbal)  ");
const QString kBalanceHaving =
    QStringLiteral("  Having (sum(FBegQty)<>0 OR sum(FSecBegQty)<>0)   ");

}  // namespace

int StockTypeFilterFor(int stockType) {
  switch (stockType) {
    case 1:
      return 2;
    case 2:
      return 5;
    default:
      return 3;
  }
}

bool StockTypeShown(int filter, int typeId) {
  switch (filter) {
    case 1:
      return typeId == 501 || typeId == 502 || typeId == 503;
    case 2:
      return typeId == 500 || typeId == 20291 || typeId == 20293;
    case 4:
      return typeId == 501;
    case 5:
      return typeId == 502;
    case 6:
      return typeId == 503;
    default:
      return true;
  }
}

int StockTypeImage(int typeId) {
  switch (typeId) {
    case 500:
    case 20291:
    case 20293:
      return 16;
    case 501:
      return 21;
    case 502:
      return 17;
    case 503:
      return 22;
    default:
      return 0;
  }
}

tvwBuilder::tvwBuilder(AppConnectionPtr connection, QueryEnvironmentPtr environment)
    : connection_(std::move(connection)),
      env_(std::move(environment)),
      userId_(env_ ? env_->CurrentUserId() : 0) {}

DataRightClause tvwBuilder::RightsClause(const QString& alias) const {
  DataRightClause clause;
  const QueryEnvironment* env = env_.get();
  BuildDataRightCondition([env](int kind) { return env && env->DataRightOn(kind); }, userId_,
                          {StockRightsTable(alias)}, clause);
  return clause;
}

QString tvwBuilder::NodeClause(const QString& k) const {
  if (k.isEmpty() || k.contains(QStringLiteral("gc"))) return QString();
  const QString column = IsItemTree ? QStringLiteral("t1") : QStringLiteral("t2");
  if (k.contains(QStringLiteral("gi"))) {
    const QString id = checkedId(k.mid(2), k);
    const QString classMatch =
        IsItemTree ? QStringLiteral("FFullNumber + '.%'") : QStringLiteral("FFullNumber + '%'");
    return QStringLiteral(" AND ") + column +
           QStringLiteral(".FNumber LIKE (SELECT CASE FDetail WHEN 0 THEN ") + classMatch +
           QStringLiteral(" WHEN 1 THEN FFullNumber ELSE '' END FROM t_Item WHERE FItemID=") + id +
           QStringLiteral(")") + SqlCrLf();
  }
  return QStringLiteral(" AND ") + column + QStringLiteral(".FItemID=") + checkedId(k, k) +
         SqlCrLf();
}

QString tvwBuilder::GetDetailSql(const Dictionary& c, const QString& nodeKey,
                                 const QString& userOrder) const {
  checkOrder(userOrder);
  const bool instant = ConditionInt(c, "InstantStock") == 1;
  const DataRightClause rights = RightsClause(QStringLiteral("t2"));
  const QString start = env_->StartDate().toString(kDateFormat);
  QString dateClause;
  if (!instant)
    dateClause = QStringLiteral(" And v1.FDate>='") + start + QStringLiteral("'  And v1.FDate<'") +
                 ConditionDate(c, "Date").addDays(1).toString(kDateFormat) + QStringLiteral("' ");

  SqlText filter;
  filter.line(QStringLiteral(" Where 1=1 "));
  if (ConditionInt(c, "ShowForbidden") == 0) filter.line(QStringLiteral(" And t1.FDeleted=0"));
  if (ConditionHasText(c, "BItem"))
    filter.line(QStringLiteral(" And t1.FNumber>='") + quoted(c, "BItem") + QStringLiteral("' "));
  if (ConditionHasText(c, "EItem"))
    filter.line(QStringLiteral(" And t1.FNumber<='") + quoted(c, "EItem") + QStringLiteral("' "));
  if (ConditionHasText(c, "Model"))
    filter.line(QStringLiteral(" And t1.FModel Like '%") + quoted(c, "Model") +
                QStringLiteral("%' "));
  if (ConditionHasText(c, "IncludeNumber"))
    filter.line(QStringLiteral(" And t1.FNumber Like '%") + quoted(c, "IncludeNumber") +
                QStringLiteral("%' "));
  if (ConditionHasText(c, "IncludeName"))
    filter.line(QStringLiteral(" And t1.FName Like '%") + quoted(c, "IncludeName") +
                QStringLiteral("%' "));
  const QString materialFilter = filter.text();
  if (ConditionHasText(c, "BStock"))
    filter.line(QStringLiteral(" And t2.FNumber>='") + quoted(c, "BStock") + QStringLiteral("' "));
  if (ConditionHasText(c, "EStock"))
    filter.line(QStringLiteral(" And t2.FNumber<='") + quoted(c, "EStock") + QStringLiteral("' "));
  if (ConditionHasText(c, "BBatchNo"))
    filter.line(QStringLiteral(" And u1.FBatchNo>='") + quoted(c, "BBatchNo") +
                QStringLiteral("' "));
  if (ConditionHasText(c, "EBatchNo"))
    filter.line(QStringLiteral(" And u1.FBatchNo<='") + quoted(c, "EBatchNo") +
                QStringLiteral("' "));
  const int stockType = ConditionInt(c, "StockType");
  if (stockType == 1)
    filter.line(QStringLiteral(" And t2.FTypeID<>502 "));
  else if (stockType == 2)
    filter.line(QStringLiteral(" And t2.FTypeID= 502 "));

  const QString audit =
      env_->UpStockWhenSave() == 0 ? QStringLiteral(" And v1.FStatus>0 ") : QString();
  const QString node = NodeClause(nodeKey);
  const QString join = unitJoins() + rights.join + SqlCrLf();
  const QString rightsPart =
      rights.filter.isEmpty() ? QString() : QStringLiteral(" and ") + rights.filter;
  const QString insertFilter = join + filter.text() + rightsPart + SqlCrLf();

  // A dated run starts from the last valid month end at or before its date when everything
  // it filters on is in a balance row; otherwise it reads all history.
  std::optional<StockBalanceCut> cut;
  const StockBalanceBasis basis{env_->StartDate(), env_->UpStockWhenSave()};
  if (!instant && UseBalances && connection_ &&
      answerableFromBalances(filter.text() + node + rights.join + rights.filter)) {
    const StockBalanceState state =
        LookUpStockBalances(*connection_, basis, ConditionDate(c, "Date"), env_->Today());
    if (state.rebuildDue) NotifyStaleBalances(*connection_, basis);
    cut = state.cut;
  }

  const bool batch = ConditionInt(c, "ExpandByBatchNo") == 1;
  const bool aux = ConditionInt(c, "ExpandByAuxProp") == 1;
  const bool stock = ConditionInt(c, "ExpandByStock") == 1;
  const StockVariant variant = stockVariant(batch, aux, stock);
  const bool subtotals = userOrder.trimmed().isEmpty() && (batch || aux || stock);

  SqlText sql;
  sql.lines({QStringLiteral("Set Nocount on"), QStringLiteral("Create Table #TempInventory( "),
             QStringLiteral("                            [FItemID] [int] NOT NULL ,"),
             QStringLiteral("                            [FBatchNo] [varchar] (200)  NOT NULL ,"),
             QStringLiteral("                            [FStockID] [int] NOT NULL ,"),
             QStringLiteral("                            [FQty] [decimal](28, 10) NOT NULL ,")});
  if (cut)
    sql.line(QStringLiteral("                            [FCUQty] [decimal](28, 10) NULL ,"));
  sql.lines({QStringLiteral("                            [FKFPeriod] [int] NOT NULL Default(0),"),
             QStringLiteral("                            [FKFDate] [varchar] (255)  NOT NULL ,"),
             QStringLiteral("                            [FAuxPropID] [int] NOT NULL,"),
             QStringLiteral("                            [FSumSort] [int] NULL "),
             QStringLiteral("                             )")});

  if (instant) {
    sql.add(SqlLines(
        {QStringLiteral(
             " Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FStockID,u1.FQty,"),
         QStringLiteral(" u1.FKFPeriod,") + storedDay(QStringLiteral("u1.FKFDate")) +
             QStringLiteral(",u1.FAuxPropID,0 From ICInventory u1"),
         QStringLiteral(" left join t_Stock t2 on u1.FStockID=t2.FItemID")}));
    sql.add(insertFilter).line(QStringLiteral(" And u1.FQty<>0 "));
  } else {
    QString billDates = dateClause;
    // A batch number written in several spellings the database counts as one shows the
    // spelling of its group's first line: from the balances that would be the balance row's.
    // Such batches (a short list the triggers keep) are read from all history when the report
    // shows batches: no balance row, every line from the start, through the very scan all
    // history makes, so that their lines come in the same order.
    const bool spelt = cut && batch && cut->spellingMark > 0;
    const QString speltBatch =
        spelt ? QStringLiteral("Exists(Select 1 From ") + StockBalanceSpellingTable() +
                    QStringLiteral(
                        " sp Where sp.FItemID=u1.FItemID And sp.FBatchNo=u1.FBatchNo "
                        "And sp.FSeq<=") +
                    QString::number(cut->spellingMark) + QStringLiteral(")")
              : QString();
    if (cut) {
      // The bills after the month end while the month is valid; all of them should it have
      // gone stale since the batch was built (the balance rows then do not count either).
      const QString next = QStringLiteral("'") + cut->monthEnd.addDays(1).toString(kDateFormat) +
                           QStringLiteral("'");
      const QString valid = StockBalanceValidTest(*cut, basis);
      if (!spelt) {
        billDates =
            QStringLiteral(" And v1.FDate>=(Select Case When ") + valid + QStringLiteral(" Then ") +
            next + QStringLiteral(" Else '") + start + QStringLiteral("' End)  And v1.FDate<'") +
            ConditionDate(c, "Date").addDays(1).toString(kDateFormat) + QStringLiteral("' ");
      } else {
        // All history's date range, so that the bills are walked as all history walks them;
        // a bill before the month end only when it holds a line of such a batch (decided on
        // the bill, before its lines are read, and in a form no index takes, so that the
        // walk stays the one of the date range), and of it only those lines; every bill
        // should the month have gone stale. The day is a literal, compared as it stands on
        // every bill; the month's validity is asked once.
        billDates = dateClause + QStringLiteral(" And (Case When v1.FDate>=") + next +
                    QStringLiteral(" Then 1 When v1.FInterID In (Select FInterID From ") +
                    StockBalanceSpellingBillTable() + QStringLiteral(") Then 1 When ") + valid +
                    QStringLiteral(" Then 0 Else 1 End)=1 And (v1.FDate>=") + next +
                    QStringLiteral(" Or ") + speltBatch + QStringLiteral(" Or Not ") + valid +
                    QStringLiteral(") ");
      }
    }
    if (cut) {
      // The month end's balances, filtered as the bill lines are: by material, stock, batch
      // and the stock rights, all of which a balance row names. They come first, as the
      // lines they hold would: of texts equal under the database's comparison (a batch
      // number in other letters), a group shows the one its first row brings.
      sql.add(SqlLines(
          {QStringLiteral("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FStockID,"
                          "u1.FQty,u1.FCUQty,"),
           QStringLiteral(" u1.FKFPeriod,u1.FKFDate,u1.FAuxPropID,0 From ") + StockBalanceTable() +
               QStringLiteral(" u1"),
           QStringLiteral(" left join t_Stock t2 on u1.FStockID=t2.FItemID")}));
      sql.add(insertFilter);
      sql.line(QStringLiteral(" And u1.FMonthEnd='") + cut->dataMonth.toString(kDateFormat) +
               QStringLiteral("' And ") + StockBalanceValidTest(*cut, basis));
      if (spelt) sql.line(QStringLiteral(" And Not ") + speltBatch);
    }
    sql.add(StockBillInserts({insertFilter, audit, billDates, cut.has_value()}));
    // Opening balances carry their production date as text, exactly like the bills do, so that
    // a batch opened by a balance and moved by bills stays one row, and a balance without a
    // date gives '' instead of failing the NOT NULL column. A material without shelf life has
    // no production date, even where a balance row still holds one (written before shelf life
    // was switched off, or by an import): its batch must not split into a dated and an undated
    // row. From a month end, the stock-unit figure comes along: the quantity as the column
    // holds it over the coefficient, as the aggregation from all history divides it (the
    // quotient of the wider sum would have another scale on SQL Server).
    sql.add(SqlLines(
        {QStringLiteral("Insert Into #TempInventory Select  u1.FItemID,u1.FBatchNo,u1.FStockID,"
                        "sum(u1.FBegQty),") +
             (cut ? QStringLiteral("Convert(decimal(28,10),sum(u1.FBegQty))/max(t4.FCoefficient),")
                  : QString()),
         QStringLiteral(" u1.FKFPeriod,case isnull(t1.FISKFPeriod,0) when 0 then '' else ") +
             storedDay(QStringLiteral("u1.FKFDate")) + QStringLiteral(" end,"),
         QStringLiteral(" u1.FAuxPropID,0 From ICInvBal u1"),
         QStringLiteral(" left join t_Stock t2 on u1.FStockID=t2.FItemID")}));
    sql.add(insertFilter);
    sql.line(kFirstPeriodOfBalances +
             QStringLiteral(" Group By u1.FItemID,u1.FStockID,u1.FBatchNo,u1.FStockPlaceID,"
                            "u1.FKFDate,u1.FKFPeriod,u1.FAuxPropID,t1.fiskfperiod ") +
             kBalanceHaving);
  }

  // Aggregation. Production and maturity dates stay text: a missing date shows as a blank,
  // never as a default date that a datetime branch would turn the blank into.
  sql.line(
      QStringLiteral("Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,"
                     "' ') as FMaterialModel,t1.FNumber AS FMaterialNumber,ISNull(t1.FNote,"
                     "' ') as FNote, "));
  sql.line(
      QStringLiteral(" t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, "
                     "t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS "
                     "FCUUnitCode, "));
  if (batch) {
    sql.line(
        QStringLiteral(" ISNUll(u1.FKFPeriod,' ') as FKFPeriod,case when isdate(u1.FKFDate)=1 "
                       "then Convert(varchar(10),Convert(datetime,u1.FKFDate),120) else ' ' "
                       "end as FKFDate,"));
    sql.line(
        QStringLiteral(" Case when isdate(u1.FKFDate)=0 then ' ' else Convert(varchar(10),"
                       "DateAdd(dd,u1.FKFPeriod,u1.FKFDate),120) END AS FMaturityDate, "));
  } else {
    sql.add(QStringLiteral(" ' ' FKFPeriod,' ' FKFDate,' ' FMaturityDate,"));
  }
  sql.add(QStringLiteral(" "))
      .line(variant.sumFirstLine)
      .line(
          cut ? QStringLiteral(" Sum(u1.FQty) as FBUQty,Sum(u1.FCUQty) as FCUUQty ")
              : QStringLiteral(" Sum(u1.FQty) as FBUQty,Sum(u1.FQty/t4.FCoefficient) as FCUUQty "))
      .line(QStringLiteral(" "));
  sql.line(QStringLiteral(" Into #ReturnInventory From #TempInventory u1 "));
  sql.line(QStringLiteral(" left join t_Stock t2 on u1.FStockID=t2.FItemID"));
  sql.line(QStringLiteral(" left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  "));
  sql.add(join).add(filter.text()).add(node);
  sql.line(QStringLiteral(" ") + variant.groupBy +
           QStringLiteral(",t4.FMeasureUnitID,t4.FNumber "));
  sql.line(QStringLiteral(" Delete From #ReturnInventory Where FBUQty=0 "));

  if (ConditionInt(c, "ShowZeroStock") != 0 && nodeKey == QLatin1String("gc0")) {
    sql.line(
        QStringLiteral(" Insert Into #ReturnInventory Select t1.FItemID as FItemID,t1.FName "
                       "FMaterialName,ISNULL(t1.FModel,' ') as  FMaterialModel,t1.FNumber "
                       "FMaterialNumber,ISNUll(t1.FNote,' ') as  FNote, "));
    sql.line(QStringLiteral("t3.FName FBUUnitName,t4.FName FCUUnitName,t1.FQtyDecimal, "
                            "t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS "
                            "FCUUnitCode,0,' ',' ',' ', ' ',' ',0,' ',") +
             (variant.hasAuxNumber ? QStringLiteral("' ',0,0 ") : QStringLiteral("0,0 ")));
    sql.line(QStringLiteral(" From t_ICItem t1 "));
    sql.line(QStringLiteral(" left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID"));
    sql.line(QStringLiteral(" left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID"));
    sql.add(materialFilter);
    sql.line(
        QStringLiteral("  And t1.FItemID Not IN (Select Distinct FItemID From "
                       "#ReturnInventory) "));
  }

  QString order;
  if (subtotals) {
    sql.lines(
        {QStringLiteral("Insert Into #ReturnInventory(FItemID,FMaterialNumber,FMaterialName,FBUQty,"
                        "FCUUQty,FKFPeriod,FMaterialModel,FNote,FBatchNo,FStockTypeID,FStockName,"
                        "FStockNumber,FAuxPropName,FKFDate,FMaturityDate) "),
         QStringLiteral("select FItemID,'") + kSubtotal +
             QStringLiteral("' as FMaterialNumber, '' as FMaterialName,sum(FBUQty) as FBUQty,"
                            "sum(FCUUQty) as FCUUQty,0 as FKFPeriod,''as FMaterialModel,''as "
                            "FNote,'' as FBatchNo,0 as FStockTypeID,'' as FStockName,'' as "
                            "FStockNumber,'' as FAuxPropName,'' as FKFDate,'' as "
                            "FMaturityDate "),
         QStringLiteral("from #ReturnInventory "), QStringLiteral("group by FItemID "),
         QStringLiteral(
             "update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber "),
         QStringLiteral("from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID "),
         QStringLiteral("where M.FMaterialNumber='") + kSubtotal + QStringLiteral("' ")});
    order =
        subtotalOrder(variant.order, QStringLiteral(" case when charIndex('") + kSubtotal +
                                         QStringLiteral("',FMaterialNumber)>0 then 1 else 0 end "));
    sql.line(QStringLiteral(" Select R.* From #ReturnInventory R inner join t_ICItem t1 on "
                            "R.FItemID=t1.FItemID ") +
             order + QStringLiteral(" "));
  } else {
    order =
        userOrder.trimmed().isEmpty() ? variant.order : QStringLiteral(" Order By ") + userOrder;
    sql.line(QStringLiteral(" Select * From #ReturnInventory ") + order + QStringLiteral(" "));
  }
  sql.line(QStringLiteral("Drop Table #TempInventory "));
  sql.add(QStringLiteral("Drop Table #ReturnInventory"));
  return sql.text();
}

QString tvwBuilder::GetAvailSql(const Dictionary& c, const QString& nodeKey,
                                const QString& userOrder, const QString& caption) const {
  checkOrder(userOrder);
  const bool instant = ConditionInt(c, "InstantStock") == 1;
  const DataRightClause rights = RightsClause(QStringLiteral("t2"));
  const QString start = env_->StartDate().toString(kDateFormat);
  QString dateClause = QStringLiteral(" And v1.FDate>='") + start + QStringLiteral("'");
  QDate cutOff;
  if (instant) {
    cutOff = env_->Today().addDays(1);
  } else {
    cutOff = ConditionDate(c, "Date").addDays(1);
    dateClause +=
        QStringLiteral("  And v1.FDate<'") + cutOff.toString(kDateFormat) + QStringLiteral("' ");
  }

  QString filter = QStringLiteral(" Where 1=1 ");
  if (ConditionInt(c, "ShowForbidden") == 0) filter += QStringLiteral(" And t1.FDeleted=0");
  QString material;
  auto either = [&material](const QString& first, const QString& joiner) {
    material += material.isEmpty() ? first : joiner + first;
  };
  if (ConditionHasText(c, "BItem"))
    material += QStringLiteral(" t1.FNumber>='") + quoted(c, "BItem") + QStringLiteral("' ");
  if (ConditionHasText(c, "EItem"))
    either(QStringLiteral(" t1.FNumber<='") + quoted(c, "EItem") + QStringLiteral("' "),
           QStringLiteral(" AND"));
  if (ConditionHasText(c, "Model"))
    either(QStringLiteral(" t1.FModel Like '%") + quoted(c, "Model") + QStringLiteral("%' "),
           QStringLiteral(" OR"));
  if (ConditionHasText(c, "IncludeNumber"))
    either(
        QStringLiteral(" t1.FNumber Like '%") + quoted(c, "IncludeNumber") + QStringLiteral("%' "),
        QStringLiteral(" OR"));
  if (ConditionHasText(c, "IncludeName"))
    either(QStringLiteral(" t1.FName Like '%") + quoted(c, "IncludeName") + QStringLiteral("%' "),
           QStringLiteral(" OR"));
  if (!material.isEmpty()) filter += QStringLiteral(" AND (") + material + QStringLiteral(")");
  const QString materialFilter = filter;

  const QString expiry = ConditionInt(c, "IncludeGQ") == 0
                             ? QStringLiteral(" And ISNULL(u1.FPeriodDate,'2999-1-1')>='") +
                                   cutOff.toString(kDateFormat) + QStringLiteral("' ")
                             : QString();
  const bool upStock = env_->UpStockWhenSave() != 0;
  const QString audit = upStock ? QString() : QStringLiteral(" And v1.FStatus>0 ");
  const QString orderCheck = upStock ? QStringLiteral("v1.FCheckerID>0") : QStringLiteral(" 1=1 ");
  const QString node = NodeClause(nodeKey);
  const QString join = unitJoins() + rights.join;
  const QString rightsPart =
      rights.filter.isEmpty() ? QString() : QStringLiteral(" and ") + rights.filter;
  const bool aux = ConditionInt(c, "ExpandByAuxProp") == 1;
  const bool subtotals = userOrder.trimmed().isEmpty() && aux;

  SqlText sql;
  sql.lines(
      {QStringLiteral("Set Nocount on"), QStringLiteral("Create Table #TempInventory( "),
       QStringLiteral("                            [FItemID]    [int] NOT NULL ,"),
       QStringLiteral("                            [FAuxPropID] [int] NOT NULL,"),
       QStringLiteral("                            [FStockQty]  [decimal](28, 10) NOT NULL ,"),
       QStringLiteral("                            [FCGZDQty]   [decimal](28, 10) NOT NULL ,"),
       QStringLiteral("                            [FXSZDQty]   [decimal](28, 10) NOT NULL ,"),
       QStringLiteral("                            [FAvailQty]  [decimal](28, 10) NOT NULL ,"),
       QStringLiteral("                            [FSumSort]   [int] NULL "),
       QStringLiteral("                             )")});

  const QString outHead = QStringLiteral(
      "Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,-u1.FQty as FStockQty,0 as "
      "FCGZDQty,0 as FXSZDQty,-u1.FQty as FAvailQty,0 as FSumSort ");
  struct Bill {
    QString first;
    QString stockJoin;
    QString types;
  };
  const Bill bills[] = {
      {QStringLiteral("Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,u1.FQty as "
                      "FStockQty,0 as FCGZDQty,0 as FXSZDQty,u1.FQty as FAvailQty,0 as FSumSort"),
       QStringLiteral(" left join t_Stock t2 on u1.FDCStockID=t2.FItemID"),
       QStringLiteral(" And v1.FTranType IN (1,2,10,40,41) ")},
      {outHead, QStringLiteral(" left join t_Stock t2 on u1.FSCStockID=t2.FItemID"),
       QStringLiteral(" And v1.FTranType IN (24,41) ")},
      {outHead, QStringLiteral(" left join t_Stock t2 on u1.FDCStockID=t2.FItemID"),
       QStringLiteral(" And v1.FTranType IN (21,29,43) ")},
  };
  for (const Bill& b : bills) {
    sql.lines({b.first, QStringLiteral(" From ICStockBill v1"),
               QStringLiteral(" Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID "),
               b.stockJoin});
    sql.add(join).add(filter).line(rightsPart);
    sql.line(b.types + audit);
    sql.line(dateClause);
    sql.line(QStringLiteral(" And u1.FQty<>0 and v1.FCancellation=0 ") + expiry);
  }
  sql.lines({QStringLiteral("Insert Into #TempInventory Select  u1.FItemID,u1.FAuxPropID,"
                            "sum(u1.FBegQty) as FStockQty,0 as FCGZDQty,0 as FXSZDQty,"
                            "sum(u1.FBegQty) as FAvailQty,0 as FSumSort "),
             QStringLiteral(" From ICInvBal u1"),
             QStringLiteral(" left join t_Stock t2 on u1.FStockID=t2.FItemID")});
  sql.add(join).add(filter).line(rightsPart);
  sql.line(kFirstPeriodOfBalances +
           QStringLiteral(" Group By u1.FItemID,u1.FAuxPropID,t1.fiskfperiod ") + kBalanceHaving);

  struct Order {
    QString first;
    QString from;
    QString entries;
  };
  const Order orders[] = {
      {QStringLiteral(" Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0 as FStockQty,"
                      "(u1.FQty-u1.FStockQty) as FCGZDQty,0 as FXSZDQty,(u1.FQty-u1.FStockQty) as "
                      "FAvailQty,0 as FSumSort "),
       QStringLiteral(" From POOrder v1 "),
       QStringLiteral(" Left Join POOrderEntry u1 on u1.FInterID=v1.FInterID ")},
      {QStringLiteral(" Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0 as FStockQty,"
                      "0 as FCGZDQty,(u1.FQty-u1.FStockQty) as FXSZDQty,(u1.FStockQty-u1.FQty) as "
                      "FAvailQty,0 as FSumSort "),
       QStringLiteral(" From SEOrder v1 "),
       QStringLiteral(" Left Join SEOrderEntry u1 on u1.FInterID=v1.FInterID ")},
  };
  for (const Order& o : orders) {
    sql.lines({o.first, o.from, o.entries});
    sql.add(join).add(filter).line();
    sql.line(audit);
    sql.line(dateClause);
    sql.line(QStringLiteral(" And u1.FQty<>0 and v1.FCancellation=0 and v1.FStatus<>3 "));
    sql.line(QStringLiteral(" and ") + orderCheck);
  }

  QString sumFirst, groupBy, groupOrder;
  if (aux) {
    sumFirst = QStringLiteral(
        " u1.FAuxPropID as FAuxPropID,t9.FName as FAuxPropName, Sum(u1.FStockQty) as "
        "FBUStockQty,Sum(u1.FCGZDQty) as FBUCGZDQty,Sum(u1.FXSZDQty) as FBUXSZDQty,"
        "Sum(u1.FAvailQty) as FBUAvailQty, ");
    groupBy = QStringLiteral(
        " Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,u1.FAuxPropID,t9.FName,t3.FName,"
        "t4.FName,t1.FQtyDecimal,t1.FPriceDecimal, t4.FMeasureUnitID,t4.FNumber ");
    groupOrder = QStringLiteral(" Order By FMaterialNumber,FAuxPropName");
  } else {
    sumFirst = QStringLiteral(
        " 0 as FAuxPropID,' ' as FAuxPropName,  Sum(u1.FStockQty) as FBUStockQty,"
        "Sum(u1.FCGZDQty) as FBUCGZDQty,Sum(u1.FXSZDQty) as FBUXSZDQty,Sum(u1.FAvailQty) as "
        "FBUAvailQty, ");
    groupBy = QStringLiteral(
        " Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,t3.FName,t4.FName,t1.FQtyDecimal,"
        "t1.FPriceDecimal, t4.FMeasureUnitID,t4.FNumber ");
    groupOrder = QStringLiteral(" Order By FMaterialNumber");
  }
  sql.line(
      QStringLiteral("Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,"
                     "' ') as FMaterialModel,t1.FNumber AS FMaterialNumber,"));
  sql.line(
      QStringLiteral(" t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, "
                     "t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS "
                     "FCUUnitCode, "));
  sql.add(QStringLiteral(" "))
      .line(sumFirst)
      .line(QStringLiteral(" Sum(u1.FStockQty/t4.FCoefficient) as FCUStockQty,Sum(u1.FCGZDQty/"
                           "t4.FCoefficient) as FCUCGZDQty,Sum(u1.FXSZDQty/t4.FCoefficient) as "
                           "FCUXSZDQty,Sum(u1.FAvailQty/t4.FCoefficient) as FCUAvailQty "))
      .line(QStringLiteral(" "));
  sql.line(QStringLiteral(" Into #ReturnInventory From #TempInventory u1 "));
  sql.line(QStringLiteral(" left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  "));
  sql.add(join).add(filter).add(node).line(QStringLiteral(" ") + groupBy + QStringLiteral(" "));
  sql.line(QStringLiteral(" Delete From #ReturnInventory Where FBUAvailQty=0 "));

  if (ConditionInt(c, "ShowZeroStock") != 0) {
    sql.line(
        QStringLiteral(" Insert Into #ReturnInventory Select t1.FItemID as FItemID,t1.FName "
                       "FMaterialName,ISNULL(t1.FModel,' ') as  FMaterialModel,t1.FNumber "
                       "FMaterialNumber,"));
    sql.line(
        QStringLiteral(" t3.FName FBUUnitName,t4.FName FCUUnitName,t1.FQtyDecimal,"
                       "t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS "
                       "FCUUnitCode,0 as FAuxPropID,' ' as FAuxPropName,0,0,0,0,0,0,0,0 "));
    sql.line(QStringLiteral(" From t_ICItem t1 "));
    sql.line(QStringLiteral(" left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID"));
    sql.line(QStringLiteral(" left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID"));
    sql.add(materialFilter);
    sql.line(
        QStringLiteral("  And t1.FItemID Not IN (Select Distinct FItemID From "
                       "#ReturnInventory) "));
    if (nodeKey == QLatin1String("gc0")) {
      // the whole tree: nothing more
    } else if (nodeKey.startsWith(QStringLiteral("gi"))) {
      // Materials of this class are those whose code continues the class code after a point,
      // as the node clause selects them; without the point a class "1.01" would also take
      // the materials of "1.011", which do have stock, as zero rows.
      const int paren = caption.indexOf(QLatin1Char('('));
      const QString code = SqlEscape(paren >= 0 ? caption.left(paren) : caption);
      sql.line(QStringLiteral(" and  t1.FNumber <> '") + code +
               QStringLiteral("' and t1.FNumber like '") + code + QStringLiteral(".%' "));
    } else {
      sql.line(QStringLiteral(" and t1.FItemId = ") + checkedId(nodeKey, nodeKey));
    }
  }

  QString order;
  if (subtotals) {
    sql.lines(
        {QStringLiteral("Insert Into #ReturnInventory(FItemID,FMaterialName,FMaterialModel,"
                        "FMaterialNumber,FAuxPropID,FAuxPropName,FBUUnitName,FBUStockQty,"
                        "FBUCGZDQty,FBUXSZDQty,FBUAvailQty,FCUUnitName,FCUStockQty,"
                        "FCUCGZDQty,FCUXSZDQty,FCUAvailQty) "),
         QStringLiteral("select FItemID,' ',' ','") + kSubtotal +
             QStringLiteral("',0,' ',' ',sum(FBUStockQty) as FBUStockQty,sum(FBUCGZDQty) as "
                            "FBUCGZDQty,sum(FBUXSZDQty) as FBUXSZDQty,sum(FBUAvailQty) as "
                            "FBUAvailQty,' ',sum(FCUStockQty) as FCUStockQty,sum(FCUCGZDQty) "
                            "as FCUCGZDQty,sum(FCUXSZDQty) as FCUXSZDQty,sum(FCUAvailQty) as "
                            "FCUAvailQty "),
         QStringLiteral("from #ReturnInventory "), QStringLiteral("group by FItemID "),
         QStringLiteral(
             "update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber "),
         QStringLiteral("from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID "),
         QStringLiteral("where M.FMaterialNumber='") + kSubtotal + QStringLiteral("' ")});
    order = subtotalOrder(groupOrder, QStringLiteral("case when charIndex('") + kSubtotal +
                                          QStringLiteral("',FMaterialNumber)>0 then 1 else 0 end"));
    sql.line(QStringLiteral(" Select R.* From #ReturnInventory R inner join t_ICItem t1 on "
                            "R.FItemID=t1.FItemID ") +
             order + QStringLiteral(" "));
  } else {
    order = userOrder.trimmed().isEmpty() ? groupOrder : QStringLiteral(" Order By ") + userOrder;
    sql.line(QStringLiteral(" Select * From #ReturnInventory ") + order + QStringLiteral(" "));
  }
  sql.line(QStringLiteral("Drop Table #TempInventory "));
  sql.add(QStringLiteral("Drop Table #ReturnInventory"));
  return sql.text();
}

QString tvwBuilder::TreeClassSql(const Dictionary& c) const {
  DataRightClause rights;
  if (!IsItemTree) rights = RightsClause(QStringLiteral("t1"));
  const QString joinPart = rights.join.isEmpty() ? QString() : QStringLiteral(",") + rights.join;
  const QString filterPart =
      rights.filter.isEmpty() ? QString() : QStringLiteral(" and ") + rights.filter;
  SqlText sql;
  sql.line(
      QStringLiteral("SELECT t1.FItemID,t1.FName,t1.FNumber,t1.FParentID,t1.FLevel,t1.FDetail "
                     "FROM t_Item t1 "));
  sql.add(joinPart).line(QStringLiteral(" where 1=1 "));
  if (IsItemTree) {
    sql.add(ConditionInt(c, "ShowForbidden") != 0 ? QStringLiteral(" And ")
                                                  : QStringLiteral(" and t1.FDeleted<>1 And  "));
    sql.line(QStringLiteral("t1.FItemClassID=4 AND t1.FDetail=0 ") + filterPart);
  } else {
    sql.add(QStringLiteral(" and t1.FDeleted=0 And t1.FItemClassID=5 AND t1.FDetail=0 ") +
            filterPart);
  }
  sql.add(QStringLiteral(" Order By t1.FLevel,t1.FNumber"));
  return sql.text();
}

QString tvwBuilder::TreeStockSql(const Dictionary& c) const {
  const DataRightClause rights = RightsClause(QStringLiteral("t1"));
  const QString joinPart = rights.join.isEmpty() ? QString() : QStringLiteral(",") + rights.join;
  const QString filterPart =
      rights.filter.isEmpty() ? QString() : QStringLiteral(" and ") + rights.filter;
  SqlText sql;
  sql.add(QStringLiteral(" SELECT FLevel=1,t1.FItemID,t1.FName,t1.FTypeID,t1.FNumber,t1.FParentID "
                         "FROM t_Stock t1 ") +
          joinPart + QStringLiteral(" where 1=1 ") + filterPart);
  sql.line();
  if (ConditionHasText(c, "BStock"))
    sql.add(QStringLiteral(" And t1.FNumber>= '") + quoted(c, "BStock") + QStringLiteral("' "));
  if (ConditionHasText(c, "EStock"))
    sql.add(QStringLiteral(" And t1.FNumber<= '") + quoted(c, "EStock") + QStringLiteral("' "));
  sql.add(QStringLiteral(" Order By t1.FLevel,t1.FNumber"));
  return sql.text();
}

}  // namespace tsq
