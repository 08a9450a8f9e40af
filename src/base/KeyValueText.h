#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace tsq {

// Walks a "key=value;key={value};..." text, the form of both the login's property string and
// an ODBC connection string: keys are trimmed, a plain value ends at the next ";" and is
// trimmed, a value in braces keeps its blanks and ";" and reads "}}" as "}". Fragments without
// "=" carry no pair. `visit` gets each pair in order (an empty value as "", never null) and
// answers whether to go on. A brace that is never closed calls `unclosed` with its key, which
// must throw.
void ForEachKeyValue(const QString& text,
                     const std::function<bool(const QString& key, const QString& value)>& visit,
                     const std::function<void(const QString& key)>& unclosed);

// The pairs written back as "key=value;...": a value for which `braced` answers true goes in
// braces, with each "}" doubled, so that ForEachKeyValue reads it back unchanged.
QString JoinKeyValues(const QList<QPair<QString, QString>>& pairs,
                      const std::function<bool(const QString& value)>& braced);

}  // namespace tsq
