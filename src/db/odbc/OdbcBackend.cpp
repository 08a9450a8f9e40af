#include "db/odbc/OdbcBackend.h"

// clang-format off
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
// clang-format on

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>
#include <vector>

#include "db/DbError.h"
#include "db/odbc/ConnectionString.h"
#include "db/tsql/Tokenizer.h"

namespace tsq {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");

struct OdbcBackend::Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  ~Handles() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

namespace {

const SQLWCHAR* wide(const QString& text) {
  return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

struct Diagnostic {
  QString message;
  QString state;
  int native = 0;
};

// Every diagnostic record of a handle, in the order the driver gave them.
std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diagnostic> out;
  for (SQLSMALLINT i = 1; i < 50; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                  SQLSMALLINT(text.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
      text.resize(length + 1);
      rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(), SQLSMALLINT(text.size()),
                          &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    Diagnostic d;
    d.message = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()),
                                   qMin<qsizetype>(length, qsizetype(text.size()) - 1));
    d.state = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
    d.native = native;
    out.push_back(d);
  }
  return out;
}

// Columns as the driver describes them, and how each is fetched.
enum class Fetch { Integer, Exact, Float, DateTime, Date, Time, Text, Binary };

Fetch fetchOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return Fetch::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return Fetch::Exact;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return Fetch::Float;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return Fetch::DateTime;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return Fetch::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return Fetch::Time;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return Fetch::Binary;
    default:
      return Fetch::Text;  // char, varchar, nvarchar, text, guid, datetimeoffset, xml ...
  }
}

FieldType fieldTypeOf(Fetch f) {
  switch (f) {
    case Fetch::Integer:
      return FieldType::Integer;
    case Fetch::Exact:
    case Fetch::Float:
      return FieldType::Number;
    case Fetch::DateTime:
    case Fetch::Date:
    case Fetch::Time:
      return FieldType::Date;
    default:
      return FieldType::Text;
  }
}

// The statements of a batch for a driver that takes one per call: split at semicolons
// outside literals, quoted names and comments. A batch the tokenizer cannot read goes as it
// is, and the driver says what is wrong with it.
QStringList splitStatements(const QString& batch) {
  std::vector<tsql::Token> tokens;
  try {
    tokens = tsql::Tokenize(batch);
  } catch (const DbError&) {
    return {batch};
  }
  // Each statement starts at its first token, so that a comment before it (which may hold a
  // semicolon that such a driver takes for a second statement) stays out.
  QStringList out;
  int from = -1;
  for (const tsql::Token& t : tokens) {
    if (t.kind == tsql::TokenKind::End) break;
    if (!t.isSymbol(";")) {
      if (from < 0) from = t.offset;
      continue;
    }
    if (from >= 0) out << batch.mid(from, t.offset - from).trimmed();
    from = -1;
  }
  if (from >= 0) out << batch.mid(from).trimmed();
  return out;
}

class Statement {
 public:
  explicit Statement(SQLHDBC dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
      throw DbError(QStringLiteral("ODBC: cannot allocate a statement"));
  }
  ~Statement() {
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT h = SQL_NULL_HSTMT;
};

}  // namespace

OdbcBackend::OdbcBackend(const QString& connectionString) : h_(std::make_unique<Handles>()) {
  name_ = odbc::MaskPasswords(connectionString);
  odbc::ConnectionAttributes attributes;
  try {
    attributes = odbc::ParseConnectionString(connectionString);
  } catch (const std::invalid_argument& e) {
    throw DbError(QString::fromUtf8(e.what()));
  }
  password_ = odbc::AttributeValue(attributes, "PWD");
  if (password_.isEmpty()) password_ = odbc::AttributeValue(attributes, "Password");
  if (odbc::AttributeValue(attributes, "DSN").isEmpty() &&
      odbc::AttributeValue(attributes, "DRIVER").isEmpty() &&
      odbc::AttributeValue(attributes, "FILEDSN").isEmpty())
    throw DbError(QStringLiteral("The ODBC connection string '%1' names no data source: it needs "
                                 "DSN=... or DRIVER=...")
                      .arg(name_));
  // FreeTDS converts varchar texts to the client's character set; without UTF-8 the
  // Chinese names of a varchar column would arrive as question marks.
  QString text = connectionString;
  if (odbc::AttributeValue(attributes, "DRIVER").contains("FreeTDS", Qt::CaseInsensitive) &&
      odbc::AttributeValue(attributes, "ClientCharset").isNull()) {
    attributes.append({QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")});
    text = odbc::MakeConnectionString(attributes);
  }

  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h_->env)))
    throw DbError(QStringLiteral("ODBC: the driver manager cannot be started"));
  SQLSetEnvAttr(h_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc)))
    throw DbError(QStringLiteral("ODBC: cannot allocate a connection"));
  // A server that does not answer is an error after a while, never a hang.
  SQLSetConnectAttr(h_->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(15)), 0);
  SQLRETURN rc = SQLDriverConnectW(h_->dbc, nullptr, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS,
                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc))
    fail(SQL_HANDLE_DBC, h_->dbc,
         QStringLiteral("cannot connect to %1").arg(name_.endsWith(';') ? name_.chopped(1) : name_),
         QString());
  h_->connected = true;

  SQLWCHAR buffer[256] = {};
  SQLSMALLINT length = 0;
  if (SQL_SUCCEEDED(SQLGetInfoW(h_->dbc, SQL_DBMS_NAME, buffer, sizeof buffer, &length)))
    dbmsName_ = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
  SQLWCHAR yesNo[4] = {};
  if (SQL_SUCCEEDED(SQLGetInfoW(h_->dbc, SQL_MULT_RESULT_SETS, yesNo, sizeof yesNo, &length)))
    multipleResults_ = yesNo[0] == 'Y' || IsSqlServer();
}

