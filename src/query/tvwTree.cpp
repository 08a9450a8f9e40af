// The parts of the builder that read the database: the system parameters and the tree.
#include <stdexcept>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "db/DbError.h"
#include "entry/SysParameters.h"
#include "entry/Texts.h"
#include "query/ConditionSet.h"
#include "query/SqlText.h"
#include "query/tvwBuilder.h"

namespace tsq {

Dictionary tvwBuilder::FetchSysParameter() { return tsq::FetchSysParameter(); }

void tvwBuilder::SetTreeView(const Dictionary& c) {
  if (!tree_) throw std::logic_error("SetTreeView: no tree was handed over (tvwGroup)");
  if (!connection_) throw DbError(QStringLiteral("no application connection"));
  RecordsetPtr classes = connection_->ExecuteWithProtect(TreeClassSql(c));
  RecordsetPtr stocks;
  if (!IsItemTree) stocks = connection_->ExecuteWithProtect(TreeStockSql(c));

  auto text = [](const RecordsetPtr& rs, const char* field) {
    return rs->Value(QString::fromLatin1(field)).toString().trimmed();
  };
  auto number = [](const RecordsetPtr& rs, const char* field) {
    return static_cast<qint64>(rs->Value(QString::fromLatin1(field)).toDouble());
  };
  auto parentOf = [](qint64 parent) {
    return parent == 0 ? QStringLiteral("gc0") : QStringLiteral("gi%1").arg(parent);
  };

  if (tree_->HasNodes()) tree_->Clear();
  tree_->AddNode(QString(), QStringLiteral("gc0"),
                 Txt(IsItemTree ? QStringLiteral("物料") : QStringLiteral("仓库")), 0,
                 QStringLiteral("0"));
  if (classes) {
    for (classes->MoveFirst(); !classes->Eof(); classes->MoveNext()) {
      const bool hasChildren = number(classes, "FDetail") == 0;
      tree_->AddNode(parentOf(number(classes, "FParentID")),
                     QStringLiteral("gi%1").arg(number(classes, "FItemID")),
                     text(classes, "FNumber") + "(" + text(classes, "FName") + ")",
                     hasChildren ? 1 : 3, hasChildren ? QStringLiteral("0") : QStringLiteral("1"));
    }
  }
  if (stocks) {
    for (stocks->MoveFirst(); !stocks->Eof(); stocks->MoveNext()) {
      const int type = static_cast<int>(number(stocks, "FTypeID"));
      if (!StockTypeShown(StockTypeFilter, type)) continue;
      tree_->AddNode(parentOf(number(stocks, "FParentID")),
                     QStringLiteral("gb%1").arg(number(stocks, "FItemID")),
                     text(stocks, "FNumber") + "(" + text(stocks, "FName") + ")",
                     StockTypeImage(type), QString::number(type));
    }
  }
}

QString tvwBuilder::ChildMaterialSql(const Dictionary& c, qlonglong parentId) const {
  Dictionary table;
  table.SetValue(QStringLiteral("DataTable"), QStringLiteral("t_ICItem"));
  table.SetValue(QStringLiteral("DataTableAs"), QStringLiteral("te2"));
  table.SetValue(QStringLiteral("DataField"), QStringLiteral("FItemID"));
  table.SetValue(QStringLiteral("BillTableAs"), QStringLiteral("t1"));
  table.SetValue(QStringLiteral("BillField"), QStringLiteral("FItemID"));
  DataRightClause rights;
  const QueryEnvironment* env = env_.get();
  BuildDataRightCondition([env](int kind) { return env && env->DataRightOn(kind); }, userId_,
                          {table}, rights);
  auto quoted = [&c](const char* key) {
    return SqlEscape(ConditionText(c, QString::fromLatin1(key)));
  };
  QString sql = QStringLiteral("SELECT t1.* FROM t_ICItem t1 ");
  if (!rights.join.isEmpty()) sql += QLatin1Char(',') + rights.join;
  sql += QStringLiteral(" Where 1=1 ");
  if (ConditionInt(c, QStringLiteral("ShowForbidden")) == 0)
    sql += QStringLiteral(" And t1.FDeleted<>1 ");
  sql += QStringLiteral(" And t1.FParentID=") + QString::number(parentId);
  if (!rights.filter.isEmpty()) sql += QStringLiteral(" and ") + rights.filter;
  if (ConditionHasText(c, QStringLiteral("BItem")))
    sql += QStringLiteral(" And t1.FNumber>='") + quoted("BItem") + QStringLiteral("' ");
  if (ConditionHasText(c, QStringLiteral("EItem")))
    sql += QStringLiteral(" And t1.FNumber<='") + quoted("EItem") + QStringLiteral("' ");
  if (ConditionHasText(c, QStringLiteral("Model")))
    sql += QStringLiteral(" And t1.FModel Like '%") + quoted("Model") + QStringLiteral("%' ");
  sql += QStringLiteral(" Order By t1.FNumber");
  return sql;
}

void tvwBuilder::AddMaterialChildren(const Dictionary& c, const QString& nodeKey) {
  if (!tree_) throw std::logic_error("AddMaterialChildren: no tree was handed over (tvwGroup)");
  bool numeric = false;
  const qlonglong parentId = nodeKey.mid(2).toLongLong(&numeric);
  if (!numeric || !connection_) return;
  RecordsetPtr rs = connection_->ExecuteWithProtect(ChildMaterialSql(c, parentId));
  if (!rs) return;
  const int idField = rs->FieldIndex(QStringLiteral("FItemID"));
  const int shortField = rs->FieldIndex(QStringLiteral("FShortNumber"));
  const int nameField = rs->FieldIndex(QStringLiteral("FName"));
  const int modelField = rs->FieldIndex(QStringLiteral("FModel"));
  for (int row = 0; row < rs->RecordCount(); ++row) {
    auto text = [&](int field) {
      return field < 0 ? QString() : ToText(rs->ValueAt(row, field)).trimmed();
    };
    QString caption = text(shortField) + QLatin1Char('(') + text(nameField);
    const QString model = text(modelField);
    if (!model.isEmpty()) caption += QLatin1Char('/') + model;
    caption += QLatin1Char(')');
    tree_->AddNode(nodeKey, QStringLiteral("gb") + text(idField), caption, -1, QStringLiteral("1"));
  }
}

}  // namespace tsq
