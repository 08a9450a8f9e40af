#include "browse/BusyWork.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

#include "base/Format.h"
#include "entry/Texts.h"

namespace tsq {

namespace {
// How often the window is repainted and the user's 取消 looked at while the work runs.
qint64 tickMs = 100;
// Work shorter than this shows no button: it would only flicker.
qint64 buttonAfterMs = 300;

// The count a query shows while its rows come.
QString rowsFetched() { return Txt(QStringLiteral("已取 %1 行")); }

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}
}  // namespace

BusyWork::BusyWork(QWidget& window, QLabel& status, QStatusBar* bar, const QString& what,
                   const QString& count)
    : window_(window),
      status_(status),
      bar_(bar),
      what_(what),
      count_(count.isNull() ? rowsFetched() : count),
      before_(status.text()),
      watch_([this](qint64 rows) { return Tick(rows); }) {
  clock_.start();
  modalAtStart_ = QApplication::activeModalWidget();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_.setText(what_ + QStringLiteral("..."));
  // Shown at once, before the work keeps the window from painting.
  status_.repaint();
  qApp->installEventFilter(this);
}

BusyWork::~BusyWork() {
  qApp->removeEventFilter(this);
  if (cancel_) delete cancel_;
  QApplication::restoreOverrideCursor();
}

void BusyWork::SetPatience(qint64 tick, qint64 buttonAfter) {
  tickMs = tick;
  buttonAfterMs = buttonAfter;
}

QString BusyWork::Progress(const QString& what, qint64 rows, double seconds) {
  return Progress(what, rowsFetched(), rows, seconds);
}

QString BusyWork::Progress(const QString& what, const QString& count, qint64 done, double seconds) {
  QString text = what + QStringLiteral("... ");
  if (done > 0 && !count.isEmpty())
    text += count.arg(Format(static_cast<double>(done), QStringLiteral("#,##0"))) +
            QStringLiteral("，");
  return text + Txt(QStringLiteral("已用 %1 秒")).arg(Format(seconds, QStringLiteral("0.0")));
}

bool BusyWork::Run(QWidget& window, QLabel& status, QStatusBar* bar, const LongWork& kind,
                   const std::function<void()>& work) {
  const QString before = status.text();
  bool stopped = false;
  {
    BusyWork busy(window, status, bar, kind.what, kind.count);
    try {
      work();
    } catch (...) {
      // A stop may end the work with an exception (WorkStopped, the batch's DbError) or
      // quietly; either way the watch remembers that it said no.
      if (!busy.watch_.Stopped()) {
        status.setText(before);
        throw;
      }
    }
    stopped = busy.watch_.Stopped();
  }
  status.setText(stopped ? kind.stopped : Txt(QStringLiteral("就绪")));
  return !stopped;
}

bool BusyWork::Tick(qint64 rows) {
  if (rows > 0) rows_ = rows;
  const qint64 now = clock_.elapsed();
  if (cancelled_) return false;
  if (now - lastTick_ < tickMs) return true;
  lastTick_ = now;
  if (!cancel_ && bar_ && now >= buttonAfterMs) {
    cancel_ = new QPushButton(Txt(QStringLiteral("取消")), bar_);
    cancel_->setObjectName(QStringLiteral("cmdCancelWork"));
    cancel_->setToolTip(Txt(QStringLiteral("停止正在进行的工作 (Esc)")));
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    bar_->addPermanentWidget(cancel_);
    cancel_->show();
    // The button answers the pointer even while the rest of the window waits.
    cancel_->setCursor(Qt::ArrowCursor);
  }
  status_.setText(Progress(what_, count_, rows_, now / 1000.0));
  QApplication::processEvents(QEventLoop::AllEvents, 50);
  return !cancelled_;
}

bool BusyWork::OpenedByTheWork(QObject* watched) const {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == modalAtStart_.data()) return false;
  if (!watched->isWidgetType()) return watched == static_cast<QObject*>(modal->windowHandle());
  auto* widget = static_cast<QWidget*>(watched);
  return widget == modal || modal->isAncestorOf(widget);
}

bool BusyWork::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!IsUserInput(type) || OpenedByTheWork(watched)) return QObject::eventFilter(watched, event);
  // A key is first offered as a shortcut: Esc would close the window (退出), so it is taken
  // here, where it stops the work, before any command sees it.
  const bool key = type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
  if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    cancelled_ = true;
    event->accept();
    return true;
  }
  // No command's key runs while the work does: the widget claims every key, and a shortcut
  // that gets through anyway (it goes to an action, not a widget) is dropped.
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (type == QEvent::Shortcut) return true;
  // Input reaches a window's QWindow first and is then sent on to the widget under the pointer
  // or with the focus: it is judged there, where the 取消 button is told from the rest.
  if (!watched->isWidgetType()) return false;
  // The 取消 button works, and other windows (a tool tip) may close; the rest waits for nothing.
  if (cancel_ && watched == cancel_.data()) return false;
  if (type == QEvent::Close && watched != &window_) return false;
  event->ignore();
  return true;
}

}  // namespace tsq
