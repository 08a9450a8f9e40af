#pragma once

#include <QDialog>
#include <functional>

#include "db/AppConnection.h"
#include "suite/lookup/Lookup.h"

class QLineEdit;
class QTableWidget;
class QPushButton;

namespace tsq {

// The look-up window: a search box over a list read from the database. Typing narrows the
// list (number, name or short number containing the text); Enter or a double click or OK
// picks the current row. The list is read through `load`, which answers the rows for a
// search text.
class LookupWindow : public QDialog {
  Q_OBJECT

 public:
  using Loader = std::function<RecordsetPtr(const QString& search)>;
  LookupWindow(const QString& caption, QStringList fields, QStringList titles, Loader load,
               const QString& search, QWidget* parent = nullptr);

  // The picked row's values by field, or empty when nothing was picked.
  QVariantList Picked() const { return picked_; }
  QStringList Fields() const { return fields_; }
  // Reads the list again for the text in the search box; shows a failure in the list's
  // place rather than throwing.
  void Reload();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pick();

  QStringList fields_;
  Loader load_;
  QVariantList picked_;
  QLineEdit* txtSearch_;
  QTableWidget* lvwList_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
};

// What the look-ups need from the login: the connection, and the extra condition that
// keeps the rows the user may not see out of a class's list ("" for none; the alias of
// the class's table is t1).
struct LookupSource {
  std::function<AppConnectionPtr()> connection;
  std::function<QString(int classId)> rightsCondition;
  std::function<void()> refreshRights;
};

// Base-data look-ups on the login's database: materials (4), stocks (5), other base-data
// classes of t_Item (1, 2, 3, 8, 10, 2014), units of a unit group, and batch numbers (18)
// in the list picker. Look-ups whose tables the database does not hold (currencies,
// settlement types, accounts, sub-messages) say so by throwing.
class DbLookups : public LookupProvider,
                  public GLView,
                  public std::enable_shared_from_this<DbLookups> {
 public:
  explicit DbLookups(LookupSource source);

  void RefreshRights() override;
  std::shared_ptr<GLView> View() override { return shared_from_this(); }
  std::shared_ptr<BaseList> NewBaseList() override;

  LookupAnswerPtr ItemLookUp(int classId, const QString& search, const QString& filter,
                             const Dictionary& options) override;
  LookupAnswerPtr UnitLookup(int unitGroup, const QString& search) override;
  LookupAnswerPtr SubMesLookup(int classId, const QString& search) override;
  LookupAnswerPtr CurrencyLookup(const QString& search) override;
  LookupAnswerPtr SettTypeLookup(const QString& search) override;
  LookupAnswerPtr AccountLookup(const QString& search) override;

  // The SQL a look-up runs for a class, filter and search text (tests pin it).
  QString ItemSql(int classId, const QString& filter, const QString& search) const;
  QString BatchSql(const QString& filter, const QString& keyWord) const;

  RecordsetPtr ShowBatchList(const QString& keyWord, const QString& filter);

 private:
  LookupAnswerPtr runItemWindow(const QString& caption, std::function<QString(const QString&)> sql,
                                const QString& search);
  LookupSource source_;
};

// A LIKE pattern that finds the text anywhere, with the wildcard characters taken
// literally.
QString ContainsPattern(const QString& text);

}  // namespace tsq
