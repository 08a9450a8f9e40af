/*
 * Tests the dialog that shows and hides grid columns, driving it against FakeLedger. FakeLedger
 * serves one or two heading rows and per-column hidden flags, 1-based, and counts every write.
 * Helpers read the dialog's list entries as heading text, column number and tick, set the ticks,
 * and click buttons by object name. The tests cover captions, how headings become entries, what
 * OK, Apply and Cancel write, and the refusal, through captured prompts, to hide every column.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <vector>

#include "suite/prompt/PromptService.h"
#include "tools/LedgerColumns.h"
#include "tools/frmSetColume.h"

namespace tsq {
namespace {

// A grid with one or two heading rows, as the dialog sees it.
class FakeLedger : public LedgerColumns {
 public:
  FakeLedger(std::vector<QString> top, std::vector<QString> sub = {},
             std::vector<bool> hiddenAtStart = {})
      : top_(std::move(top)), sub_(std::move(sub)) {
    // Start flags shorter than the column count are padded with false, meaning shown.
    hidden = std::move(hiddenAtStart);
    hidden.resize(top_.size(), false);
  }
  int Cols() const override { return static_cast<int>(top_.size()); }
  // There are two fixed rows only when sub-headings are given.
  int FixedRows() const override { return sub_.empty() ? 1 : 2; }
  QString HeadingText(int row, int col) const override {
    // Row 1 reads the top headings and any other row reads the sub-headings. A column out of range
    // gives a null string.
    const auto& texts = row == 1 ? top_ : sub_;
    return col >= 1 && col <= static_cast<int>(texts.size()) ? texts[col - 1] : QString();
  }
  // Columns are 1-based, and at() throws on a column out of range.
  bool ColSwitch(int col) const override { return hidden.at(col - 1); }
  void SetColSwitch(int col, bool h) override {
    hidden.at(col - 1) = h;
    // Counting each write lets the tests check that the dialog wrote nothing.
    ++writes;
  }
  std::vector<bool> hidden;
  int writes = 0;

 private:
  std::vector<QString> top_;
  std::vector<QString> sub_;
};

struct Entry {
  QString text;
  int column;
  // A ticked entry is a shown column: each expected tick is the opposite of that column's hidden
  // flag.
  bool ticked;
  bool operator==(const Entry&) const = default;
};

// Lets gtest print entries on failure as text@column followed by + or -.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << e.text.toStdString() << "@" << e.column << (e.ticked ? "+" : "-");
}

std::vector<Entry> Entries(frmSetColume& dialog) {
  auto* list = dialog.findChild<QListWidget*>("ColList");
  std::vector<Entry> out;
  for (int i = 0; i < list->count(); ++i)
    out.push_back({list->item(i)->text(), list->item(i)->data(Qt::UserRole).toInt(),
                   list->item(i)->checkState() == Qt::Checked});
  return out;
}

void SetTicks(frmSetColume& dialog, const std::vector<bool>& ticks) {
  auto* list = dialog.findChild<QListWidget*>("ColList");
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState(ticks.at(static_cast<size_t>(i)) ? Qt::Checked : Qt::Unchecked);
}

void Click(frmSetColume& dialog, int index) {
  dialog.findChild<QPushButton*>(QStringLiteral("Command%1").arg(index))->click();
}

TEST(SetColume, ControlsCarryTheirNamesAndCaptions) {
  frmSetColume dialog;
  EXPECT_EQ(dialog.windowTitle(), "显示/隐藏列");
  EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "列(&L):");
  const char* captions[] = {"确定(&O)", "应用(&A)", "取消(&C)"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Command%1").arg(i))->text(),
              captions[i]);
}

TEST(SetColume, ListsTheHeadingsOfOneOrTwoRows) {
  struct Case {
    const char* what;
    FakeLedger ledger;
    std::vector<Entry> expected;
  };
  // Blank or space-only headings are skipped, and kept text is not trimmed. With two rows, a top
  // caption prefixes the sub-headings that follow it. Column 4 has no sub-heading and is not
  // listed. Column 7 has a caption but no sub-heading, so it is listed alone and does not start a
  // group, and column 8 still takes the prefix from column 5.
  const Case cases[] = {
      {"one heading row: blank headings are not listed",
       FakeLedger({"物料代码", "", "  ", "批号", " 备注 "}, {}, {false, true, false, true, false}),
       {{"物料代码", 1, true}, {"批号", 4, false}, {" 备注 ", 5, true}}},
      {"two heading rows: a group caption prefixes its columns until the next group",
       FakeLedger({"物料代码", "收入", "", "", "发出", "", "备注", ""},
                  {"", "数量", "金额", "", "数量", " ", "", "单价"},
                  {false, false, true, false, false, false, false, true}),
       {{"物料代码", 1, true},
        {"收入数量", 2, true},
        {"收入金额", 3, false},
        {"发出数量", 5, true},
        {"备注", 7, true},
        {"发出单价", 8, false}}},
      {"two heading rows, nothing but a blank group", FakeLedger({" ", ""}, {"", " "}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied so that each dialog gets its own ledger it can write to.
    FakeLedger ledger = c.ledger;
    frmSetColume dialog;
    dialog.SetLedger(&ledger);
    EXPECT_EQ(Entries(dialog), c.expected);
    EXPECT_EQ(ledger.writes, 0) << "filling the list changes nothing";
  }
}

struct ApplyCase {
  const char* what;
  int button;                  // 0 OK, 1 Apply, 2 Cancel
  std::vector<bool> ticks;     // per listed entry
  std::vector<bool> expected;  // hidden, per column
  bool refused;
  bool closes;
};

TEST(SetColume, ButtonsApplyRefuseAndClose) {
  // Column 2 has no heading and starts hidden; it is never listed and never touched.
  const std::vector<bool> start{false, true, false, true};
  // Entries map to columns 1, 3 and 4. For the first case, ticks {false, true, true} hide column 1
  // and show 3 and 4, giving {true, true, false, false}, and column 2 keeps its start value.
  const ApplyCase cases[] = {
      {"apply writes every tick and stays open",
       1,
       {false, true, true},
       {true, true, false, false},
       false,
       false},
      {"OK writes and closes", 0, {true, true, false}, {false, true, false, true}, false, true},
      {"cancel closes without writing", 2, {false, false, true}, start, false, true},
      {"apply with every tick cleared is refused and stays open",
       1,
       {false, false, false},
       start,
       true,
       false},
      {"OK with every tick cleared is refused and still closes",
       0,
       {false, false, false},
       start,
       true,
       true},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Prompts are captured so the test can check the requests the dialog makes.
    ScopedScriptedPrompts prompts;
    FakeLedger ledger({"物料代码", "", "批号", "备注"}, {}, start);
    frmSetColume dialog;
    dialog.SetLedger(&ledger);
    dialog.show();
    SetTicks(dialog, c.ticks);
    Click(dialog, c.button);
    EXPECT_EQ(ledger.hidden, c.expected);
    // A refusal makes exactly one information prompt and no writes, and OK still closes the
    // dialog.
    if (c.refused) {
      ASSERT_EQ(prompts->Requests().size(), 1u);
      const PromptRequest& message = prompts->Requests().front();
      EXPECT_EQ(message.text, "不能将全部列都隐藏，请至少保留一列");
      EXPECT_EQ(message.title, "Halden提示");
      EXPECT_EQ(message.icon, PromptIcon::Information);
      EXPECT_EQ(ledger.writes, 0);
    } else {
      EXPECT_TRUE(prompts->Requests().empty());
    }
    EXPECT_EQ(dialog.isVisible(), !c.closes);
  }
}

TEST(SetColume, AnApplyBeforeCancelStays) {
  ScopedScriptedPrompts prompts;
  FakeLedger ledger({"物料代码", "批号", "备注"});
  frmSetColume dialog;
  dialog.SetLedger(&ledger);
  dialog.show();
  SetTicks(dialog, {true, false, true});
  Click(dialog, 1);
  SetTicks(dialog, {true, true, false});
  Click(dialog, 2);
  // Apply already wrote {false, true, false}, and Cancel does not undo it.
  EXPECT_EQ(ledger.hidden, std::vector<bool>({false, true, false}));
}

}  // namespace
}  // namespace tsq
