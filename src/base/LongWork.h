#pragma once

#include <QString>
#include <functional>

namespace tsq {

// What a window's long work is called on its status line while it runs and after it stopped:
// `what` ("正在排序"), `count` with %1 for what was done so far ("已查 %1 行"; empty when the work
// has no count to show) and `stopped` ("排序已取消").
struct LongWork {
  QString what;
  QString count;
  QString stopped;
};

// Runs `work` as a window's long work (busy pointer, progress, 取消): answers false when the
// user stopped it, true when it ran to its end; any other failure passes on. The work asks
// the thread's BatchWatch (db/BatchWatch.h) between its steps. Empty: the work just runs.
using LongWorkRunner = std::function<bool(const LongWork& kind, const std::function<void()>& work)>;

inline bool RunLongWork(const LongWorkRunner& runner, const LongWork& kind,
                        const std::function<void()>& work) {
  if (!runner) {
    work();
    return true;
  }
  return runner(kind, work);
}

}  // namespace tsq
