#pragma once

#include <QString>

namespace tsq {

// The one way a text goes into SQL: as a quoted literal with each apostrophe doubled. Every
// layer that puts a user's text, a stored value or a code into a batch uses these.

// The text with each apostrophe doubled, for the inside of a literal whose quotes belong to
// the surrounding fragment.
inline QString SqlEscape(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return out;
}

// The text as a whole literal: 'text', apostrophes doubled.
inline QString SqlQuote(const QString& text) {
  return QLatin1Char('\'') + SqlEscape(text) + QLatin1Char('\'');
}

// True when `text` is a (possibly negative) decimal integer; node keys and ids are put into
// SQL as numbers only after this check.
bool IsSqlInteger(const QString& text);

// The inverse of SqlEscape: doubled apostrophes made single again (scheme names are stored
// with theirs doubled).
inline QString SqlUnescape(const QString& text) {
  QString out = text;
  out.replace(QLatin1String("''"), QLatin1String("'"));
  return out;
}

}  // namespace tsq
