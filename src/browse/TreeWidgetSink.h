#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "query/TreeSink.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tsq {

// The classification tree as the tree builder fills it: nodes by key, in the order they
// were added (a node's index, from 1, is its place in that order), each with its tag.
class TreeWidgetSink : public TreeSink {
 public:
  static constexpr int kKeyRole = Qt::UserRole + 1;
  static constexpr int kTagRole = Qt::UserRole + 2;

  explicit TreeWidgetSink(QTreeWidget& tree) : tree_(tree) {}

  bool HasNodes() const override;
  void Clear() override;
  void AddNode(const QString& parentKey, const QString& key, const QString& caption, int image,
               const QString& tag) override;

  QTreeWidgetItem* Node(const QString& key) const { return byKey_.value(key); }
  // 1-based index in adding order; nullptr when out of range.
  QTreeWidgetItem* NodeAt(int index) const;
  int IndexOf(const QTreeWidgetItem* node) const;
  int Count() const { return static_cast<int>(order_.size()); }

  static QString Key(const QTreeWidgetItem* node);
  static QString Tag(const QTreeWidgetItem* node);
  static void SetTag(QTreeWidgetItem* node, const QString& tag);

 private:
  QTreeWidget& tree_;
  QHash<QString, QTreeWidgetItem*> byKey_;
  std::vector<QTreeWidgetItem*> order_;
};

}  // namespace tsq
