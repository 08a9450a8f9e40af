/*
 * Turns a filter text into a tree of And, Or and Compare nodes and then tests rows against it.
 * FilterParser reads one token ahead: Advance fills token_, and ParseOr, ParseAnd, ParsePrimary
 * and ParseComparison consume tokens in precedence order. Each node is appended to the filter's
 * nodes_ vector and points to its children by index. Run stores the last index built as root_.
 * Matches walks that tree through Eval for one row. At each Compare node, CompareWithLiteral gives
 * an ordering, or no ordering when the cell and the value cannot be compared.
 */
#include "db/recordset/RowFilter.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <optional>

#include "db/DbError.h"
#include "db/recordset/CellCompare.h"

namespace tsq::recordset {

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

struct Literal {
  enum class Kind { Text, Number, Date, Null } kind = Kind::Text;
  QString text;  // as written, without quotes or hashes
  // number and dateKey are set wherever the written text reads as one. A quoted value may carry
  // both, so it can still compare against number and date cells.
  std::optional<double> number;
  std::optional<std::uint64_t> dateKey;
  // Like: the pattern cut at its wildcards; one piece means no wildcard.
  QStringList pieces;
};

// The C locale makes '.' the decimal point whatever the user's locale is. " 3.5" gives 3.5, while
// "3,5" gives nullopt.
std::optional<double> ReadNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// Dates as the suite writes them (ISO, with '-' or '/'); inside #...# also month first.
std::optional<std::uint64_t> ReadDate(const QString& text, bool monthFirst) {
  if (auto key = ReadDateKey(text)) return key;
  if (!monthFirst) return std::nullopt;
  // Each form must match the whole trimmed text, and single letters accept one or two digits.
  // "1/2/2020" is read as January 2.
  static const char* const monthFirstForms[] = {"M/d/yyyy H:m:s", "M/d/yyyy H:m", "M/d/yyyy"};
  for (const char* form : monthFirstForms) {
    const QDateTime dt = QDateTime::fromString(text.trimmed(), QLatin1String(form));
    if (dt.isValid()) return Column::PackDateTime(dt.date(), dt.time());
  }
  return std::nullopt;
}

// The prefix must match the first piece and the suffix the last piece. Middle pieces are found
// left to right, each after the one before. For pattern a%b%c (pieces a, b, c), "axbyc" matches: b
// is at 2, which is within end 4.
bool LikeMatch(QStringView s, const QStringList& pieces) {
  // With one piece there was no wildcard, so the whole text must equal the pattern, ignoring case.
  if (pieces.size() == 1) return s.compare(pieces.front(), Qt::CaseInsensitive) == 0;
  const QString& first = pieces.front();
  const QString& last = pieces.back();
  // This keeps prefix and suffix from overlapping: with pieces [ab, b], "ab" has length 2 < 3 and
  // fails.
  if (s.size() < first.size() + last.size()) return false;
  if (!s.startsWith(first, Qt::CaseInsensitive) || !s.endsWith(last, Qt::CaseInsensitive)) {
    return false;
  }
  qsizetype pos = first.size();
  const qsizetype end = s.size() - last.size();
  for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
    const QString& piece = pieces[i];
    // Adjacent wildcards ("%%") leave empty pieces, which match anywhere.
    if (piece.isEmpty()) continue;
    const qsizetype at = s.indexOf(piece, pos, Qt::CaseInsensitive);
    // A piece that reaches into the suffix's characters would reuse them, so it is refused.
    if (at < 0 || at + piece.size() > end) return false;
    pos = at + piece.size();
  }
  return true;
}

// Uses only <, giving -1, 0 or 1 for Eval's operator switch.
template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// And and Or nodes use left and right as indices into nodes_. Compare nodes use column, op and
// literal.
struct RowFilter::Node {
  enum class Type { And, Or, Compare } type = Type::Compare;
  int left = -1;
  int right = -1;
  int column = -1;
  bool dateField = false;  // texts of a date field are read as dates where they are ones
  Op op = Op::Eq;
  Literal literal;
};

