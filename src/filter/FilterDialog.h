#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>

#include "base/Dictionary.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QToolBar;
class QToolButton;
class QGridLayout;
class QGroupBox;
class QPushButton;

namespace tsq {

// What the two filter dialogs share: the scheme pane (list, tool bar, prompts), the
// direct-entry box, OK and Cancel, the keys, and loading and saving the controls as a
// scheme. A subclass builds its condition controls, lists them in its scheme key order
// and writes its condition set.
class FilterDialog : public QDialog {
  Q_OBJECT

 public:
  static inline const QString kDefaultPlan = QStringLiteral("默认方案");

  // Set by the caller before the dialog loads (999 stock query, 1125 available stock).
  void setRptID(int rptId) { rptId_ = rptId; }
  int RptID() const { return rptId_; }
  // The condition set; "OK" is False until the user confirms.
  const Dictionary& dict() const { return dict_; }
  // A value of the condition set (the result window asks "OK" and then takes the set).
  QVariant m_Result(const QString& key) const { return dict_.Value(key); }

  // Fills the lists and the scheme pane and loads the selected scheme. Runs once; a
  // failure of the scheme store while filling the list reaches the caller.
  void Load();
  // Shows the dialog modally through the window runner; answers whether OK was pressed.
  bool ShowModal();
  // Loads the scheme and confirms at once, without showing the dialog.
  void ShowFinish(const QString& name);

  QString CurrentPlan() const { return currentPlan_; }
  int ProjectView() const { return viewNumber_; }
  // The scheme list's entries' keys ("默认方案", "P" + name), in list order.
  QStringList ProjectKeys() const;
  // The tool bar's actions, by key compared in upper case (tlbSave, tlbDel, tlbClear,
  // tlbView); an unknown key does nothing.
  void ToolClick(const QString& key);
  void ViewMenuClick(int item);  // 1-based, as the button's menu counts

 protected:
  struct Binding {
    QString key;
    QWidget* control;
    QVariant defaultValue;
  };

  FilterDialog(const QString& objectName, QWidget* parent);

  // Subclasses create their controls into page() and then call finishLayout().
  QWidget* page() const { return page_; }
  void finishLayout();
  QLineEdit* addTextBox(int index);
  QToolButton* addLookupButton(int index);

  // The pieces both dialogs lay out alike. Widgets are created in the order they are
  // listed, which is also the order Tab walks through them.
  static QCheckBox* makeCheck(QWidget* parent, const char* name, const char* caption);
  static QLabel* makeLabel(QWidget* parent, const QString& caption);
  // The period box: the instant-stock box (its caption differs per dialog) and the closing
  // date; creates chkInstantStock_ and DtpDate_.
  QGroupBox* buildPeriodBox(const char* instantCaption);
  // One "from ... to" row: two text boxes (from, from + 1), each with its look-up button.
  void addRangeRow(QGridLayout* grid, QWidget* box, int row, const char* caption, int from);
  // Rows of single text boxes matched by "contains", a look-up button where one exists.
  struct ContainRow {
    int index;
    const char* caption;
    bool hasLookup;
  };
  void addContainRows(QGridLayout* grid, QWidget* box, int firstRow,
                      std::initializer_list<ContainRow> rows);

  // The controls in scheme key order (chkNextChoose last, added by the base).
  QList<Binding> bindings_;
  QList<QLineEdit*> txtItem_;
  QList<QToolButton*> cmdItem_;
  QCheckBox* chkInstantStock_ = nullptr;
  QDateEdit* DtpDate_ = nullptr;
  QCheckBox* chkNextChoose_ = nullptr;

  Dictionary& conditions() { return dict_; }
  // A check box as the condition set stores it (1 or 0).
  static int flag(const QCheckBox* box);
  // The condition set's leading keys (Date, InstantStock) and its closing ones (OK,
  // chkNextChoose), the same in both dialogs.
  void writePeriodConditions();
  void writeConfirmation();
  // A look-up's answer into a text box; nothing changes when nothing was picked.
  void pickInto(int index, int classId, const QString& filter, bool takeName);

  virtual void fillLists() {}
  virtual void applyRules();
  virtual void writeConditions() = 0;
  virtual void lookup(int index) = 0;
  void connectInstantStock();

  // The material look-up's condition from the model box ("" when it is blank).
  static QString modelFilter(const QString& modelText);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void onOK();
  void onCancel();
  void fillProjectList();
  void loadPlan(const QString& name);
  void savePlan(const QString& name);
  void saveWithPrompt();
  void deletePlan();
  void clearTexts();
  void applyView(int view);
  void selectKey(const QString& key);
  void checkDebugSwitch();
  QString valueText(const Binding& binding) const;
  void setValue(const Binding& binding, const QVariant& stored);

  int rptId_ = 0;
  Dictionary dict_;
  QString currentPlan_ = kDefaultPlan;
  int viewNumber_ = 0;
  bool loaded_ = false;
  bool confirming_ = false;

  QTabWidget* mstFilter_ = nullptr;
  QWidget* page_ = nullptr;
  QLabel* lblProject_ = nullptr;
  QToolBar* tlbProject_ = nullptr;
  QToolButton* viewButton_ = nullptr;
  QListWidget* lvwProject_ = nullptr;
  QLabel* lvwHeader_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCacel_ = nullptr;
};

}  // namespace tsq
