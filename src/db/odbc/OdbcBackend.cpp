#include "db/odbc/OdbcBackend.h"

// clang-format off
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
// clang-format on

#include <sys/socket.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/BatchWatch.h"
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

// How a statement that ran under watch ended.
enum class Ended { kNormally, kTimedOut, kStopped };

// Runs a statement's work (`work`, which executes and fetches through `statement`) on a
// thread of its own while the calling thread waits and looks, every 50 ms, at the query
// timeout (`seconds`, 0 for none) and, when `watched`, at the calling thread's BatchWatch,
// telling it the rows fetched so far (`rows`, counted by the work). When the time is up or
// the watch says no, the statement is cancelled (SQLCancel), and again every half second
// until the work ends (a driver may retry what the cancel broke off). The work's exception
// comes back to the caller; a statement the watch stopped is a DbError saying so, even when
// the work finished between the cancel and its end. Without a timeout and a watch the work
// runs on the calling thread. The driver's own timeout comes first; the cancel is what holds
// when a driver overruns it, also while rows are fetched.
RecordsetPtr superviseStatement(SQLHSTMT statement, int seconds, bool watched,
                                const std::atomic<qint64>& rows, Ended& ended,
                                const std::function<RecordsetPtr()>& work) {
  ended = Ended::kNormally;
  if (seconds <= 0 && !watched) return work();
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    RecordsetPtr result;
    std::exception_ptr error;
  } shared;
  std::thread worker([&shared, &work] {
    RecordsetPtr result;
    std::exception_ptr error;
    try {
      result = work();
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(shared.mutex);
    shared.result = std::move(result);
    shared.error = error;
    shared.finished = true;
    shared.done.notify_all();
  });
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  Clock::time_point lastCancel{};
  std::unique_lock lock(shared.mutex);
  while (!shared.done.wait_for(lock, std::chrono::milliseconds(50),
                               [&shared] { return shared.finished; })) {
    lock.unlock();
    const Clock::time_point now = Clock::now();
    if (ended == Ended::kNormally) {
      // The watch's callback may repaint a window: it runs here, on the caller's thread.
      if (seconds > 0 && now >= deadline)
        ended = Ended::kTimedOut;
      else if (watched && !BatchWatch::KeepGoing(rows.load()))
        ended = Ended::kStopped;
    }
    if (ended != Ended::kNormally && now - lastCancel >= std::chrono::milliseconds(500)) {
      SQLCancel(statement);
      lastCancel = now;
    }
    lock.lock();
  }
  lock.unlock();
  worker.join();
  if (ended == Ended::kStopped) throw DbError(BatchWatch::StoppedMessage());
  if (shared.error) std::rethrow_exception(shared.error);
  return shared.result;
}

// The sockets this process holds, by inode.
QSet<quint64> openSockets() {
  QSet<quint64> out;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& name : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    struct stat st {};
    if (::fstat(name.toInt(), &st) == 0 && S_ISSOCK(st.st_mode)) out.insert(st.st_ino);
  }
  return out;
}

// Breaks off a login the driver does not end in time: the sockets opened since `before` are
// shut down, so that the driver's blocking read returns and it fails the attempt itself.
void shutDownSocketsSince(const QSet<quint64>& before) {
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& name : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
    const int fd = name.toInt();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && !before.contains(st.st_ino))
      ::shutdown(fd, SHUT_RDWR);
  }
}

