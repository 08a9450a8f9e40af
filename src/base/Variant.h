#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace tsq {

// Conversions with the suite's rules:
//  - Empty is an invalid QVariant; it reads as 0, "" or False.
//  - Null (a database NULL) is a QVariant holding std::nullptr_t; converting it to a
//    number or text is an error, as in the suite, except where a caller says otherwise.
//  - A Boolean True is -1 as a number; the texts "True"/"False" (any case) are Booleans.
//  - Integer (16-bit) and Long (32-bit) conversions round half to even and fail on
//    overflow; a text that is not a number fails (see IsNumericText for what a number is).
//  - Dates as numbers count days from 1899-12-30, the time as the fraction of a day.
//  - ToText writes dates "YYYY-MM-DD" ("YYYY-MM-DD HH:MM:SS" with a time), the form the
//    database stores and ToDate reads back; doubles with 15 significant digits.
// Failures throw ConversionError naming the value and the target type.
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

QVariant Null();
bool IsEmpty(const QVariant& v);
bool IsNull(const QVariant& v);
// Empty or Null.
bool IsEmptyOrNull(const QVariant& v);

qint16 ToInteger(const QVariant& v);
qint32 ToLong(const QVariant& v);
double ToDouble(const QVariant& v);
bool ToBoolean(const QVariant& v);
QString ToText(const QVariant& v);  // Null reads as "" here: every caller trims texts
QDateTime ToDate(const QVariant& v);

// Same conversions that answer a fallback instead of throwing.
qint16 ToIntegerOr(const QVariant& v, qint16 fallback);
qint32 ToLongOr(const QVariant& v, qint32 fallback);
double ToDoubleOr(const QVariant& v, double fallback);

// The suite's Val(): leading numeric part of a text, 0 when there is none. Never throws.
double Val(const QString& text);

// Whether a whole text is a number by the rules of the conversions above: blanks around
// it, an optional sign, digits with "," thousands separators between digits (so "1,234" is
// 1234, as in the suite's Chinese locale), a "." fraction, an E exponent, or &H / &O
// whole numbers. When it is and value is given, the number is stored there.
bool IsNumericText(const QString& text, double* value = nullptr);
// Whether a text is a date: "YYYY-MM-DD" or "YYYY/MM/DD" (months and days with or
// without their leading zero), optionally with a time "HH:MM[:SS]", or "YYYY年M月D日".
bool IsDateText(const QString& text, QDateTime* value = nullptr);

}  // namespace tsq
