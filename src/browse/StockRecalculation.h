#pragma once

#include <QString>
#include <functional>

#include "db/AppConnection.h"

namespace tsq {

class BaseDetail;

// The result window's "校对" command: after the user's right and the serial-number check,
// asks the database to recalculate the current stock ("EXEC CheckInventory") and shows the
// refreshed result. The window hands in its connection, its provider and two hooks.
class StockRecalculation {
 public:
  enum class Outcome { NoRight, Declined, Failed, Done };
  static constexpr const char* kStatement = "EXEC CheckInventory";

  StockRecalculation(AppConnectionPtr connection, BaseDetail& detail,
                     std::function<void(const QString&)> setStatus, std::function<void()> refresh);

  // Runs the whole command; every outcome has told the user what happened, the status
  // reads "就绪" again and the pointer is normal.
  Outcome Run();

 private:
  AppConnectionPtr connection_;
  BaseDetail& detail_;
  std::function<void(const QString&)> setStatus_;
  std::function<void()> refresh_;
};

}  // namespace tsq
