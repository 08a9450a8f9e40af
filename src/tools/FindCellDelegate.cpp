#include "tools/FindCellDelegate.h"

#include <QDateEdit>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "tools/SearchFieldTable.h"

namespace tsq {

namespace {
// The date cell shows blank at its lowest date: a cleared cell means "no condition".
const QDate kBlankDate(1900, 1, 1);
}  // namespace

FindCellDelegate::FindCellDelegate(std::function<int(int)> typeOfRow, QObject* keyFilter,
                                   QObject* parent)
    : QStyledItemDelegate(parent), typeOfRow_(std::move(typeOfRow)), keyFilter_(keyFilter) {}

QWidget* FindCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  QWidget* editor = nullptr;
  switch (typeOfRow_(index.row())) {
    case SearchField::kInteger: {
      auto* line = new QLineEdit(parent);
      line->setValidator(new QIntValidator(line));
      line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      editor = line;
      break;
    }
    case SearchField::kNumber: {
      auto* line = new QLineEdit(parent);
      // Digits with an optional sign, thousands commas and a fraction; what cannot become a
      // number never gets into the cell.
      line->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[-+]?[0-9,]*\\.?[0-9]*")), line));
      line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      editor = line;
      break;
    }
    case SearchField::kDate: {
      auto* date = new QDateEdit(parent);
      date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      date->setCalendarPopup(true);
      date->setMinimumDate(kBlankDate);
      date->setSpecialValueText(QStringLiteral(" "));
      editor = date;
      break;
    }
    case SearchField::kText: {
      auto* line = new QLineEdit(parent);
      line->setMaxLength(kMaxTextLength);
      editor = line;
      break;
    }
    default:
      editor = QStyledItemDelegate::createEditor(parent, option, index);
      break;
  }
  if (editor && keyFilter_) {
    editor->installEventFilter(keyFilter_);
    for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(keyFilter_);
  }
  return editor;
}

void FindCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    const QDate value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // An empty cell stays blank until a date is typed or picked.
    date->setDate(value.isValid() ? value : kBlankDate);
    return;
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void FindCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    const QDate value = date->date();
    model->setData(index, value <= kBlankDate ? QString() : value.toString("yyyy-MM-dd"));
    return;
  }
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    model->setData(index, line->text());
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace tsq
