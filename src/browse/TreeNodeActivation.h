#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tsq {

// Runs a tree node's work whenever the user moves to it, by mouse or by keyboard, once.
// A click makes its node current on the press and is complete on the release, so a node
// that became current under a pressed button is run by the click (itemClicked), and one that
// became current any other way (arrow keys, Home, End, typing a caption) is run at once.
// A click on the node that is already current runs it again, as a click always has.
// Changes the program makes itself are not the user's: between SetQuiet(true) and
// SetQuiet(false) nothing runs.
class TreeNodeActivation : public QObject {
 public:
  using Run = std::function<void(QTreeWidgetItem* node)>;
  TreeNodeActivation(QTreeWidget& tree, Run run);

  void SetQuiet(bool quiet) { quiet_ = quiet; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidget& tree_;
  // Kept apart from the tree: events still arrive while the tree is being destroyed.
  QPointer<QWidget> viewport_;
  Run run_;
  bool quiet_ = false;
  bool mouseDown_ = false;
};

}  // namespace tsq
