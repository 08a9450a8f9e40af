/*
 * Checks keyboard movement in the lookup window: the window is built over a row source, shown and
 * made active, then key clicks move the focus from the search box into the list, step through its
 * rows and pick one.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "db/Recordset.h"
#include "suite/lookup/DbLookups.h"

namespace tsq {
namespace {

TEST(LookupKeyboard, DownInTheSearchBoxMovesIntoTheList) {
  // The row source ignores its query text and always returns the same three rows in this order, so
  // row 1 holds "1.01.001".
  auto rows = [](const QString&) {
    RecordsetBuilder builder({{"FNumber", FieldType::Text}, {"FName", FieldType::Text}}, {});
    for (const char* number : {"1.01", "1.01.001", "1.02"}) {
      builder.AddText(QString::fromLatin1(number));
      builder.AddText(QStringLiteral("钢板"));
    }
    return builder.Build();
  };
  LookupWindow window(QStringLiteral("物料"), {"FNumber", "FName"}, {"代码", "名称"}, rows, {});
  window.show();
  // Qt reports focus through QApplication::focusWidget only for the active window, so the focus
  // check depends on this step.
  QApplication::setActiveWindow(&window);
  auto* search = window.findChild<QLineEdit*>("txtSearch");
  auto* list = window.findChild<QTableWidget*>("lvwList");
  search->setFocus();
  QTest::keyClick(search, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(list->currentRow(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 1) << "the arrow keys go on through the list";
  // Return picks the current row, and Picked() gives its fields in the column order passed to the
  // window, so value(0) is FNumber.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(window.Picked().value(0).toString(), "1.01.001");
}

}  // namespace
}  // namespace tsq
