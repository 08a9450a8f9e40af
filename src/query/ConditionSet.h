#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "base/Dictionary.h"

namespace tsq {

// The condition set that describes one report run: keys, their value types, the defaults a
// filter dialog starts from, and the readers the query builders use.

enum class ConditionType { Text, Date, Integer, Boolean };

// Type of a known key; throws std::invalid_argument naming an unknown key.
ConditionType ConditionKeyType(const QString& key);
// Every known key, in the order the stock dialog writes them.
const QStringList& ConditionKeys();

// What the stock filter dialog (QueryType 1) and the available-stock dialog (QueryType 2)
// write on OK with the settings of a fresh installation; "Date" is `today`. "OK" is True so
// that the set can be run as it is.
Dictionary DefaultStockConditions(const QDate& today);
Dictionary DefaultAvailConditions(const QDate& today);

// Sets one key from its text form ("Date=2026-03-31", "ExpandByStock=0", "BItem=1.01").
// Integers must be whole numbers within the key's range, dates read "YYYY-MM-DD", Booleans
// "True"/"False"/"1"/"0". Throws std::invalid_argument naming the key or the value; the
// dictionary is unchanged then.
void SetConditionText(Dictionary& conditions, const QString& key, const QString& valueText);
// "KEY=VALUE" form of the above.
void ApplyConditionAssignment(Dictionary& conditions, const QString& assignment);

// Readers with the condition set's rules: a missing key reads as 0 or empty text; a Boolean
// True reads as -1 (the suite's value), so it never passes an "= 1" test.
int ConditionInt(const Dictionary& conditions, const QString& key);
// The value as text, untrimmed ("" when missing).
QString ConditionText(const Dictionary& conditions, const QString& key);
// Whether the trimmed text is non-empty: an empty or blank text adds no clause.
bool ConditionHasText(const Dictionary& conditions, const QString& key);
// "Date" read as a date; throws std::invalid_argument when it is missing or not a date.
QDate ConditionDate(const Dictionary& conditions, const QString& key);

}  // namespace tsq
