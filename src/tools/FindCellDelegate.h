#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace tsq {

// Editors of the search dialog's entry cells, chosen by the row's value type: a whole-number
// cell (2), a right-aligned number cell (5), a date cell (7), a text cell of at most 200
// characters (8), the grid's default cell otherwise. Every editor it makes gets the dialog's
// key filter, so the keys the dialog swallows stay swallowed while a cell is edited.
class FindCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kMaxTextLength = 200;

  FindCellDelegate(std::function<int(int row)> typeOfRow, QObject* keyFilter,
                   QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 private:
  std::function<int(int row)> typeOfRow_;
  QObject* keyFilter_;
};

}  // namespace tsq
