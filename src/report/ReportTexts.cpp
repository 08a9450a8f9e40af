#include "report/ReportTexts.h"

#include "detail/BaseDetail.h"
#include "entry/Texts.h"

namespace tsq {

QString ReportCaption(int queryType) {
  return Txt(queryType == 1 ? QStringLiteral("即时库存查询") : QStringLiteral("可用库存查询"));
}

QString ReportHelpTopic(int queryType) {
  return queryType == 1 ? QStringLiteral("TarnStockQuery.BrowseBase")
                        : QStringLiteral("TarnStockQuery.BrowseBase1");
}

QString ReportPlacementKey(int queryType, const QueryEnvironmentPtr& environment) {
  const int user = environment ? environment->CurrentUserId() : 0;
  return QStringLiteral("Placement/Report%1User%2").arg(queryType).arg(user);
}

QString QueryErrorText(const QString& why) {
  return Txt(QStringLiteral("查询数据库时出错。原因:")) + why;
}

TreeTitles TitlesAfterBuild(bool stockTree, const QString* firstNode, const QString* currentNode) {
  TreeTitles titles;
  if (stockTree) {
    titles.nodeText = firstNode ? *firstNode : QString();
    titles.itemTitle = Txt(QStringLiteral("物料信息"));
  } else {
    titles.nodeText = currentNode ? *currentNode : Txt(QStringLiteral("物料"));
    titles.itemTitle = Txt(QStringLiteral("仓库信息"));
  }
  titles.classTitle = Txt(stockTree ? QStringLiteral(" 仓库信息") : QStringLiteral(" 物料信息"));
  return titles;
}

QList<Qt::Alignment> ColumnAlignments(const BaseDetail& detail) {
  QList<Qt::Alignment> alignments;
  for (const TitleColumn& title : detail.Titles()) {
    const bool number =
        title.DataType == TitleColumn::kNumber || title.DataType == TitleColumn::kInteger;
    alignments.append(number ? (Qt::AlignRight | Qt::AlignVCenter)
                             : (Qt::AlignLeft | Qt::AlignVCenter));
  }
  return alignments;
}

}  // namespace tsq
