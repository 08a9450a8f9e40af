#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "tools/frmSetDecimal.h"

namespace tsq {
namespace {

QComboBox* List(frmSetDecimal& dialog, const char* name) {
  return dialog.findChild<QComboBox*>(QString::fromLatin1(name));
}

void Click(frmSetDecimal& dialog, const char* name) {
  dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

TEST(SetDecimal, BothListsOfferAutomaticAndZeroToTen) {
  frmSetDecimal dialog;
  EXPECT_EQ(dialog.windowTitle(), "汇总行精度设置");
  EXPECT_EQ(dialog.findChild<QPushButton*>("cmdOK")->text(), "确定(&O)");
  EXPECT_EQ(dialog.findChild<QPushButton*>("cmdCancel")->text(), "取消(&C)");
  const QStringList expected{"自动", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  for (const char* name : {"cmbPricedecimal", "cmbQtyDecimal"}) {
    SCOPED_TRACE(name);
    QComboBox* list = List(dialog, name);
    ASSERT_NE(list, nullptr);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(list->currentIndex(), 0);
  }
  EXPECT_EQ(dialog.findChild<QLabel*>("lblPricedecimal")->text(), "单价/成本精度:");
  EXPECT_EQ(dialog.findChild<QLabel*>("lblQtyDecimal")->text(), "数量精度:");
}

TEST(SetDecimal, OpensOnTheSettingsAndGivesThemBack) {
  struct Case {
    const char* what;
    int price, qty;
    int priceEntry, qtyEntry;
    int chosenPriceEntry, chosenQtyEntry;  // -1: left as opened
    const char* button;
    int resultPrice, resultQty;
  };
  const Case cases[] = {
      {"automatic both, OK unchanged", -1, -1, 0, 0, -1, -1, "cmdOK", -1, -1},
      {"ten opens on entry 11", 10, 0, 11, 1, -1, -1, "cmdOK", 10, 0},
      {"choosing 0 gives 0, not automatic", -1, 4, 0, 5, 1, 1, "cmdOK", 0, 0},
      {"choosing automatic gives -1", 3, 10, 4, 11, 0, 0, "cmdOK", -1, -1},
      {"cancel keeps what was handed in", 2, 6, 3, 7, 0, 1, "cmdCancel", 2, 6},
      // Settings the lists cannot show (an edited settings file) open on automatic.
      {"out of range opens on automatic", 11, -7, 0, 0, -1, -1, "cmdOK", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmSetDecimal dialog;
    dialog.SetPriceDecimal(c.price);
    dialog.SetQtyDecimal(c.qty);
    dialog.show();
    EXPECT_EQ(List(dialog, "cmbPricedecimal")->currentIndex(), c.priceEntry);
    EXPECT_EQ(List(dialog, "cmbQtyDecimal")->currentIndex(), c.qtyEntry);
    if (c.chosenPriceEntry >= 0)
      List(dialog, "cmbPricedecimal")->setCurrentIndex(c.chosenPriceEntry);
    if (c.chosenQtyEntry >= 0) List(dialog, "cmbQtyDecimal")->setCurrentIndex(c.chosenQtyEntry);
    Click(dialog, c.button);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.PriceDecimal(), c.resultPrice);
    EXPECT_EQ(dialog.QtyDecimal(), c.resultQty);
  }
}

}  // namespace
}  // namespace tsq
