// The parts of the builder that read the database: the system parameters and the tree.
#include <stdexcept>

#include "db/DbError.h"
#include "entry/SysParameters.h"
#include "entry/Texts.h"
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
      if (!StockTypeShown(StockTypeFilter(), type)) continue;
      tree_->AddNode(parentOf(number(stocks, "FParentID")),
                     QStringLiteral("gb%1").arg(number(stocks, "FItemID")),
                     text(stocks, "FNumber") + "(" + text(stocks, "FName") + ")",
                     StockTypeImage(type), QString::number(type));
    }
  }
}

}  // namespace tsq
