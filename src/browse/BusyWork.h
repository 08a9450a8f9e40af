#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>

#include "base/LongWork.h"
#include "db/BatchWatch.h"

class QLabel;
class QStatusBar;
class QWidget;

namespace tsq {

// A window's long database work, shown while it runs: the busy pointer, a status text with
// what is being done, the rows fetched so far and the time taken, and a 取消 button (and Esc)
// that stops the running statement. While the work runs the window repaints and answers only
// 取消 and Esc; other clicks and keys wait for nothing and are dropped, so the work is never
// entered twice. Lives for the duration of the work (a scope).
class BusyWork : public QObject {
  Q_OBJECT
 public:
  // `what` says what is being done ("正在获取数据"), `count` how much was done so far, with %1
  // for the number; the button goes into `bar`.
  BusyWork(QWidget& window, QLabel& status, QStatusBar* bar, const QString& what,
           const QString& count = QString());
  ~BusyWork() override;

  // Runs `work` as the window's long work (see LongWorkRunner): the status line then says
  // "就绪", or kind.stopped when the user stopped it; after a failure it says what it said
  // before and the failure passes on.
  static bool Run(QWidget& window, QLabel& status, QStatusBar* bar, const LongWork& kind,
                  const std::function<void()>& work);
  // How long the work waits before it looks at the input and shows 取消 (milliseconds; by
  // default a tenth of a second and a third). Tests set 0: every ask of the watch then looks
  // at the input, so a key posted before the work stops it at its first step.
  static void SetPatience(qint64 tickMs, qint64 buttonAfterMs);

  // Whether the user stopped the work.
  bool Cancelled() const { return cancelled_; }
  // The watch the work asks; Stopped() once it said no.
  const BatchWatch& Watch() const { return watch_; }
  // The 取消 button while it is shown (tests press it).
  QPushButton* CancelButton() const { return cancel_; }
  // "正在获取数据… 已取 1,234 行，已用 2.5 秒": the status text for rows and seconds.
  static QString Progress(const QString& what, qint64 rows, double seconds);
  // The same with another count ("已印 %1 页"); an empty count shows the time only.
  static QString Progress(const QString& what, const QString& count, qint64 done, double seconds);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Tick(qint64 rows);
  // Whether the event goes to a dialog that the work itself opened (a failure it reports):
  // such a dialog answers the user as usual.
  bool OpenedByTheWork(QObject* watched) const;

  QWidget& window_;
  QLabel& status_;
  QStatusBar* bar_;
  QString what_;
  QString count_;
  QString before_;
  QPointer<QPushButton> cancel_;
  QPointer<QWidget> modalAtStart_;
  QElapsedTimer clock_;
  qint64 lastTick_ = 0;
  qint64 rows_ = 0;
  bool cancelled_ = false;
  BatchWatch watch_;
};

}  // namespace tsq