// A timeout key's seconds: a whole number from 0 to a day.
int timeoutSeconds(const odbc::ConnectionAttributes& attributes, const char* key, int fallback) {
  const QString text = odbc::AttributeValue(attributes, QString::fromLatin1(key));
  if (text.isNull()) return fallback;
  bool ok = false;
  const int seconds = text.trimmed().toInt(&ok);
  if (!ok || seconds < 0 || seconds > 86400)
    throw DbError(QStringLiteral("%1=%2 is not a number of seconds from 0 to 86400")
                      .arg(QString::fromLatin1(key), text.left(40)));
  return seconds;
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
  const int loginTimeout = timeoutSeconds(attributes, kLoginTimeoutKey, kDefaultLoginTimeout);
  queryTimeout_ = timeoutSeconds(attributes, kQueryTimeoutKey, 0);
  server_ = odbc::AttributeValue(attributes, "SERVER");
  if (server_.isEmpty()) server_ = odbc::AttributeValue(attributes, "DSN");
  if (server_.isEmpty()) server_ = name_;
  // The driver never sees the keys read here.
  QString text = connectionString;
  odbc::ConnectionAttributes forDriver;
  for (const auto& attribute : attributes)
    if (attribute.first.compare(QLatin1String(kLoginTimeoutKey), Qt::CaseInsensitive) != 0 &&
        attribute.first.compare(QLatin1String(kQueryTimeoutKey), Qt::CaseInsensitive) != 0)
      forDriver.append(attribute);
  bool rebuilt = forDriver.size() != attributes.size();
  if (odbc::AttributeValue(forDriver, "DRIVER").contains("FreeTDS", Qt::CaseInsensitive) ||
      odbc::AttributeValue(forDriver, "DRIVER").contains("tdsodbc", Qt::CaseInsensitive)) {
    // FreeTDS converts varchar texts to the client's character set; without UTF-8 the
    // Chinese names of a varchar column would arrive as question marks.
    if (odbc::AttributeValue(forDriver, "ClientCharset").isNull()) {
      forDriver.append({QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")});
      rebuilt = true;
    }
    // Left to find the protocol version itself, FreeTDS tries one version after another and
    // its login timeout no longer holds; 7.4 is what SQL Server 2012 and later speak, and an
    // older server answers with its own version.
    if (odbc::AttributeValue(forDriver, "TDS_Version").isNull()) {
      forDriver.append({QStringLiteral("TDS_Version"), QStringLiteral("7.4")});
      rebuilt = true;
    }
  }
  if (rebuilt) text = odbc::MakeConnectionString(forDriver);

  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h_->env)))
    throw DbError(QStringLiteral("ODBC: the driver manager cannot be started"));
  SQLSetEnvAttr(h_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc)))
    throw DbError(QStringLiteral("ODBC: cannot allocate a connection"));
  // A server that does not answer is an error after a while, never a hang.
  const SQLULEN login = static_cast<SQLULEN>(loginTimeout);
  SQLSetConnectAttr(h_->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(login), 0);
  SQLSetConnectAttr(h_->dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(login), 0);
  // The attempt runs on a thread of its own, so that a driver that overruns its own limit
  // cannot hold the caller: a few seconds past the limit its new sockets are shut down, and a
  // driver that still does not give up is left to itself.
  struct Attempt {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    SQLRETURN rc = SQL_ERROR;
  };
  auto attempt = std::make_shared<Attempt>();
  const QSet<quint64> before = openSockets();
  std::thread([attempt, dbc = h_->dbc, text] {
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    const std::lock_guard lock(attempt->mutex);
    attempt->rc = rc;
    attempt->finished = true;
    attempt->done.notify_all();
  }).detach();
  SQLRETURN rc = SQL_ERROR;
  bool overran = false;
  {
    std::unique_lock lock(attempt->mutex);
    const auto finished = [&attempt] { return attempt->finished; };
    if (loginTimeout <= 0) {
      attempt->done.wait(lock, finished);
    } else if (!attempt->done.wait_for(lock, std::chrono::seconds(loginTimeout + 3), finished)) {
      overran = true;
      for (int i = 0; i < 10 && !attempt->finished; ++i) {
        lock.unlock();
        shutDownSocketsSince(before);
        lock.lock();
        attempt->done.wait_for(lock, std::chrono::milliseconds(300), finished);
      }
    }
    if (!attempt->finished) {
      // The driver still works on these handles: they are kept for it, never freed under it.
      static auto* keptForDrivers = new std::vector<Handles*>;
      keptForDrivers->push_back(h_.release());
      throw DbError(QStringLiteral("the server %1 did not answer the login within %2 seconds "
                                   "(LoginTimeout=%2 in the connection string sets the limit)")
                        .arg(server_)
                        .arg(loginTimeout));
    }
    rc = attempt->rc;
  }
  if (!SQL_SUCCEEDED(rc)) {
    const std::vector<Diagnostic> records = diagnostics(SQL_HANDLE_DBC, h_->dbc);
    const bool timedOut =
        overran || std::any_of(records.begin(), records.end(), [](const auto& d) {
          return d.state == QLatin1String("HYT00") || d.state == QLatin1String("HYT01");
        });
    if (timedOut)
      throw DbError(QStringLiteral("the server %1 did not answer the login within %2 seconds "
                                   "(LoginTimeout=%2 in the connection string sets the limit)")
                        .arg(server_)
                        .arg(loginTimeout));
    fail(SQL_HANDLE_DBC, h_->dbc,
         QStringLiteral("cannot connect to %1").arg(name_.endsWith(';') ? name_.chopped(1) : name_),
         QString());
  }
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
    // A server that stopped answering must not hang the clean-up either.
    if (queryTimeout_ > 0)
      SQLSetStmtAttr(st.h, SQL_ATTR_QUERY_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout_)), 0);
    // Nor can the user's 取消, which may be what failed the batch: the clean-up is not
    // watched.
    const std::atomic<qint64> noRows{0};
    Ended ended = Ended::kNormally;
    superviseStatement(st.h, queryTimeout_, false, noRows, ended, [&st, &cleanup] {
      SQLRETURN rc = SQLExecDirectW(st.h, const_cast<SQLWCHAR*>(wide(cleanup)), SQL_NTS);
      while (rc != SQL_NO_DATA && rc != SQL_ERROR && rc != SQL_INVALID_HANDLE)
        rc = SQLMoreResults(st.h);
      return RecordsetPtr();
    });
  } catch (const DbError&) {
    // The original error is what the caller needs to see.
  }
}

