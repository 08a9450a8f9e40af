#include "db/BatchWatch.h"

namespace tsq {

namespace {
thread_local BatchWatch* current = nullptr;
}

BatchWatch::BatchWatch(Callback callback) : callback_(std::move(callback)), outer_(current) {
  current = this;
}

BatchWatch::~BatchWatch() { current = outer_; }

bool BatchWatch::Active() { return current != nullptr; }

bool BatchWatch::StoppedHere() { return current && current->stopped_; }

bool BatchWatch::KeepGoing(qint64 rowsSoFar) {
  BatchWatch* watch = current;
  if (!watch) return true;
  if (watch->stopped_) return false;
  // The callback runs the caller's code (it may paint a window): nothing may escape into the
  // database's C code that called us.
  bool go = true;
  try {
    go = !watch->callback_ || watch->callback_(rowsSoFar);
  } catch (...) {
    go = false;
  }
  if (!go) watch->stopped_ = true;
  return go;
}

void BatchWatch::GoOnOrStop(qint64 doneSoFar) {
  if (!KeepGoing(doneSoFar)) throw WorkStopped();
}

QString BatchWatch::StoppedMessage() { return QStringLiteral("查询已取消"); }

}  // namespace tsq
