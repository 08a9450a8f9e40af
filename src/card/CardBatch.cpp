#include "card/CardBatch.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "base/SqlQuote.h"
#include "query/SqlText.h"

namespace tsq::card {

namespace {

const QString kCreate = QStringLiteral("Create Table #TempInventory(");
const QString kInsert = QStringLiteral("Insert Into #TempInventory Select");
const QString kAggregate = QStringLiteral("Select t1.FItemID as FItemID,");
const QString kAggregateInto = QStringLiteral("Into #ReturnInventory From #TempInventory u1");
const QString kDelete = QStringLiteral(" Delete From #ReturnInventory");
const QString kWhere = QStringLiteral(" Where 1=1 ");
const QString kExpiry = QStringLiteral("ISNULL(u1.FPeriodDate,'2999-1-1')>=");

// The line identity every card line carries, in front of the report's own columns.
const char* const kIdentityColumns[] = {
    "[FCardKind] [int] NOT NULL ,",
    "[FCardInterID] [int] NULL ,",
    "[FCardEntryID] [int] NULL ,",
    "[FCardDate] [datetime] NULL ,",
    "[FCardTranType] [int] NULL ,",
    "[FCardBillNo] [varchar] (255) NULL ,",
    "[FCardStockID] [int] NULL ,",
    "[FCardBatchNo] [varchar] (200) NULL ,",
    "[FCardAuxID] [int] NULL ,",
    "[FCardPeriodDate] [datetime] NULL ,",
    "[FCardRawQty] [decimal](28, 10) NULL ,",
};
const QString kIdentityList = QStringLiteral(
    "u1.FCardKind,u1.FCardInterID,u1.FCardEntryID,u1.FCardDate,u1.FCardTranType,"
    "u1.FCardBillNo,u1.FCardStockID,u1.FCardBatchNo,u1.FCardAuxID,u1.FCardPeriodDate,"
    "u1.FCardRawQty");

[[noreturn]] void unknownShape(const QString& what) {
  throw std::logic_error(QStringLiteral("the report's batch has no %1 where the card looks for it")
                             .arg(what)
                             .toStdString());
}

struct Pieces {
  QString create;
  QStringList inserts;
  QString aggregation;
};

Pieces split(const QString& batch) {
  Pieces p;
  const int create = batch.indexOf(kCreate);
  if (create < 0) unknownShape(QStringLiteral("Create Table #TempInventory"));
  const int aggregate = batch.indexOf(kAggregate, create);
  if (aggregate < 0) unknownShape(QStringLiteral("aggregation step"));
  const int end = batch.indexOf(kDelete, aggregate);
  if (end < 0) unknownShape(QStringLiteral("delete after the aggregation step"));
  int at = batch.indexOf(kInsert, create);
  if (at < 0 || at > aggregate) unknownShape(QStringLiteral("insert into #TempInventory"));
  p.create = batch.mid(create, at - create);
  while (at >= 0 && at < aggregate) {
    int next = batch.indexOf(kInsert, at + kInsert.size());
    if (next < 0 || next > aggregate) next = aggregate;
    p.inserts << batch.mid(at, next - at);
    at = next == aggregate ? -1 : next;
  }
  p.aggregation = batch.mid(aggregate, end - aggregate);
  return p;
}

// The identity values an insert gives its lines, by the table it reads.
QString identityOf(const QString& insert, int* kind) {
  if (insert.contains(QStringLiteral(" From ICStockBill v1"))) {
    // The stock the insert counts the line in is the one its stock join names.
    static const QRegularExpression stockJoin(
        QStringLiteral("left join t_Stock t2 on (u1\\.F[A-Za-z]*StockID)=t2\\.FItemID"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = stockJoin.match(insert);
    if (!m.hasMatch()) unknownShape(QStringLiteral("stock join in a bill insert"));
    *kind = kBillLine;
    return QStringLiteral("1,v1.FInterID,u1.FEntryID,v1.FDate,v1.FTranType,v1.FBillNo,") +
           m.captured(1) + QStringLiteral(",u1.FBatchNo,u1.FAuxPropID,u1.FPeriodDate,u1.FQty,");
  }
  if (insert.contains(QStringLiteral(" From ICInvBal u1"))) {
    // Balances are grouped by the batch; the card shows them as one opening line.
    *kind = kOpeningLine;
    return QStringLiteral("0,0,0,NULL,0,'',0,'',0,NULL,0,");
  }
  if (insert.contains(QStringLiteral(" From ICInventory u1"))) {
    *kind = kCurrentLine;
    return QStringLiteral("3,0,0,NULL,0,'',u1.FStockID,u1.FBatchNo,u1.FAuxPropID,NULL,u1.FQty,");
  }
  for (const auto& [table, lineKind] :
       {std::pair{QStringLiteral(" From POOrder v1"), kPurchaseLine},
        std::pair{QStringLiteral(" From SEOrder v1"), kSalesLine}}) {
    if (insert.contains(table)) {
      *kind = lineKind;
      return QString::number(lineKind) +
             QStringLiteral(
                 ",v1.FInterID,u1.FEntryID,v1.FDate,v1.FTranType,v1.FBillNo,0,'',"
                 "u1.FAuxPropID,NULL,u1.FQty,");
    }
  }
  unknownShape(QStringLiteral("source table the card knows in an insert"));
}

QString cardInsert(const QString& insert, const QString& identity, int kind, int itemId) {
  QString s = insert;
  s.replace(s.indexOf(kInsert), kInsert.size(),
            QStringLiteral("Insert Into #CardLine Select ") + identity);
  if (itemId > 0) {
    const int where = s.indexOf(kWhere);
    if (where < 0) unknownShape(QStringLiteral("filter clause in an insert"));
    const QString item = QString::number(itemId);
    QString only = QStringLiteral(" And u1.FItemID=") + item + QStringLiteral(" ");
    // The bills that hold the material, named once more from its lines: without it an
    // embedded database walks every bill of the report's types and dates (the bill's type
    // and date index looks narrower than the material's lines) and looks each one up, some
    // hundred thousand look-ups for a card of a few thousand lines. The result is the same.
    if (kind == kBillLine || kind == kLeftOutLine)
      only += QStringLiteral(
                  "And v1.FInterID In (Select FInterID From ICStockBillEntry Where "
                  "FItemID=") +
              item + QStringLiteral(") ");
    s.insert(where + kWhere.size(), only);
  }
  return s;
}

bool isNullValue(const QVariant& v) {
  return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

// A row's value as a literal: numbers checked by their type, texts quoted with their
// apostrophes doubled, dates in the form the server reads whatever its language.
QString literal(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      return d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(qint64(d))
                                                              : QString::number(d, 'f', 10);
    }
    case QMetaType::QDateTime:
      return SqlQuote(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QDate:
      return SqlQuote(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    default:
      return SqlQuote(v.toString());
  }
}

}  // namespace

const QStringList& CardKeyColumns(int queryType) {
  static const QStringList stock = {
      QStringLiteral("FBatchNo"),     QStringLiteral("FStockNumber"),
      QStringLiteral("FStockName"),   QStringLiteral("FStockTypeID"),
      QStringLiteral("FAuxPropName"), QStringLiteral("FAuxPropNumber"),
      QStringLiteral("FKFPeriod"),    QStringLiteral("FKFDate")};
  static const QStringList avail = {QStringLiteral("FAuxPropID"), QStringLiteral("FAuxPropName")};
  return queryType == 2 ? avail : stock;
}

QString CardSql(const QString& reportBatch, const QString& movementBatch,
                const CardSelection& selection) {
  const Pieces report = split(reportBatch);
  QStringList inserts = report.inserts;
  if (!movementBatch.isEmpty()) inserts += split(movementBatch).inserts;

  SqlText sql;
  sql.line(QStringLiteral("Set Nocount on"));
  QString create = report.create;
  QString identityColumns;
  for (const char* column : kIdentityColumns)
    identityColumns +=
        SqlCrLf() + QStringLiteral("                            ") + QString::fromLatin1(column);
  create.replace(create.indexOf(kCreate), kCreate.size(),
                 QStringLiteral("Create Table #CardLine(") + identityColumns);
  sql.add(create);

  for (const QString& insert : inserts) {
    int kind = 0;
    const QString identity = identityOf(insert, &kind);
    sql.add(cardInsert(insert, identity, kind, selection.itemId));
    // The lines an expiry cut-off leaves out, so that the card can list them as left out.
    const int expiry = insert.indexOf(kExpiry);
    if (kind == kBillLine && expiry >= 0) {
      QString leftOut = insert;
      leftOut.replace(expiry + kExpiry.size() - 2, 2, QStringLiteral("<"));
      QString leftOutIdentity = identity;
      leftOutIdentity.replace(0, 1, QString::number(kLeftOutLine));
      sql.add(cardInsert(leftOut, leftOutIdentity, kLeftOutLine, selection.itemId));
    }
  }

  QString aggregation = report.aggregation;
  aggregation.replace(
      0, kAggregate.size(),
      QStringLiteral("Select ") + kIdentityList + QStringLiteral(",") + kAggregate.mid(7));
  const int into = aggregation.indexOf(kAggregateInto);
  if (into < 0) unknownShape(QStringLiteral("Into #ReturnInventory From #TempInventory u1"));
  aggregation.replace(into, kAggregateInto.size(),
                      QStringLiteral("Into #CardRow From #CardLine u1"));
  const int groupBy = aggregation.lastIndexOf(QStringLiteral(" Group By "));
  if (groupBy < 0) unknownShape(QStringLiteral("Group By in the aggregation step"));
  int lineEnd = aggregation.indexOf(SqlCrLf(), groupBy);
  if (lineEnd < 0) lineEnd = aggregation.size();
  aggregation.insert(lineEnd, QStringLiteral(",") + kIdentityList + QStringLiteral(" "));
  sql.add(aggregation);
  if (!aggregation.endsWith(SqlCrLf())) sql.line();

  const QString top =
      selection.limit > 0 ? QStringLiteral("Top (%1) ").arg(selection.limit + 1) : QString();
  sql.line(QStringLiteral("Select ") + top +
           QStringLiteral("R.*,s.FNumber as FCardStockNumber,s.FName as FCardStockName,"
                          "a.FNumber as FCardAuxNumber,a.FName as FCardAuxName From #CardRow R"));
  sql.line(QStringLiteral(" left join t_Stock s on R.FCardStockID=s.FItemID"));
  sql.line(QStringLiteral(" left join t_AuxItem a on R.FCardAuxID=a.FItemID"));
  QString where = QStringLiteral(" Where 1=1");
  if (selection.itemId > 0)
    where += QStringLiteral(" And R.FItemID=") + QString::number(selection.itemId);
  const QStringList& known = CardKeyColumns(selection.queryType);
  for (const auto& [column, value] : selection.keys) {
    // Only the report's own row columns are put into the text, each by its known name.
    if (!known.contains(column)) continue;
    where +=
        QStringLiteral(" And R.") + column +
        (isNullValue(value) ? QStringLiteral(" Is Null") : QStringLiteral("=") + literal(value));
  }
  sql.line(where);
  const QString quantity =
      selection.queryType == 2 ? QStringLiteral("R.FBUStockQty") : QStringLiteral("R.FBUQty");
  // Receipts before issues within one entry: a transfer inside the row shows in, then out.
  sql.line(QStringLiteral(" Order By R.FCardKind,R.FCardDate,R.FCardInterID,R.FCardEntryID,") +
           quantity + QStringLiteral(" Desc"));
  sql.line(QStringLiteral("Drop Table #CardLine "));
  sql.add(QStringLiteral("Drop Table #CardRow"));
  return sql.text();
}

}  // namespace tsq::card