RecordsetPtr OdbcBackend::runOne(const QString& sql, const QString& source) {
  Statement st(h_->dbc);
  if (queryTimeout_ > 0)
    SQLSetStmtAttr(st.h, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout_)), 0);
  // The driver's timeout may cover the execution only, or nothing at all; the user may stop
  // the statement (取消) while it runs or while its rows are fetched.
  std::atomic<qint64> rows{0};
  Ended ended = Ended::kNormally;
  try {
    return superviseStatement(
        st.h, queryTimeout_, BatchWatch::Active(), rows, ended,
        [this, &st, &sql, &source, &rows] { return fetchAll(st.h, sql, source, rows); });
  } catch (const DbError& e) {
    if (ended == Ended::kStopped) throw DbError(BatchWatch::StoppedMessage(), source);
    const bool timedOut = ended == Ended::kTimedOut || e.sqlState() == QLatin1String("HYT00") ||
                          e.sqlState() == QLatin1String("HYT01") ||
                          (queryTimeout_ > 0 && e.sqlState() == QLatin1String("HY008"));
    if (!timedOut) throw;
    DbError error(QStringLiteral("the server %1 did not answer the query within %2 seconds "
                                 "(the query timeout; --timeout SECONDS sets it)")
                      .arg(server_)
                      .arg(queryTimeout_),
                  e.statement());
    error.withServerCode(e.nativeError(), e.sqlState());
    throw error;
  }
}

RecordsetPtr OdbcBackend::fetchAll(void* handle, const QString& sql, const QString& source,
                                   std::atomic<qint64>& rows) {
  // One statement handle, whose results are read to the end.
  struct {
    SQLHSTMT h;
  } st{handle};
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
        rows.fetch_add(1, std::memory_order_relaxed);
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
