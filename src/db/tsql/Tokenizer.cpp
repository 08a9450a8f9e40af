/*
 * Splits a T-SQL batch into tokens in one left-to-right scan, recording each token's offset, line
 * and column for error messages. Each step classifies the next character: whitespace and comments
 * are skipped, and string literals, quoted names, numbers, words, two-character symbols and then
 * one-character symbols each become a token. Any other character throws DbError. Every step moves
 * forward through advanceTo, which counts newlines so later positions stay correct. An End token
 * at the batch end closes the vector, even for an empty batch.
 */
#include "db/tsql/Tokenizer.h"

#include "db/DbError.h"

namespace tsq::tsql {

bool Token::isWord(const char* upper) const {
  return kind == TokenKind::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

QString Token::where() const { return QStringLiteral("line %1, column %2").arg(line).arg(column); }

namespace {

// '#' and '@' start a word, so #temp and @var each form one Word; '$' may only appear inside a
// word.
bool isWordStart(QChar c) { return c.isLetter() || c == '_' || c == '#' || c == '@'; }
bool isWordPart(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '#' || c == '@' || c == '$';
}

}  // namespace

std::vector<Token> Tokenize(const QString& batch) {
  std::vector<Token> tokens;
  const int n = static_cast<int>(batch.size());
  int i = 0;
  int line = 1;
  int lineStart = 0;
  // Advancing only through this lambda keeps the line count right, even across newlines inside
  // comments and literals.
  auto advanceTo = [&](int to) {
    for (; i < to; ++i)
      if (batch[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
  };
  while (i < n) {
    QChar c = batch[i];
    if (c.isSpace()) {
      advanceTo(i + 1);
      continue;
    }
    Token t;
    t.offset = i;
    t.line = line;
    // Columns are 1-based and counted in UTF-16 units from the last newline.
    t.column = i - lineStart + 1;
    // A line comment stops before its newline, which the whitespace branch then consumes.
    if (c == '-' && i + 1 < n && batch[i + 1] == '-') {
      int end = batch.indexOf('\n', i);
      advanceTo(end < 0 ? n : end);
      continue;
    }
    if (c == '/' && i + 1 < n && batch[i + 1] == '*') {
      int end = batch.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) throw DbError(QStringLiteral("Unterminated comment at %1").arg(t.where()));
      advanceTo(end + 2);
      continue;
    }
    // N is a prefix only when an apostrophe follows it directly; the result is the same String
    // token as a plain literal.
    bool national = (c == 'N' || c == 'n') && i + 1 < n && batch[i + 1] == '\'';
    if (c == '\'' || national) {
      int j = i + (national ? 2 : 1);
      QString value;
      for (;;) {
        if (j >= n)
          throw DbError(QStringLiteral("Unterminated text literal starting at %1").arg(t.where()));
        if (batch[j] == '\'') {
          // A doubled apostrophe stands for one: 'it''s' yields it's.
          if (j + 1 < n && batch[j + 1] == '\'') {
            value += '\'';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += batch[j++];
      }
      t.kind = TokenKind::String;
      t.text = value;
      advanceTo(j);
      tokens.push_back(t);
      continue;
    }
    if (c == '[' || c == '"') {
      QChar close = c == '[' ? QChar(']') : QChar('"');
      int j = i + 1;
      QString value;
      for (;;) {
        if (j >= n)
          throw DbError(QStringLiteral("Unterminated quoted name starting at %1").arg(t.where()));
        if (batch[j] == close) {
          // Inside the name, ']]' or '""' stands for one closing character.
          if (j + 1 < n && batch[j + 1] == close) {
            value += close;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += batch[j++];
      }
      t.kind = TokenKind::QuotedName;
      t.text = value;
      advanceTo(j);
      tokens.push_back(t);
      continue;
    }
    // ".5" is a number. "1.2.3" yields "1.2" and then ".3". "1e" yields "1" and the word "e",
    // because an exponent counts only when digits follow it.
    if (c.isDigit() || (c == '.' && i + 1 < n && batch[i + 1].isDigit())) {
      int j = i;
      while (j < n && batch[j].isDigit()) ++j;
      if (j < n && batch[j] == '.') {
        ++j;
        while (j < n && batch[j].isDigit()) ++j;
      }
      if (j < n && (batch[j] == 'e' || batch[j] == 'E')) {
        int k = j + 1;
        if (k < n && (batch[k] == '+' || batch[k] == '-')) ++k;
        if (k < n && batch[k].isDigit()) {
          j = k;
          while (j < n && batch[j].isDigit()) ++j;
        }
      }
      // SQL Server ends a number at the first letter: "FUserID = 1and ..." reads as
      // "1 and", which the suite's administrator test relies on.
      t.kind = TokenKind::Number;
      t.text = batch.mid(i, j - i);
      advanceTo(j);
      tokens.push_back(t);
      continue;
    }
    if (isWordStart(c)) {
      int j = i + 1;
      while (j < n && isWordPart(batch[j])) ++j;
      t.kind = TokenKind::Word;
      t.text = batch.mid(i, j - i);
      advanceTo(j);
      tokens.push_back(t);
      continue;
    }
    // Two-character operators are tried first, so "<=" is not read as "<" then "=".
    static const char* twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>"};
    bool matched = false;
    if (i + 1 < n) {
      QString pair = batch.mid(i, 2);
      for (const char* s : twoChar)
        if (pair == QLatin1String(s)) {
          t.kind = TokenKind::Symbol;
          t.text = pair;
          matched = true;
          break;
        }
    }
    if (!matched) {
      // A lone '!' matches neither list and throws.
      if (QStringLiteral("(),.*+-/%=<>;&|^~").contains(c)) {
        t.kind = TokenKind::Symbol;
        t.text = QString(c);
      } else {
        throw DbError(QStringLiteral("Unexpected character '%1' at %2").arg(c).arg(t.where()));
      }
    }
    // The symbol is one or two characters long, and i moves past it.
    advanceTo(i + static_cast<int>(t.text.size()));
    tokens.push_back(t);
  }
  Token end;
  end.kind = TokenKind::End;
  end.offset = n;
  end.line = line;
  end.column = n - lineStart + 1;
  tokens.push_back(end);
  return tokens;
}

}  // namespace tsq::tsql
