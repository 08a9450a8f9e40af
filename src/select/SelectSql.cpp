#include "select/SelectSql.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "query/SqlText.h"

namespace tsq {

namespace {

const QString& crlf() { return SqlCrLf(); }

bool inInt32(double v) {
  return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// "<key> 的值 '<value>' 不是整数" names the key the host filled wrongly.
QString notWhole(const QString& key, const QVariant& value) {
  QString shown;
  if (IsEmpty(value))
    shown = QStringLiteral("（空）");
  else if (IsNull(value))
    shown = QStringLiteral("Null");
  else
    shown = value.toString();
  return QStringLiteral("选择条件 %1 的值“%2”不是整数，不能查询。").arg(key, shown);
}

QString userTest(const QString& alias, int user) {
  return QStringLiteral(
             " And (%1.FUserID=%2 OR %1.FUserID IN (Select FGroupID From t_Group "
             "Where FGroupID <> 0 And FUserID=%2 )))")
      .arg(alias)
      .arg(user);
}

// One side's rights test. With the class right a rights row names a class (or the item
// itself); the class covers the items whose code continues its code after a point, as the
// look-ups and the report's class nodes read a class.
QString rightsTest(int type, const QString& table, const QString& itemAlias,
                   const QString& rightAlias, bool classRight, int user) {
  SqlText sql;
  if (classRight) {
    sql.line(QStringLiteral("AND EXISTS (Select 1 From t_ItemRight %1 inner join t_Item %2 on "
                            "%1.FItemID=%2.FItemID")
                 .arg(rightAlias, itemAlias));
    sql.line(QStringLiteral(" Where %1.FTypeID=%2 And (%3.FNumber=%4.FNumber Or %3.FNumber like "
                            "%4.FNumber+'.%')")
                 .arg(rightAlias)
                 .arg(type)
                 .arg(table, itemAlias));
  } else {
    sql.line(QStringLiteral("AND EXISTS (Select 1 From t_ItemRight %1 Where %1.FItemID=%2.FItemID "
                            "And %1.FTypeID=%3")
                 .arg(rightAlias, table)
                 .arg(type));
  }
  sql.line(userTest(rightAlias, user));
  return sql.text();
}

}  // namespace

QString SelectHostCondition::Text() const {
  QString text;
  for (const HostLine& l : lines) text += l.text;
  return text;
}

QString SelectHostCondition::Side(bool stockSide) const {
  QString text;
  for (const HostLine& l : lines)
    if (l.stockSide == stockSide) text += l.text;
  return text;
}

bool HostWholeNumber(const QVariant& value, qint64* number) {
  if (IsEmptyOrNull(value)) return false;
  double v = 0;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      v = value.toDouble();
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      v = value.toDouble();
      if (!std::isfinite(v) || std::floor(v) != v) return false;
      break;
    case QMetaType::QString: {
      static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,10}$"));
      const QString text = value.toString().trimmed();
      if (!digits.match(text).hasMatch()) return false;
      v = text.toDouble();
      break;
    }
    default:
      return false;
  }
  if (!inInt32(v)) return false;
  if (number) *number = static_cast<qint64>(v);
  return true;
}

