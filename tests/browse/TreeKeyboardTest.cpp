// The result window by keyboard: moving through the tree runs each node once, the focus stays
// where the user put it, and a new result starts at its top.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "browse/BrowseBase.h"
#include "browse/BrowseFixture.h"
#include "browse/LedgerGrid.h"
#include "browse/TreeNodeActivation.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "query/ConditionSet.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {
namespace {

TEST(TreeNodeActivation, KeysAndClicksRunTheNodeOnceAndTheProgramsOwnMovesNever) {
  QTreeWidget tree;
  QList<QTreeWidgetItem*> items;
  for (const char* text : {"仓库", "01 成品库", "02 原材料库", "03 样品仓"})
    items << new QTreeWidgetItem(&tree, QStringList{QString::fromUtf8(text)});
  QStringList runs;
  TreeNodeActivation activation(tree, [&](QTreeWidgetItem* node) { runs << node->text(0); });
  activation.SetQuiet(true);
  tree.setCurrentItem(items[0]);
  activation.SetQuiet(false);
  tree.resize(300, 200);
  tree.show();
  QApplication::setActiveWindow(&tree);
  tree.setFocus();
  EXPECT_EQ(runs, QStringList());

  QTest::keyClick(tree.viewport(), Qt::Key_Down);
  QTest::keyClick(tree.viewport(), Qt::Key_End);
  EXPECT_EQ(runs, QStringList({"01 成品库", "03 样品仓"}));
  runs.clear();

  const QPoint second = tree.visualItemRect(items[2]).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(runs, QStringList({"02 原材料库"})) << "a click that moves runs once, not twice";
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(runs, QStringList({"02 原材料库", "02 原材料库"})) << "a click runs it again";
  QTest::keyClick(tree.viewport(), Qt::Key_Up);
  EXPECT_EQ(runs.last(), "01 成品库");
}

struct KeyboardFixture : ::testing::Test {
  KeyboardFixture() : login(test::DemoDatabasePath(), 1) {}
  std::unique_ptr<BrowseBase> Open(const Dictionary& conditions) {
    auto w = std::make_unique<BrowseBase>();
    w->SetQueryType(1);
    w->SetFilter(conditions);
    w->Load();
    w->resize(900, 400);
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
  }
  test::ScopedViewStores stores;
  ScopedScriptedWindows windows;
  test::ScopedLogin login;
};

QString TitleItem(BrowseBase& w) {
  return w.findChild<QLabel*>(QStringLiteral("SSPTitleItem"))->text();
}

TEST_F(KeyboardFixture, ArrowKeysInTheTreeShowEachNodeAndKeepTheFocus) {
  auto w = Open(DefaultStockConditions(QDate(2026, 6, 15)));
  QTreeWidget& tree = w->Tree();
  tree.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &tree);
  const QString rootTitle = TitleItem(*w);
  for (int step = 1; step <= 3; ++step) {
    QTest::keyClick(tree.viewport(), Qt::Key_Down);
    QTreeWidgetItem* node = tree.currentItem();
    ASSERT_NE(node, nullptr);
    SCOPED_TRACE(node->text(0).toStdString());
    EXPECT_TRUE(TitleItem(*w).startsWith("[" + node->text(0) + "]")) << "the grid shows the node";
    EXPECT_EQ(QApplication::focusWidget(), &tree) << "the arrow keys go on working";
    EXPECT_TRUE(w->isEnabled());
  }
  EXPECT_NE(TitleItem(*w), rootTitle);
  // From the grid, a click in the tree puts the focus in the tree, and no run takes it away.
  w->Grid().setFocus();
  QTreeWidgetItem* root = tree.topLevelItem(0);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(root).center());
  EXPECT_EQ(tree.currentItem(), root);
  EXPECT_TRUE(TitleItem(*w).startsWith("[" + root->text(0) + "]"));
  EXPECT_EQ(QApplication::focusWidget(), &tree);
}

TEST_F(KeyboardFixture, ANewResultStartsAtItsTop) {
  SetFilterDialogRunner(
      [](int, const Dictionary& current, QWidget*) { return std::optional<Dictionary>(current); });
  auto w = Open(DefaultStockConditions(QDate(2026, 6, 15)));
  QScrollBar* rows = w->Grid().verticalScrollBar();
  ASSERT_GT(rows->maximum(), 0) << "the root's rows do not fit: the test needs a scroll bar";
  rows->setValue(rows->maximum());
  w->BarList_Click("Filter");
  EXPECT_EQ(rows->value(), 0) << "after the filter dialog";
  rows->setValue(rows->maximum());
  QTest::keyClick(w->Tree().viewport(), Qt::Key_Down);
  EXPECT_EQ(rows->value(), 0) << "another node";
  SetFilterDialogRunner(nullptr);
}

}  // namespace
}  // namespace tsq
