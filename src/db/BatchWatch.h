#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <stdexcept>

namespace tsq {

// Someone waiting for the batches this thread runs: told, now and then while a batch runs, how
// many rows its result holds so far, and able to stop it. A backend asks KeepGoing between
// steps of its work (SQLite from its progress handler and while it reads the rows); when the
// watch answers false the statement is interrupted (sqlite3_interrupt's effect) and the batch
// fails with a DbError saying it was stopped, leaving no temporary tables behind. Watches nest:
// the innermost one is asked.
class BatchWatch {
 public:
  using Callback = std::function<bool(qint64 rowsSoFar)>;
  explicit BatchWatch(Callback callback);
  ~BatchWatch();
  BatchWatch(const BatchWatch&) = delete;
  BatchWatch& operator=(const BatchWatch&) = delete;

  // Whether the watch stopped a batch.
  bool Stopped() const { return stopped_; }

  // For backends: whether a watch is installed on this thread, and whether the batch goes on
  // (always, without a watch). Once a watch said no, it keeps saying no.
  static bool Active();
  static bool KeepGoing(qint64 rowsSoFar);
  // Whether this thread's watch has stopped a batch (without asking it again).
  static bool StoppedHere();
  // The message of a stopped batch.
  static QString StoppedMessage();
  // For other long work: asks the watch and throws WorkStopped when it says no.
  static void GoOnOrStop(qint64 doneSoFar);

 private:
  Callback callback_;
  BatchWatch* outer_ = nullptr;
  bool stopped_ = false;
};

// Long work (not a batch) that its watch stopped.
class WorkStopped : public std::runtime_error {
 public:
  WorkStopped() : std::runtime_error("the work was stopped") {}
};

}  // namespace tsq
