#include "suite/FileLog.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include "suite/BuiltInComponents.h"
#include "suite/SettingsStore.h"
#include "suite/SuiteComponents.h"

namespace tsq {

LogSwitch CurrentLogSwitch() {
  LogSwitch result;
  const QString app = QStringLiteral("TarnStockQuery");
  const QString env = qEnvironmentVariable("TSQ_LOG").trimmed();
  const QString lower = env.toLower();
  QString defaultFile = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (defaultFile.isEmpty()) defaultFile = QDir::tempPath();
  defaultFile += QStringLiteral("/TarnStockQuery.log");
  result.file = Settings().GetSetting(app, QStringLiteral("Log/File"), defaultFile).toString();
  if (env.isEmpty() || lower == "0" || lower == "off") {
    result.enabled = Settings().GetSetting(app, QStringLiteral("Log/Enabled"), false).toBool();
  } else if (lower == "1" || lower == "on") {
    result.enabled = true;
  } else {
    result.enabled = true;
    result.file = env;
  }
  return result;
}

namespace {

// One line per finished operation: name, start, duration in milliseconds and the value
// the caller gave, separated by tabs, appended to the log file.
class FileLog : public LogComponent {
 public:
  FileLog() : switch_(CurrentLogSwitch()) {}

  bool IsEnabled() override { return switch_.enabled; }

  qint32 LogStart(const QString& name) override {
    if (!switch_.enabled) return 0;
    const qint32 handle = ++lastHandle_;
    Running& r = running_[handle];
    r.name = name;
    r.start = QDateTime::currentDateTime();
    r.timer.start();
    return handle;
  }

  void LogEnd(qint32 handle, qint32 value) override {
    auto it = running_.find(handle);
    if (it == running_.end())
      throw ComponentError(
          QStringLiteral("log: no operation was started with handle %1").arg(handle));
    const Running r = it.value();
    running_.erase(it);
    const QString line =
        QStringLiteral("%1\t%2\t%3\t%4\n")
            .arg(r.name, r.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            .arg(r.timer.nsecsElapsed() / 1e6, 0, 'f', 3)
            .arg(value);
    QFileInfo info(switch_.file);
    QDir().mkpath(info.absolutePath());
    QFile file(switch_.file);
    if (!file.open(QIODevice::Append | QIODevice::Text))
      throw ComponentError(
          QStringLiteral("log: cannot write %1: %2").arg(switch_.file, file.errorString()));
    file.write(line.toUtf8());
  }

 private:
  struct Running {
    QString name;
    QDateTime start;
    QElapsedTimer timer;
  };
  LogSwitch switch_;
  QHash<qint32, Running> running_;
  qint32 lastHandle_ = 0;
};

}  // namespace

namespace builtin {
ComponentPtr MakeLog() { return std::make_shared<FileLog>(); }
}  // namespace builtin

}  // namespace tsq