OdbcBackend::~OdbcBackend() = default;

bool OdbcBackend::IsSqlServer() const {
  return dbmsName_.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
}

void OdbcBackend::fail(short handleType, void* handle, const QString& what,
                       const QString& statement) {
  std::vector<Diagnostic> records = diagnostics(handleType, handle);
  QStringList lines;
  int native = 0;
  QString state;
  for (const Diagnostic& d : records) {
    // Informational records (SQLSTATE 01xxx: changed database, changed language) say
    // nothing about the failure.
    if (d.state.startsWith(QLatin1String("01")) && records.size() > 1) continue;
    if (state.isEmpty()) {
      state = d.state;
      native = d.native;
    }
    lines << d.message;
  }
  QString message = lines.isEmpty() ? what : lines.join('\n');
  if (!what.isEmpty() && !lines.isEmpty() && statement.isEmpty()) message = what + ": " + message;
  if (!state.isEmpty())
    message += QStringLiteral(" (native error %1, SQLSTATE %2)").arg(native).arg(state);
  // Drivers may repeat the connection string, password included, in their messages.
  if (!password_.isEmpty()) message.replace(password_, QStringLiteral("***"));
  QString shownStatement = statement;
  if (!password_.isEmpty()) shownStatement.replace(password_, QStringLiteral("***"));
  DbError error(message, shownStatement);
  error.withServerCode(native, state);
  throw error;
}

RecordsetPtr OdbcBackend::RunBatch(const QString& batch) {
  try {
    if (multipleResults_) return runOne(batch, batch);
    RecordsetPtr last;
    for (const QString& statement : splitStatements(batch)) {
      RecordsetPtr rs = runOne(statement, statement);
      if (rs) last = rs;
    }
    return last;
  } catch (...) {
    recoverAfterError(batch);
    throw;
  }
}

void OdbcBackend::recoverAfterError(const QString& batch) {
  if (!IsSqlServer()) {
    // Drivers in manual-commit mode keep a failed transaction open; ours run in
    // auto-commit, so a rollback is only a safeguard and its result does not matter.
    SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_ROLLBACK);
    return;
  }
  // A failed SQL Server batch leaves its temporary tables and an open transaction in the
  // session; the next batch must find neither, as on the embedded database.
  static const QRegularExpression temp(QStringLiteral("#{1,2}[\\w@$]+"));
  QSet<QString> names;
  QString cleanup = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION\r\n");
  for (auto it = temp.globalMatch(batch); it.hasNext();) {
    const QString name = it.next().captured(0);
    if (name.startsWith(QLatin1String("##")) || names.contains(name.toLower())) continue;
    names.insert(name.toLower());
    cleanup += QStringLiteral("IF OBJECT_ID('tempdb..%1') IS NOT NULL DROP TABLE %1\r\n").arg(name);
  }
  try {
    Statement st(h_->dbc);
    SQLRETURN rc = SQLExecDirectW(st.h, const_cast<SQLWCHAR*>(wide(cleanup)), SQL_NTS);
    while (rc != SQL_NO_DATA && rc != SQL_ERROR && rc != SQL_INVALID_HANDLE)
      rc = SQLMoreResults(st.h);
  } catch (const DbError&) {
    // The original error is what the caller needs to see.
  }
}

