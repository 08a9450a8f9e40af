#include "browse/RowConditions.h"

#include <QStringList>
#include <cmath>

#include "base/Variant.h"
#include "entry/Texts.h"

namespace tsq {

namespace {

QString Quoted(const QString& text) { return QStringLiteral("「") + text + QStringLiteral("」"); }

// The cell as the grid shows its text: blanks around it do not count, a NULL is blank.
QString CellText(const QVariant& cell) {
  if (IsEmptyOrNull(cell)) return QString();
  return ToText(cell).trimmed();
}

bool CellNumber(const QVariant& cell, double& number) {
  if (IsEmptyOrNull(cell)) return false;
  if (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty()) return false;
  try {
    number = ToDouble(cell);
    return std::isfinite(number);
  } catch (const std::exception&) {
    return false;
  }
}

bool CellDate(const QVariant& cell, QDate& date) {
  if (IsEmptyOrNull(cell)) return false;
  if (cell.typeId() == QMetaType::QDateTime || cell.typeId() == QMetaType::QDate) {
    date = cell.toDate();
    return date.isValid();
  }
  const QString text = CellText(cell);
  if (text.isEmpty()) return false;
  date = ReadUserDate(text.left(10));
  return date.isValid();
}

// Quantities are decimals with at most ten places: values closer than that are the same.
bool SameNumber(double a, double b) {
  return std::fabs(a - b) <= 5e-11 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

QDate ReadUserDate(const QString& text) {
  const QString t = text.trimmed();
  static const char* const forms[] = {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"};
  for (const char* form : forms) {
    const QDate d = QDate::fromString(t, QLatin1String(form));
    if (d.isValid()) return d;
  }
  return {};
}

void RowConditions::Add(const SearchField& field, const Recordset& result, int op,
                        const QString& value) {
  Term term;
  term.column = result.FieldIndex(field.FieldName);
  term.caption = field.Caption;
  term.type = field.DataType;
  term.op = op;
  term.text = value;
  if (term.column < 0)
    throw ConditionError(Txt(QStringLiteral("当前结果中没有")) + Quoted(field.Caption) +
                         Txt(QStringLiteral("这一列，不能按它查找。")));
  const bool ordered = op == SearchField::kEqual || op == SearchField::kNotEqual ||
                       op == SearchField::kLess || op == SearchField::kGreater;
  if (ordered && (term.type == SearchField::kNumber || term.type == SearchField::kInteger)) {
    try {
      term.number = ToDouble(value);
      term.hasNumber = std::isfinite(term.number);
    } catch (const std::exception&) {
      term.hasNumber = false;
    }
    if (!term.hasNumber)
      throw ConditionError(Quoted(field.Caption) + Txt(QStringLiteral("的值")) + Quoted(value) +
                           Txt(QStringLiteral("不是数字。")));
  }
  if (ordered && term.type == SearchField::kDate) {
    term.date = ReadUserDate(value);
    if (!term.date.isValid())
      throw ConditionError(Quoted(field.Caption) + Txt(QStringLiteral("的值")) + Quoted(value) +
                           Txt(QStringLiteral("不是日期，请按 2024-03-05 的样式输入。")));
  }
  terms_.push_back(term);
}

RowConditions RowConditions::ForSearch(const SearchFieldTable& table, const Recordset& result,
                                       bool fuzzy, bool caseSensitive) {
  RowConditions c;
  c.caseSensitive_ = caseSensitive;
  for (const SearchField& field : table) {
    const QString value = field.SearchText.trimmed();
    if (value.isEmpty()) continue;
    const int op = field.DataType == SearchField::kText && fuzzy ? SearchField::kContains
                                                                 : SearchField::kEqual;
    c.Add(field, result, op, value);
  }
  return c;
}

RowConditions RowConditions::ForFilter(const SearchFieldTable& table, const Recordset& result,
                                       bool caseSensitive) {
  RowConditions c;
  c.caseSensitive_ = caseSensitive;
  for (const SearchField& field : table) {
    const QString value = field.FilterValue.trimmed();
    const int op = field.FilterCondition;
    if (op <= SearchField::kNone || op > SearchField::kNotContains) {
      if (!value.isEmpty())
        throw ConditionError(Txt(QStringLiteral("请为")) + Quoted(field.Caption) +
                             Txt(QStringLiteral("选择条件（等于、包含……），或清空它的内容。")));
      continue;
    }
    // A blank value asks for blank cells with 等于 and 不等; the other conditions need one.
    if (value.isEmpty() && op != SearchField::kEqual && op != SearchField::kNotEqual)
      throw ConditionError(Txt(QStringLiteral("请输入")) + Quoted(field.Caption) +
                           Txt(QStringLiteral("的条件内容。")));
    if (value.isEmpty()) {
      Term term;
      term.column = result.FieldIndex(field.FieldName);
      term.caption = field.Caption;
      term.type = SearchField::kText;  // blank against blank, whatever the column's type
      term.op = op;
      if (term.column < 0)
        throw ConditionError(Txt(QStringLiteral("当前结果中没有")) + Quoted(field.Caption) +
                             Txt(QStringLiteral("这一列，不能按它查找。")));
      c.terms_.push_back(term);
      continue;
    }
    c.Add(field, result, op, value);
  }
  return c;
}

bool RowConditions::TermMatches(const Term& term, const QVariant& cell) const {
  const Qt::CaseSensitivity cs = caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  switch (term.op) {
    case SearchField::kContains:
      return CellText(cell).contains(term.text, cs);
    case SearchField::kNotContains:
      return !CellText(cell).contains(term.text, cs);
    default:
      break;
  }
  // Ordered comparisons: by the column's type. A cell that holds no value of that type is
  // only "不等" to any value.
  int order = 0;
  bool comparable = true;
  if (term.type == SearchField::kText || term.text.isEmpty()) {
    order = QString::compare(CellText(cell), term.text, cs);
  } else if (term.type == SearchField::kDate) {
    QDate date;
    comparable = CellDate(cell, date);
    if (comparable) order = date < term.date ? -1 : (term.date < date ? 1 : 0);
  } else {
    double number = 0;
    comparable = CellNumber(cell, number);
    if (comparable) order = SameNumber(number, term.number) ? 0 : (number < term.number ? -1 : 1);
  }
  if (!comparable) return term.op == SearchField::kNotEqual;
  switch (term.op) {
    case SearchField::kEqual:
      return order == 0;
    case SearchField::kNotEqual:
      return order != 0;
    case SearchField::kLess:
      return order < 0;
    case SearchField::kGreater:
      return order > 0;
    default:
      return false;
  }
}

bool RowConditions::Matches(const Recordset& result, int row) const {
  for (const Term& term : terms_)
    if (!TermMatches(term, result.ValueAt(row, term.column))) return false;
  return true;
}

QString RowConditions::Key() const {
  QStringList parts;
  parts << (caseSensitive_ ? QStringLiteral("cs") : QStringLiteral("ci"));
  for (const Term& t : terms_)
    parts << QStringLiteral("%1/%2/%3").arg(t.column).arg(t.op).arg(t.text);
  return parts.join(QChar(0x1F));
}

}  // namespace tsq
