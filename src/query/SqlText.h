#pragma once

#include <QString>
#include <initializer_list>

namespace tsq {

// The line break of every generated batch. The batches are compared as text with what the
// suite's server expects, so the break is always CR LF and is produced only here.
inline const QString& SqlCrLf() {
  static const QString crlf = QStringLiteral("\r\n");
  return crlf;
}

// Builds a batch piece by piece. `add` appends a fragment as it stands, `line` appends a
// fragment followed by CR LF.
class SqlText {
 public:
  SqlText() = default;
  explicit SqlText(const QString& start) : text_(start) {}

  SqlText& add(const QString& fragment) {
    text_ += fragment;
    return *this;
  }
  SqlText& line(const QString& fragment = QString()) {
    text_ += fragment;
    text_ += SqlCrLf();
    return *this;
  }
  // Every fragment followed by CR LF.
  SqlText& lines(std::initializer_list<QString> fragments) {
    for (const QString& f : fragments) line(f);
    return *this;
  }

  const QString& text() const { return text_; }
  operator const QString&() const { return text_; }

 private:
  QString text_;
};

// Fragments joined by CR LF, with no break after the last one.
QString JoinSqlLines(std::initializer_list<QString> fragments);

// A user's text made safe for the inside of a quoted SQL literal: apostrophes doubled.
// The surrounding quotes belong to the fragment that receives the text.
QString SqlLiteralBody(const QString& userText);

// True when `text` is a (possibly negative) decimal integer; node keys and ids are put into
// SQL as numbers only after this check.
bool IsSqlInteger(const QString& text);

// Checks a user sort list ("FMaterialNumber ASC,FStockNumber DESC"): column names, optionally
// qualified, each with an optional direction. Anything else is refused because the list is
// placed into the batch as SQL, not as a literal. Throws std::invalid_argument naming it.
void CheckSortList(const QString& order);

}  // namespace tsq