SelectHostCondition BuildHostCondition(int mode, const Dictionary& dict, QString* error) {
  SelectHostCondition out;
  if (mode < 2 || mode > 7) return out;
  bool failed = false;
  auto id = [&](const QString& key) -> QString {
    qint64 n = 0;
    const QVariant v = dict.Value(key);
    if (!failed && !HostWholeNumber(v, &n)) {
      failed = true;
      if (error) *error = notWhole(key, v);
    }
    return QString::number(n);
  };
  // An absent auxiliary property is no restriction, as 0 is.
  auto auxId = [&]() -> QString {
    const QVariant v = dict.Value(QStringLiteral("FAuxPropID"));
    if (IsEmpty(v) || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
      return QStringLiteral("0");
    return id(QStringLiteral("FAuxPropID"));
  };
  auto batch = [&]() -> QString {
    const QVariant v = dict.Value(QStringLiteral("FBatchNo"));
    const QString text = IsEmptyOrNull(v) ? QString() : ToText(v);
    return text.isEmpty()
               ? QString()
               : QStringLiteral("AND u1.FBatchNo='") + SqlEscape(text) + QStringLiteral("'");
  };
  auto material = [&] {
    out.lines.append(
        {QStringLiteral("AND t1.FItemID=") + id(QStringLiteral("FMaterialID")) + crlf(), false});
  };
  auto stock = [&] {
    out.lines.append(
        {QStringLiteral("AND t2.FItemID=") + id(QStringLiteral("FStockID")) + crlf(), true});
  };
  auto place = [&] {
    out.lines.append(
        {QStringLiteral("AND t5.FSPID=") + id(QStringLiteral("FSPID")) + crlf(), true});
  };
  switch (mode) {
    case 2:
      material();
      break;
    case 3:
      stock();
      break;
    case 4:
      material();
      out.lines.append({batch() + crlf(), true});
      break;
    case 5:
      stock();
      place();
      break;
    case 6:
      material();
      out.lines.append({batch() + crlf(), true});
      stock();
      place();
      break;
    case 7: {
      material();
      const QString aux = auxId();
      out.lines.append(
          {(aux == QLatin1String("0") ? QString() : QStringLiteral("AND u1.FAuxPropID=") + aux) +
               crlf(),
           false});
      break;
    }
  }
  if (failed) out.lines.clear();
  return out;
}

QStringList HostConditionKeys(int mode) {
  const QString material = QStringLiteral("FMaterialID"), stock = QStringLiteral("FStockID"),
                batch = QStringLiteral("FBatchNo"), place = QStringLiteral("FSPID"),
                aux = QStringLiteral("FAuxPropID");
  switch (mode) {
    case 2:
      return {material};
    case 3:
      return {stock};
    case 4:
      return {material, batch};
    case 5:
      return {stock, place};
    case 6:
      return {material, batch, stock, place};
    case 7:
      return {material, aux};
    default:
      return {};
  }
}

Dictionary SelectRights::AsDictionary() const {
  Dictionary d;
  d.SetValue(QStringLiteral("RightSqlFrom"), QString());
  d.SetValue(QStringLiteral("RightSqlWhere"), materialWhere + stockWhere);
  d.SetValue(QStringLiteral("HasRight"), apply);
  return d;
}

SelectRights BuildSelectRights(const RightsFacts& facts) {
  SelectRights rights;
  if (facts.admin || facts.dataRightFree) return rights;
  rights.apply = true;
  rights.materialWhere = rightsTest(4, QStringLiteral("t1"), QStringLiteral("t8"),
                                    QStringLiteral("t10"), facts.materialClassRight, facts.userId);
  rights.stockWhere = rightsTest(5, QStringLiteral("t2"), QStringLiteral("t9"),
                                 QStringLiteral("t11"), facts.stockClassRight, facts.userId);
  return rights;
}

namespace {

// True for a text beyond plain ASCII: it has more bytes than characters.
QString beyondAscii(const QString& text) {
  return QStringLiteral("DataLength(RTrim(%1))<>Len(%1)").arg(text);
}

QString stockSelectSql(const SelectBatchInput& in, bool listOrder) {
  SqlText from;
  from.lines({QStringLiteral("left join t_ICItem t1 on u1.FItemID = t1.FItemID"),
              QStringLiteral("left join t_Stock t2 on u1.FStockID=t2.FItemID"),
              QStringLiteral("left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID"),
              QStringLiteral("left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID"),
              QStringLiteral("left join t_StockPlace t5 on u1.FStockPlaceID=t5.FSPID"),
              QStringLiteral("left join t_AuxItem t6 on u1.FAuxPropID=t6.FItemID"),
              QStringLiteral("left join t_MeasureUnit t7 on t1.FSecUnitID=t7.FItemID")});
  SqlText where;
  where.line(QStringLiteral("Where u1.FQty<>0"));
  if (in.rights.apply) where.add(in.rights.materialWhere + in.rights.stockWhere);
  where.add(in.host.Text());
  if (!in.hostFilter.isEmpty()) where.line(QStringLiteral(" AND ") + in.hostFilter);

  SqlText sql;
  sql.line(QStringLiteral("Set NoCount on"));
  sql.line(QStringLiteral("Create Table #TempInventory( "));
  sql.lines({QStringLiteral("    [FBrNo] [varchar] (10) NOT NULL,"),
             QStringLiteral("    [FItemID] [int] NOT NULL,"),
             QStringLiteral("    [FBatchNo] [varchar] (200) NOT NULL,"),
             QStringLiteral("    [FStockID] [int] NOT NULL,"),
             QStringLiteral("    [FQty] [decimal](28, 10) NOT NULL,"),
             QStringLiteral("    [FBal] [decimal](20, 2) NOT NULL,"),
             QStringLiteral("    [FStockPlaceID] [int] NULL,"),
             QStringLiteral("    [FKFPeriod] [int] NOT NULL Default(0),"),
             QStringLiteral("    [FKFDate] [varchar] (255) NOT NULL,"),
             QStringLiteral("    [FStockTypeID] [Int] NOT NULL,"),
             QStringLiteral("    [FQtyLock] [decimal](28, 10) NOT NULL,"),
             QStringLiteral("    [FAuxPropID] [int] NOT NULL,"),
             QStringLiteral("    [FSecQty] [decimal](28, 10) NOT NULL")});
  sql.line(QStringLiteral(")"));
  const QString head = QStringLiteral(
      "Insert Into #TempInventory Select u1.FBrNo,u1.FItemID,u1.FBatchNo,u1.FStockID,u1.FQty,"
      "u1.FBal,u1.FStockPlaceID,");
  sql.line(head);
  sql.add(QStringLiteral("u1.FKFPeriod,u1.FKFDate,500,u1.FQtyLock,u1.FAuxPropID,u1.FSecQty From "
                         "ICInventory u1 ") +
          from.text() + where.text());
  sql.line();
  sql.line(head);
  sql.add(QStringLiteral("u1.FKFPeriod,u1.FKFDate,u1.FStockTypeID,0,u1.FAuxPropID,u1.FSecQty From "
                         "POInventory u1 ") +
          from.text() + where.text());
  sql.line();
  sql.lines(
      {QStringLiteral("Select u1.FAuxPropID,u1.FSecQty,case when u1.FSecQty=0 then 0 else "
                      "u1.FQty/u1.FSecQty end as FConvert,t7.FName as FSecUnitName,t6.FName as "
                      "FAuxPropName,t6.FNumber as FAuxPropNumber,t1.FName as FMaterialName,"
                      "t1.FModel as FMaterialMode,"),
       QStringLiteral("u1.FBatchNo,t2.FName as FStockName ,u1.FQtyLock as FBUQtyLock,"
                      "u1.FQtyLock/t4.FCoefficient as FCUUQtyLock,"),
       QStringLiteral("t5.FName as FSPName,u1.FKFPeriod,CASE WHEN ISDATE(u1.FKFDate)=1 THEN "
                      "Convert(datetime,u1.FKFDate) ELSE NULL END as FKFDate,t3.FName as "
                      "FBUUnitName,u1.FQty as FBUQty,"),
       QStringLiteral("t4.FName as FCUUnitName,t4.FMeasureunitID as FCUUnitID,"
                      "u1.FQty/t4.FCoefficient as FCUUQty,t1.FQtyDecimal, t1.FPriceDecimal,"),
       // A batch without a production date has no maturity date either: NULL, which shows
       // blank, where '' would read as the date 1900-01-01.
       QStringLiteral("Case when ISDATE(u1.FKFDate)=0 then NULL else Convert(datetime,u1.FKFDate) "
                      "+ u1.FKFPeriod END AS FMaturityDate,")});
  sql.line(in.shortNumber ? QStringLiteral("t2.FShortNumber AS FStockNumber, t1.FShortNumber AS "
                                           "FMaterialNumber,t5.FShortNumber as FSPNumber,"
                                           "t4.FShortNumber as FCUUnitCode")
                          : QStringLiteral("t2.FNumber AS FStockNumber, t1.FNumber AS "
                                           "FMaterialNumber,t5.FNumber as FSPNumber,t4.FNumber as "
                                           "FCUUnitCode"));
  sql.line(QStringLiteral("From #TempInventory u1 "));
  sql.add(from.text() + where.text());
  if (listOrder) {
    const QString number =
        in.shortNumber ? QStringLiteral("FShortNumber") : QStringLiteral("FNumber");
    // Batch numbers beyond plain ASCII first (the numbers of materials, stocks and places are
    // checked beforehand, StockListKeysBeyondAsciiSql).
    sql.line(
        QStringLiteral("Order By Case When ") + beyondAscii(QStringLiteral("u1.FBatchNo")) +
        QStringLiteral(" Then 0 Else 1 End,t1.%1,t2.%1,t5.%1,u1.FBatchNo,u1.rowid").arg(number));
  }
  sql.add(QStringLiteral("drop table #TempInventory"));
  return sql.text();
}

}  // namespace

QString StockSelectSql(const SelectBatchInput& in) { return stockSelectSql(in, false); }

QString StockSelectSqlInListOrder(const SelectBatchInput& in) { return stockSelectSql(in, true); }

QString StockListKeysBeyondAsciiSql(bool shortNumber) {
  const QString number = shortNumber ? QStringLiteral("FShortNumber") : QStringLiteral("FNumber");
  QStringList counts;
  for (const char* table : {"t_ICItem", "t_Stock", "t_StockPlace"})
    counts << QStringLiteral("(Select Count(*) From %1 Where %2)")
                  .arg(QLatin1String(table), beyondAscii(number));
  return QStringLiteral("Select ") + counts.join(QLatin1Char('+')) + QStringLiteral(" As FCount");
}

QString AvailSelectSql(const SelectBatchInput& in) {
  SqlText from;
  from.lines({QStringLiteral(" left join t_ICItem t1 on u1.FItemID = t1.FItemID"),
              QStringLiteral(" left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID"),
              QStringLiteral(" left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID"),
              QStringLiteral(" left join t_AuxItem t6 on u1.FAuxPropID=t6.FItemID")});
  // Stock rows can be restricted by stock, place, batch and stock rights; they need the
  // stock and place tables joined. Open orders belong to no stock and count as they are,
  // as in the available-stock report.
  const QString stockConditions =
      (in.rights.apply ? in.rights.stockWhere : QString()) + in.host.Side(true);
  SqlText stockFrom(from.text());
  if (!stockConditions.trimmed().isEmpty())
    stockFrom.lines({QStringLiteral(" left join t_Stock t2 on u1.FStockID=t2.FItemID"),
                     QStringLiteral(" left join t_StockPlace t5 on u1.FStockPlaceID=t5.FSPID")});

  auto whereFor = [&](bool stockRows) {
    SqlText where;
    where.line(QStringLiteral(" Where u1.FQty<>0 "));
    if (in.rights.apply) {
      where.add(in.rights.materialWhere);
      if (stockRows) where.add(in.rights.stockWhere);
    }
    for (const HostLine& l : in.host.lines)
      if (stockRows || !l.stockSide) where.add(l.text);
    if (!in.hostFilter.isEmpty()) where.line(QStringLiteral(" AND ") + in.hostFilter);
    return where.text();
  };
  const QString orderWhere = whereFor(false);
  const QString group =
      QStringLiteral(
          " Group by u1.FItemID,u1.FAuxPropID,t6.FName,t6.FNumber,t1.FName,t1.FModel,"
          "t3.FName,t4.FName,t1.FQtyDecimal, t1.FPriceDecimal,") +
      (in.shortNumber ? QStringLiteral("t1.FShortNumber ,t4.FShortNumber")
                      : QStringLiteral("t1.FNumber ,t4.FNumber")) +
      QStringLiteral(" ") + crlf();
  const QString audit = in.upStockWhenSave ? QString() : QStringLiteral(" and v1.FStatus>0 ");

  SqlText sql;
  sql.line(QStringLiteral("Set NoCount on"));
  sql.line(QStringLiteral("Create Table #TempInventory( "));
  sql.lines({QStringLiteral("    [FItemID] [int] NOT NULL ,"),
             QStringLiteral("    [FAuxPropID] [int] NOT NULL,"),
             QStringLiteral("    [FStockQty] [decimal](28, 10) NOT NULL ,"),
             QStringLiteral("    [FCGZDQty] [decimal](28, 10) NOT NULL ,"),
             QStringLiteral("    [FXSZDQty] [decimal](28, 10) NOT NULL ,"),
             QStringLiteral("    [FQty] [decimal](28, 10) NOT NULL ,")});
  sql.line(QStringLiteral(")"));
  sql.line(QStringLiteral("Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,u1.FQty,0,0,"
                          "u1.FQty From ICInventory u1 ") +
           stockFrom.text() + whereFor(true));
  sql.line(
      QStringLiteral("Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0,"
                     "(u1.FQty-u1.FStockQty),0,(u1.FQty-u1.FStockQty) From POOrder v1 "));
  sql.line(QStringLiteral(" left join POOrderEntry u1 on v1.FInterID=u1.FInterID ") + from.text() +
           orderWhere + QStringLiteral(" and v1.FCancellation=0 and v1.FStatus<>3 ") + audit);
  sql.line(
      QStringLiteral("Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0,0,"
                     "(u1.FQty-u1.FStockQty),(u1.FStockQty-u1.FQty) From SEOrder v1 "));
  sql.line(QStringLiteral(" left join SEOrderEntry u1 on v1.FInterID=u1.FInterID ") + from.text() +
           orderWhere + QStringLiteral(" and v1.FCancellation=0 and v1.FStatus<>3 ") + audit);
  sql.lines(
      {QStringLiteral("Select u1.FItemID,u1.FAuxPropID,t6.FName as FAuxPropName,t6.FNumber as "
                      "FAuxPropNumber,t1.FName as FMaterialName,t1.FModel as FMaterialMode,"),
       QStringLiteral(" t3.FName as FBUUnitName,sum(u1.FStockQty) as FBUStockQty,sum(u1.FCGZDQty) "
                      "as FBUCGZDQty,sum(u1.FXSZDQty) as FBUXSZDQty,sum(u1.FQty) as FBUAvailQty,"),
       QStringLiteral(" t4.FName as FCUUnitName,sum(u1.FStockQty/t4.FCoefficient) as FCUStockQty,"
                      "sum(u1.FCGZDQty/t4.FCoefficient) as FCUCGZDQty,sum(u1.FXSZDQty/"
                      "t4.FCoefficient) as FCUXSZDQty,"),
       QStringLiteral(" sum(u1.FQty/t4.FCoefficient) as FCUAvailQty,t1.FQtyDecimal, "
                      "t1.FPriceDecimal ")});
  sql.line(
      in.shortNumber
          ? QStringLiteral(" ,t1.FShortNumber AS FMaterialNumber,t4.FShortNumber as FCUUnitCode ")
          : QStringLiteral(" ,t1.FNumber AS FMaterialNumber,t4.FNumber as FCUUnitCode "));
  sql.line(QStringLiteral("From #TempInventory u1 "));
  sql.add(from.text() + orderWhere + group + QStringLiteral("drop table #TempInventory"));
  return sql.text();
}

QString SelectSql(const SelectBatchInput& in) {
  return in.queryType == 2 ? AvailSelectSql(in) : StockSelectSql(in);
}

}  // namespace tsq
