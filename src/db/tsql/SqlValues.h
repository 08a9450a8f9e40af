#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace tsq::tsql {

// Datetime values live in the database as text 'YYYY-MM-DD HH:MM:SS' (".fff" when there are
// milliseconds), which sorts and compares like the dates themselves.
QString CanonicalDateTime(const QDateTime& value);

// The stored form 'YYYY-MM-DD HH:MM:SS[.fff]' only, read without allocating; false for any
// other text.
bool ParseStoredDateTime(const char* text, int length, QDate& date, QTime& time);

// Reads a text as SQL Server reads a character string converted to datetime (language
// us_english): 'YYYY-MM-DD', 'YYYY/M/D', 'YYYYMMDD', 'M/D/YYYY', 'Mon D YYYY', 'D Mon YYYY',
// each with an optional time 'H:MM[:SS[.fff]]' and AM/PM, and the ISO 'YYYY-MM-DDTHH:MM:SS'.
// A blank text is not a date here (isdate('') is 0); conversion treats it as 1900-01-01.
// Years outside 1753..9999 are refused, as by the datetime type.
std::optional<QDateTime> ParseSqlDateTime(QStringView text);

// The base date of datetime: day 0 of numeric conversions and the value of ''.
QDateTime BaseDateTime();

// Style 0 of CONVERT(varchar, datetime): 'Mon dd yyyy hh:miAM', what a datetime becomes when
// it is stored in a character column.
QString DateTimeStyle0(const QDateTime& value);
// Other CONVERT styles the reports might ask for (0, 100, 101, 102, 103, 111, 112, 120, 121,
// 23); empty optional for a style this layer does not know.
std::optional<QString> DateTimeWithStyle(const QDateTime& value, int style);

// SQL Server's conversion of a character string to int: blanks around are allowed, an empty
// or blank text is 0, anything else that is not an integer fails.
std::optional<qint64> ParseSqlInt(QStringView text);
// Conversion to decimal/float: blanks around allowed; an empty text fails.
std::optional<double> ParseSqlNumber(QStringView text);

}  // namespace tsq::tsql

namespace tsq::tsql {

// Whether a text is found at the same places in a text whether or not both are case-folded
// first: it is not empty and has no cased letter, nor any character that folding changes or
// that another character folds to.
bool SearchableWithoutFolding(const QString& text);

}  // namespace tsq::tsql
