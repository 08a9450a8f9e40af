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

 private:
  QString message_;
  QString statement_;
};

}  // namespace tsq