RowFilter::RowFilter() = default;
RowFilter::~RowFilter() = default;

// ---------------------------------------------------------------------------------------

class FilterParser {
 public:
  // The parser keeps references to its arguments, so it must not outlive the call that made it.
  FilterParser(const QString& text, const std::function<int(const QString&)>& fieldIndex,
               const std::function<bool(int)>& isDateField)
      : text_(text), fieldIndex_(fieldIndex), isDateField_(isDateField) {}

  // token_ always holds the current unconsumed token, so the first one is read before parsing
  // starts.
  std::shared_ptr<const RowFilter> Run() {
    std::shared_ptr<RowFilter> filter(new RowFilter());
    // filter_ is a plain pointer that Add appends through; the shared_ptr owns the filter.
    filter_ = filter.get();
    Advance();
    filter->root_ = ParseOr();
    // Anything left over, such as a stray ")" or a second comparison without AND, is refused here.
    if (token_.type != TokenType::End) Fail(QStringLiteral("AND, OR or the end of the filter"));
    return filter;
  }

 private:
  enum class TokenType { End, LParen, RParen, Op, Word, Bracketed, Text, Date, Number };
  struct Token {
    TokenType type = TokenType::End;
    QString text;
    qsizetype start = 0;
  };

  // Quotes up to 40 characters starting at the current token, giving a position counted from 1.
  [[noreturn]] void Fail(const QString& expected) const {
    const QString part = token_.type == TokenType::End
                             ? QStringLiteral("the end of the filter")
                             : QStringLiteral("\"%1\"").arg(text_.mid(token_.start, 40).trimmed());
    throw DbError(QStringLiteral("The filter cannot be read at %1 (character %2): %3 expected.")
                      .arg(part)
                      .arg(token_.start + 1)
                      .arg(expected),
                  text_);
  }

  // Used when a token itself cannot be read, so the message points at that token's start.
  [[noreturn]] void FailAt(qsizetype start, const QString& what) const {
    throw DbError(QStringLiteral("The filter cannot be read at \"%1\" (character %2): %3.")
                      .arg(text_.mid(start, 40).trimmed())
                      .arg(start + 1)
                      .arg(what),
                  text_);
  }

