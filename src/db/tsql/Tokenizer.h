#pragma once

#include <QString>
#include <vector>

namespace tsq::tsql {

enum class TokenKind {
  Word,        // identifier or keyword, also #temp names
  QuotedName,  // [name] or "name": always an identifier
  String,      // 'text' or N'text'; value holds the text with doubled apostrophes undone
  Number,      // 12, 0.5, 1e3
  Symbol,      // ( ) , . * + - / % = < > <= >= <> != ; & | ^ ~
  End
};

struct Token {
  TokenKind kind = TokenKind::End;
  QString text;  // as written (for Word/Symbol/Number) or the unquoted value
  int offset = 0;
  int line = 1;
  int column = 1;

  bool isWord(const char* upper) const;  // keyword test, case-insensitive
  bool isSymbol(const char* symbol) const {
    return kind == TokenKind::Symbol && text == QLatin1String(symbol);
  }
  QString where() const;  // "line L, column C"
};

// Splits a T-SQL batch into tokens; comments (-- and /* */) are skipped. Throws DbError
// for an unterminated literal or comment and for a character that T-SQL does not use.
std::vector<Token> Tokenize(const QString& batch);

}  // namespace tsq::tsql
