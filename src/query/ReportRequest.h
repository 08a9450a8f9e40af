#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "base/Dictionary.h"
#include "query/tvwBuilder.h"

namespace tsq {

// One report run asked for outside the windows (command line, tools): which report, the node,
// its caption, the user's order and the condition set.
struct ReportRequest {
  int queryType = 1;  // 1 stock query, 2 available-stock query
  QString nodeKey = QStringLiteral("gc0");
  QString caption;
  QString userOrder;
  Dictionary conditions;
};

// "stock" or "avail" (also "1"/"2"); throws std::invalid_argument naming anything else.
int ParseQueryType(const QString& text);

// The condition set of a fresh filter dialog of that report (dated fields on `today`) with the
// "KEY=VALUE" settings applied in order. Throws std::invalid_argument naming a bad key or value.
Dictionary ConditionsFromSettings(int queryType, const QStringList& settings, const QDate& today);

// A node key as the tree makes them: "gc0" (the whole report), "gi" + a class id, "gb" + a
// stock's or material's id, or a bare id. Answers the key; throws std::invalid_argument
// naming the accepted forms for anything else (a key that merely contains "gc").
QString CheckNodeKey(const QString& key);

// The node key as the report builders take it: the result window hands stock nodes over
// without their "gb", and so does this.
QString BuilderNodeKey(const QString& treeKey);

// The batch of the request. The builder's tree mode follows "PerformStyle", as the result
// window sets it before it asks for a node's batch.
QString BuildReportBatch(tvwBuilder& builder, const ReportRequest& request);

}  // namespace tsq

namespace tsq {
class AppConnection;
// Caption of a class node ("gi" + id) as the tree shows it, code(name); "" for other keys or
// an id that names no item.
QString LookUpNodeCaption(AppConnection& connection, const QString& treeKey);
}  // namespace tsq
