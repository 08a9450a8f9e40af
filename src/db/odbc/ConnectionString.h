#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace tsq::odbc {

// An ODBC connection string read as its attributes: "KEY=value;" pairs where a value may
// stand between braces ("PWD={a;b}}c}" is the password "a;b}c"). Keys keep their spelling;
// drivers compare them without regard to case, and so do these helpers.
using ConnectionAttributes = QList<QPair<QString, QString>>;

// Throws std::invalid_argument naming the fault for a brace that is never closed.
ConnectionAttributes ParseConnectionString(const QString& text);
QString MakeConnectionString(const ConnectionAttributes& attributes);

// The value of a key (case-insensitive); a null QString when it is absent.
QString AttributeValue(const ConnectionAttributes& attributes, const QString& key);

// The text with every password attribute (PWD, Password) replaced by "***", for anything
// that is shown, logged or stored. A text that does not parse is masked from the first
// password key to its end, so a malformed string never leaks what follows the key either.
QString MaskPasswords(const QString& text);

// Whether a database text given where a file path is also accepted (the login's DBPath,
// the host's database field, --db) is an ODBC connection string rather than a path: it
// starts with one of the keys that choose a data source (DSN, FILEDSN, DRIVER).
bool LooksLikeConnectionString(const QString& text);

}  // namespace tsq::odbc
