#pragma once

#include <QString>
#include <stdexcept>

namespace tsq {

// The one error the database layer raises: the database's (or the dialect layer's)
// message and the statement that failed. Which callers catch it is for each caller to say.
class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, const QString& statement = QString())
      : std::runtime_error(message.toStdString()), message_(message), statement_(statement) {}

  const QString& message() const { return message_; }
  const QString& statement() const { return statement_; }

  // The server's own error number and SQLSTATE, where an ODBC server gave them (0 and ""
  // otherwise).
  int nativeError() const { return nativeError_; }
  const QString& sqlState() const { return sqlState_; }
  DbError& withServerCode(int nativeError, const QString& sqlState) {
    nativeError_ = nativeError;
    sqlState_ = sqlState;
    return *this;
  }

 private:
  QString message_;
  QString statement_;
  int nativeError_ = 0;
  QString sqlState_;
};

}  // namespace tsq
