#include "suite/prompt/WindowRunner.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace tsq {

namespace {

std::shared_ptr<WindowRunner>& current() {
  static std::shared_ptr<WindowRunner> runner = std::make_shared<QtWindowRunner>();
  return runner;
}

// Quits the loop when the watched window hides or goes away.
class CloseWatcher : public QObject {
 public:
  CloseWatcher(QWidget& window, QEventLoop& loop) : loop_(loop) { window.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) loop_.quit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

WindowRunner& Windows() { return *current(); }

void SetWindows(std::shared_ptr<WindowRunner> runner) {
  current() = runner ? std::move(runner) : std::make_shared<QtWindowRunner>();
}

int QtWindowRunner::RunModal(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) return dialog->exec();
  QPointer<QWidget> guard(&window);
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  QEventLoop loop;
  CloseWatcher watcher(window, loop);
  QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (guard && window.isVisible()) loop.exec();
  return 0;
}

void QtWindowRunner::ShowModeless(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

int ScriptedWindowRunner::RunModal(QWidget& window) {
  ++modalCount_;
  shown_.push_back(window.objectName());
  auto* dialog = qobject_cast<QDialog*>(&window);
  if (dialog) dialog->setResult(QDialog::Rejected);
  window.show();
  QApplication::processEvents();
  QPointer<QWidget> guard(&window);
  if (!handlers_.empty()) {
    Handler handler = std::move(handlers_.front());
    handlers_.pop_front();
    handler(window);
  }
  if (!guard) return 0;
  int result = dialog ? dialog->result() : 0;
  if (window.isVisible()) window.close();
  return result;
}

void ScriptedWindowRunner::ShowModeless(QWidget& window) {
  ++modelessCount_;
  shown_.push_back(window.objectName());
  window.show();
}

ScopedScriptedWindows::ScopedScriptedWindows()
    : runner_(std::make_shared<ScriptedWindowRunner>()), previous_(current()) {
  current() = runner_;
}

ScopedScriptedWindows::~ScopedScriptedWindows() { current() = previous_; }

}  // namespace tsq
