#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include "query/QueryEnvironment.h"

namespace tsq {

class BaseDetail;

// The texts and keys of a report that its result window shows or stores, decided here
// without a window.

// The window's caption: 即时库存查询 or 可用库存查询.
QString ReportCaption(int queryType);
// The help topic of the report's window.
QString ReportHelpTopic(int queryType);
// The settings key of the report's window place for the login's user (user 0 without an
// environment).
QString ReportPlacementKey(int queryType, const QueryEnvironmentPtr& environment);
// The message for a query or a tree that failed with `why`.
QString QueryErrorText(const QString& why);

// The titles of the panes once the tree is built: the stock tree's grid title names its
// first node, the material tree's the node it stands on (物料 when there is none).
struct TreeTitles {
  QString nodeText;
  QString itemTitle;
  QString classTitle;
};
TreeTitles TitlesAfterBuild(bool stockTree, const QString* firstNode, const QString* currentNode);

// The alignment of each result column in the order of the provider's titles: numbers to
// the right, everything else to the left.
QList<Qt::Alignment> ColumnAlignments(const BaseDetail& detail);

}  // namespace tsq