  // '.' counts as a word character, so "t.f" is one word, and "1.5x" is refused as a number.
  static bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
  }

  void Advance() {
    const qsizetype n = text_.size();
    while (pos_ < n && text_[pos_].isSpace()) ++pos_;
    token_ = Token{};
    token_.start = pos_;
    if (pos_ >= n) return;
    const QChar c = text_[pos_];
    if (c == u'(') {
      token_.type = TokenType::LParen;
      ++pos_;
    } else if (c == u')') {
      token_.type = TokenType::RParen;
      ++pos_;
    } else if (c == u'=' || c == u'<' || c == u'>') {
      token_.type = TokenType::Op;
      QString op(c);
      ++pos_;
      // "<>", "<=", ">=" and "==" become one token. "==" is later refused by the operator table.
      if (pos_ < n && (text_[pos_] == u'=' || (c == u'<' && text_[pos_] == u'>'))) {
        op += text_[pos_++];
      }
      token_.text = op;
    } else if (c == u'\'') {
      token_.type = TokenType::Text;
      ++pos_;
      QString value;
      for (;;) {
        if (pos_ >= n) FailAt(token_.start, QStringLiteral("the quoted text is not closed"));
        if (text_[pos_] == u'\'') {
          // A doubled apostrophe stands for one: 'O''Brien' gives O'Brien.
          if (pos_ + 1 < n && text_[pos_ + 1] == u'\'') {
            value += u'\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        value += text_[pos_++];
      }
      token_.text = value;
    } else if (c == u'#') {
      token_.type = TokenType::Date;
      const qsizetype close = text_.indexOf(u'#', pos_ + 1);
      if (close < 0) FailAt(token_.start, QStringLiteral("the date is not closed with #"));
      token_.text = text_.mid(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
    } else if (c == u'[') {
      token_.type = TokenType::Bracketed;
      // A bracketed name may hold blanks and any character but ']'.
      const qsizetype close = text_.indexOf(u']', pos_ + 1);
      if (close < 0) FailAt(token_.start, QStringLiteral("the field name is not closed with ]"));
      token_.text = text_.mid(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
    } else if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && pos_ + 1 < n &&
                               (text_[pos_ + 1].isDigit() || text_[pos_ + 1] == u'.'))) {
      token_.type = TokenType::Number;
      const qsizetype start = pos_;
      ++pos_;
      while (pos_ < n && (text_[pos_].isDigit() || text_[pos_] == u'.')) ++pos_;
      // The exponent is taken only when a digit follows it. In "1e", the 'e' stays and trips the
      // check below.
      if (pos_ < n && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
        qsizetype p = pos_ + 1;
        if (p < n && (text_[p] == u'+' || text_[p] == u'-')) ++p;
        if (p < n && text_[p].isDigit()) {
          pos_ = p;
          while (pos_ < n && text_[pos_].isDigit()) ++pos_;
        }
      }
      token_.text = text_.mid(start, pos_ - start);
      // "12abc" is refused, not split into a number and a word.
      if (pos_ < n && IsWordChar(text_[pos_])) {
        FailAt(start, QStringLiteral("this is not a number"));
      }
    } else if (IsWordChar(c)) {
      token_.type = TokenType::Word;
      const qsizetype start = pos_;
      while (pos_ < n && IsWordChar(text_[pos_])) ++pos_;
      token_.text = text_.mid(start, pos_ - start);
    } else {
      FailAt(token_.start, QStringLiteral("this character has no meaning in a filter"));
    }
  }

  // Only Word tokens can be keywords, so [And] can still name a field.
  bool AtKeyword(const char* keyword) const {
    return token_.type == TokenType::Word &&
           token_.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
  }

  // Children are added before their parent, so a parent's index is always greater than its
  // children's.
  int Add(RowFilter::Node node) {
    filter_->nodes_.push_back(std::move(node));
    return static_cast<int>(filter_->nodes_.size()) - 1;
  }

  // A chain of terms joined by one operator. Evaluation recurses over the tree, so a long
  // chain (a generated list of alternatives) is joined as a balanced tree, whose depth is
  // the logarithm of its length; the answer is the same.
  int Join(RowFilter::Node::Type type, const std::vector<int>& terms, size_t from, size_t to) {
    // A single term is returned as it is, without a node. For five terms the split is [0,2) and
    // [2,5), giving a depth of 3.
    if (to - from == 1) return terms[from];
    const size_t middle = from + (to - from) / 2;
    RowFilter::Node node;
    node.type = type;
    node.left = Join(type, terms, from, middle);
    node.right = Join(type, terms, middle, to);
    return Add(std::move(node));
  }

  int ParseOr() {
    // OR joins AND chains, so "a=1 OR b=2 AND c=3" means a=1 OR (b=2 AND c=3).
    std::vector<int> terms{ParseAnd()};
    while (AtKeyword("OR")) {
      Advance();
      terms.push_back(ParseAnd());
    }
    return Join(RowFilter::Node::Type::Or, terms, 0, terms.size());
  }

  int ParseAnd() {
    std::vector<int> terms{ParsePrimary()};
    while (AtKeyword("AND")) {
      Advance();
      terms.push_back(ParsePrimary());
    }
    return Join(RowFilter::Node::Type::And, terms, 0, terms.size());
  }

  // Parentheses nest the parser's and the evaluation's recursion; deeper than this is
  // refused rather than left to overflow the stack.
  static constexpr int kMaxParentheses = 200;
  // depth_ goes down only when a closing parenthesis is found. A failure throws and ends the parse
  // anyway.
  int depth_ = 0;

  int ParsePrimary() {
    if (token_.type == TokenType::LParen) {
      if (++depth_ > kMaxParentheses)
        FailAt(token_.start,
               QStringLiteral("parentheses nest more than %1 deep").arg(kMaxParentheses));
      Advance();
      const int inner = ParseOr();
      if (token_.type != TokenType::RParen) Fail(QStringLiteral("a closing parenthesis"));
      Advance();
      --depth_;
      return inner;
    }
    return ParseComparison();
  }

  int ParseComparison() {
    RowFilter::Node node;
    // Words AND, OR and LIKE cannot start a comparison, but their bracketed forms can.
    if ((token_.type != TokenType::Word && token_.type != TokenType::Bracketed) ||
        AtKeyword("AND") || AtKeyword("OR") || AtKeyword("LIKE")) {
      Fail(QStringLiteral("a field name"));
    }
    // The name arrives as written (brackets removed). A negative index means no such field.
    node.column = fieldIndex_(token_.text);
    if (node.column < 0) {
      throw DbError(QStringLiteral("The filter names the field \"%1\" (character %2), which the "
                                   "record set does not have.")
                        .arg(token_.text)
                        .arg(token_.start + 1),
                    text_);
    }
    // Stored per node so that Eval needs no callback.
    node.dateField = isDateField_(node.column);
    Advance();
    if (AtKeyword("LIKE")) {
      node.op = Op::Like;
    } else if (token_.type == TokenType::Op) {
      static const QHash<QString, Op> ops = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                             {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
      auto it = ops.constFind(token_.text);
      if (it == ops.constEnd()) Fail(QStringLiteral("one of = <> < > <= >= Like"));
      node.op = it.value();
    } else {
      Fail(QStringLiteral("one of = <> < > <= >= Like"));
    }
    // Moves past the operator so ParseLiteral sees the value.
    Advance();
    node.literal = ParseLiteral(node.op);
    return Add(std::move(node));
  }

  // A quoted text is also tried as a number and as an ISO date, so it can meet number and date
  // cells. Only #date# accepts month-first forms.
  Literal ParseLiteral(Op op) {
    Literal lit;
    lit.text = token_.text;
    switch (token_.type) {
      case TokenType::Text:
        lit.kind = Literal::Kind::Text;
        lit.number = ReadNumber(lit.text);
        lit.dateKey = ReadDate(lit.text, false);
        break;
      case TokenType::Number:
        lit.kind = Literal::Kind::Number;
        lit.number = ReadNumber(lit.text);
        // A token such as "1.2.3" scans as a number but does not convert.
        if (!lit.number) Fail(QStringLiteral("a number"));
        break;
      case TokenType::Date:
        lit.kind = Literal::Kind::Date;
        lit.dateKey = ReadDate(lit.text, true);
        if (!lit.dateKey) FailAt(token_.start, QStringLiteral("this is not a date"));
        break;
      case TokenType::Word:
        if (AtKeyword("NULL")) {
          // Null is refused with Like and with ordering operators, so only = and <> reach Eval
          // with it.
          if (op != Op::Eq && op != Op::Ne) {
            FailAt(token_.start, QStringLiteral("Null can only be compared with = or <>"));
          }
          lit.kind = Literal::Kind::Null;
          break;
        }
        // Other bare words, such as unquoted text, land in the error below.
        [[fallthrough]];
      default:
        Fail(QStringLiteral("a value: 'text', a number, #date# or Null"));
    }
    // The pattern comes from the literal's text whatever its kind. 'a*b%' becomes "a%b%", giving
    // pieces a, b and "", and an empty last piece accepts any ending.
    if (op == Op::Like) {
      QString pattern = lit.text;
      pattern.replace(u'*', u'%');
      lit.pieces = pattern.split(u'%');
    }
    // Consumes the value so the caller sees the next AND, OR, ")" or the end.
    Advance();
    return lit;
  }

  const QString& text_;
  const std::function<int(const QString&)>& fieldIndex_;
  const std::function<bool(int)>& isDateField_;
  RowFilter* filter_ = nullptr;
  qsizetype pos_ = 0;
  Token token_;
};

std::shared_ptr<const RowFilter> RowFilter::Parse(
    const QString& text, const std::function<int(const QString&)>& fieldIndex,
    const std::function<bool(int)>& isDateField) {
  // The temporary parser lasts until this expression ends, so its references stay valid.
  return FilterParser(text, fieldIndex, isDateField).Run();
}

// ---------------------------------------------------------------------------------------

namespace {

// Returns the cell's order against the literal. nullopt means the two cannot be compared, and Eval
// turns that into false for every operator, <> included.
std::optional<int> CompareWithLiteral(const Column& column, std::size_t row, const Literal& lit,
                                      bool dateField) {
  const CellKind kind = column.Kind(row);
  if (IsNumberKind(kind)) {
    // A number cell against 'abc' has no order, so both = and <> are false.
    if (!lit.number) return std::nullopt;
    return Order(column.NumberAt(row), *lit.number);
  }
  if (IsDateKind(kind)) {
    if (!lit.dateKey) return std::nullopt;
    return Order(column.DateKeyAt(row), *lit.dateKey);
  }
  if (kind == CellKind::Text) {
    // A text column read from the database may hold numbers or dates as text: an unquoted
    // number or a #date# (or any date against a date field) compares as one where the
    // cell reads as one.
    const QString& text = column.TextAt(row);
    if (lit.kind == Literal::Kind::Number) {
      bool ok = false;
      const double number = QLocale::c().toDouble(text.trimmed(), &ok);
      if (ok) return Order(number, *lit.number);
    }
    // A date literal, or any date-readable value on a date field, compares as a date when the cell
    // text reads as one.
    if (lit.dateKey && (lit.kind == Literal::Kind::Date || dateField)) {
      if (const auto key = ReadDateKey(text)) return Order(*key, *lit.dateKey);
      // A date field's text that is no date (a blank) is no date before or after another.
      if (dateField) return std::nullopt;
    }
    // Otherwise the cell is compared as text with the literal as it was written.
    return CompareText(text, lit.text);
  }
  // Other cell kinds are compared by their text form.
  return CompareText(column.OtherAt(row).toString(), lit.text);
}

}  // namespace

// && and || stop early, so the right subtree is skipped once the left one decides.
bool RowFilter::Eval(int index, const std::vector<Column>& columns, int row) const {
  const Node& node = nodes_[index];
  switch (node.type) {
    case Node::Type::And:
      return Eval(node.left, columns, row) && Eval(node.right, columns, row);
    case Node::Type::Or:
      return Eval(node.left, columns, row) || Eval(node.right, columns, row);
    case Node::Type::Compare:
      break;
  }
  const Column& column = columns[node.column];
  const auto r = static_cast<std::size_t>(row);
  const bool isNull = IsNullKind(column.Kind(r));
  // Only = and <> reach here with Null, as the parser ensures.
  if (node.literal.kind == Literal::Kind::Null) return node.op == Op::Eq ? isNull : !isNull;
  // A NULL cell fails every comparison with a value, even <>.
  if (isNull) return false;
  if (node.op == Op::Like) {
    // Text cells are matched as stored. Other kinds go through CellText's text form.
    if (column.Kind(r) == CellKind::Text) return LikeMatch(column.TextAt(r), node.literal.pieces);
    return LikeMatch(CellText(column, r), node.literal.pieces);
  }
  const std::optional<int> c = CompareWithLiteral(column, r, node.literal, node.dateField);
  if (!c) return false;
  switch (node.op) {
    case Op::Eq:
      return *c == 0;
    case Op::Ne:
      return *c != 0;
    case Op::Lt:
      return *c < 0;
    case Op::Gt:
      return *c > 0;
    case Op::Le:
      return *c <= 0;
    case Op::Ge:
      return *c >= 0;
    case Op::Like:
      break;
  }
  // Like returns above, so this line is not reached for it.
  return false;
}

bool RowFilter::Matches(const std::vector<Column>& columns, int row) const {
  // A filter with no root accepts every row.
  return root_ < 0 || Eval(root_, columns, row);
}

}  // namespace tsq::recordset
