#include "browse/TreeNodeActivation.h"

#include <QEvent>
#include <QTreeWidget>

namespace tsq {

TreeNodeActivation::TreeNodeActivation(QTreeWidget& tree, Run run)
    : QObject(&tree), tree_(tree), viewport_(tree.viewport()), run_(std::move(run)) {
  viewport_->installEventFilter(this);
  connect(&tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) {
    if (!quiet_ && node) run_(node);
  });
  connect(&tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (!quiet_ && !mouseDown_ && current) run_(current);
  });
}

bool TreeNodeActivation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      mouseDown_ = true;
    else if (event->type() == QEvent::MouseButtonRelease)
      mouseDown_ = false;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tsq
