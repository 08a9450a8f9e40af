#include "browse/TreeWidgetSink.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace tsq {

namespace {
// The builder's image numbers: 0 root, 1 and 3 classes, 16/17/21/22 stocks by type; the
// window adds materials without one.
QIcon IconFor(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case 0:
      return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 1:
    case 3:
      return style->standardIcon(QStyle::SP_DirIcon);
    case 16:
    case 17:
    case 21:
    case 22:
      return style->standardIcon(QStyle::SP_DriveHDIcon);
    default:
      return style->standardIcon(QStyle::SP_FileIcon);
  }
}
}  // namespace

bool TreeWidgetSink::HasNodes() const { return tree_.topLevelItemCount() > 0; }

void TreeWidgetSink::Clear() {
  tree_.clear();
  byKey_.clear();
  order_.clear();
}

void TreeWidgetSink::AddNode(const QString& parentKey, const QString& key, const QString& caption,
                             int image, const QString& tag) {
  QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : byKey_.value(parentKey);
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
  node->setText(0, caption);
  node->setIcon(0, IconFor(image));
  node->setData(0, kKeyRole, key);
  node->setData(0, kTagRole, tag);
  byKey_.insert(key, node);
  order_.push_back(node);
}

QTreeWidgetItem* TreeWidgetSink::NodeAt(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return order_[static_cast<size_t>(index - 1)];
}

int TreeWidgetSink::IndexOf(const QTreeWidgetItem* node) const {
  const auto it = std::find(order_.begin(), order_.end(), node);
  return it == order_.end() ? 0 : static_cast<int>(it - order_.begin()) + 1;
}

QString TreeWidgetSink::Key(const QTreeWidgetItem* node) {
  return node ? node->data(0, kKeyRole).toString() : QString();
}

QString TreeWidgetSink::Tag(const QTreeWidgetItem* node) {
  return node ? node->data(0, kTagRole).toString() : QString();
}

void TreeWidgetSink::SetTag(QTreeWidgetItem* node, const QString& tag) {
  if (node) node->setData(0, kTagRole, tag);
}

}  // namespace tsq
