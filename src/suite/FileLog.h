#pragma once

#include <QString>

namespace tsq {

// Where the timing log is switched on and where it writes. The environment wins over the
// settings: TSQ_LOG unset or "0"/"off" leaves the decision to the setting "Log/Enabled" of
// the application "TarnStockQuery"; "1"/"on" turns it on; any other value is taken as the
// log file's path. The file is otherwise the setting "Log/File", by default
// TarnStockQuery.log in the user's application data folder.
struct LogSwitch {
  bool enabled = false;
  QString file;
};
LogSwitch CurrentLogSwitch();

}  // namespace tsq