RecordsetPtr OdbcBackend::runOne(const QString& sql, const QString& source) {
  Statement st(h_->dbc);
  SQLRETURN rc = SQLExecDirectW(st.h, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
  if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) fail(SQL_HANDLE_STMT, st.h, QString(), source);
  RecordsetPtr last;
  while (rc != SQL_NO_DATA) {
    SQLSMALLINT columns = 0;
    if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLNumResultCols(st.h, &columns)) && columns > 0) {
      std::vector<FieldInfo> fields(columns);
      std::vector<Fetch> fetch(columns);
      for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColW(st.h, c, name, 256, &nameLength, &type, &size, &digits, &nullable);
        fields[c - 1].name =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(name), qMin<int>(nameLength, 255));
        fetch[c - 1] = fetchOf(type);
        fields[c - 1].type = fieldTypeOf(fetch[c - 1]);
      }
      RecordsetBuilder builder(std::move(fields), source);
      std::vector<SQLWCHAR> text(4096);
      while (true) {
        SQLRETURN f = SQLFetch(st.h);
        if (f == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(f)) fail(SQL_HANDLE_STMT, st.h, QString(), source);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
          SQLLEN indicator = 0;
          SQLRETURN g = SQL_SUCCESS;
          switch (fetch[c - 1]) {
            case Fetch::Integer: {
              SQLBIGINT v = 0;
              g = SQLGetData(st.h, c, SQL_C_SBIGINT, &v, sizeof v, &indicator);
              if (SQL_SUCCEEDED(g) && indicator != SQL_NULL_DATA) builder.AddInteger(v);
              break;
            }
            case Fetch::Float: {
              double v = 0;
              g = SQLGetData(st.h, c, SQL_C_DOUBLE, &v, sizeof v, &indicator);
              if (SQL_SUCCEEDED(g) && indicator != SQL_NULL_DATA) builder.AddNumber(v);
              break;
            }
            case Fetch::Exact: {
              // The decimal's own digits: the nearest double to them, where the driver's
              // conversion to double may round twice.
              char digits[80] = {};
              g = SQLGetData(st.h, c, SQL_C_CHAR, digits, sizeof digits, &indicator);
              if (SQL_SUCCEEDED(g) && indicator != SQL_NULL_DATA) {
                bool ok = false;
                const double v = QByteArray(digits).trimmed().toDouble(&ok);
                if (!ok)
                  throw DbError(QStringLiteral("ODBC: column %1 holds '%2', which is not a number")
                                    .arg(c)
                                    .arg(QString::fromLatin1(digits)),
                                source);
                builder.AddNumber(v);
              }
              break;
            }
            case Fetch::DateTime:
            case Fetch::Date:
            case Fetch::Time: {
              SQL_TIMESTAMP_STRUCT ts = {};
              g = SQLGetData(st.h, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
              if (SQL_SUCCEEDED(g) && indicator != SQL_NULL_DATA) {
                QDate date = fetch[c - 1] == Fetch::Time ? QDate(1900, 1, 1)
                                                         : QDate(ts.year, ts.month, ts.day);
                QTime time(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
                builder.AddDateTime(QDateTime(date, time));
              }
              break;
            }
            case Fetch::Binary: {
              QByteArray bytes;
              char chunk[4096];
              while (true) {
                g = SQLGetData(st.h, c, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
                if (g == SQL_NO_DATA || !SQL_SUCCEEDED(g) || indicator == SQL_NULL_DATA) break;
                const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof chunk))
                                       ? SQLLEN(sizeof chunk)
                                       : indicator;
                bytes.append(chunk, got);
                if (g == SQL_SUCCESS) break;
              }
              if (g == SQL_NO_DATA) g = SQL_SUCCESS;
              if (SQL_SUCCEEDED(g) && indicator != SQL_NULL_DATA)
                builder.AddText(QStringLiteral("0x") + QString::fromLatin1(bytes.toHex()));
              break;
            }
            case Fetch::Text: {
              // Long texts come in pieces: each piece but the last fills the buffer.
              QString value;
              bool first = true;
              while (true) {
                g = SQLGetData(st.h, c, SQL_C_WCHAR, text.data(), SQLLEN(text.size() * 2),
                               &indicator);
                if (g == SQL_NO_DATA && !first) {
                  g = SQL_SUCCESS;
                  break;
                }
                if (!SQL_SUCCEEDED(g) || indicator == SQL_NULL_DATA) break;
                first = false;
                const qsizetype room = qsizetype(text.size()) - 1;
                const qsizetype got = (indicator == SQL_NO_TOTAL || indicator / 2 > room)
                                          ? room
                                          : qsizetype(indicator / 2);
                value += QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()), got);
                if (g == SQL_SUCCESS) break;
              }
              if (SQL_SUCCEEDED(g) && indicator != SQL_NULL_DATA) builder.AddText(value);
              break;
            }
          }
          if (!SQL_SUCCEEDED(g)) fail(SQL_HANDLE_STMT, st.h, QString(), source);
          if (indicator == SQL_NULL_DATA) builder.AddNull();
        }
      }
      last = builder.Build();
    }
    rc = SQLMoreResults(st.h);
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) fail(SQL_HANDLE_STMT, st.h, QString(), source);
  }
  return last;
}

}  // namespace tsq
