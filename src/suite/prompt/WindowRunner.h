#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace tsq {

// Shows the component's windows. Modal windows go through RunModal so that a test can
// drive them: the scripted runner hands the real, shown widget to a test's handler
// instead of entering an event loop.
class WindowRunner {
 public:
  virtual ~WindowRunner() = default;
  // Shows the window modally and returns when it is closed; answers a QDialog's result
  // code (0 for a plain window).
  virtual int RunModal(QWidget& window) = 0;
  // Shows the window and returns at once.
  virtual void ShowModeless(QWidget& window) = 0;
};

WindowRunner& Windows();
void SetWindows(std::shared_ptr<WindowRunner> runner);

class QtWindowRunner : public WindowRunner {
 public:
  int RunModal(QWidget& window) override;
  void ShowModeless(QWidget& window) override;
};

// Test runner: each RunModal pops the next handler and calls it with the shown window;
// the handler acts on it (fills fields, clicks buttons) and the answer is the dialog's
// result afterwards. With no handler queued the window is closed at once (cancelled).
class ScriptedWindowRunner : public WindowRunner {
 public:
  using Handler = std::function<void(QWidget& window)>;
  int RunModal(QWidget& window) override;
  void ShowModeless(QWidget& window) override;

  void Queue(Handler handler) { handlers_.push_back(std::move(handler)); }
  int ModalCount() const { return modalCount_; }
  int ModelessCount() const { return modelessCount_; }
  // objectNames of the windows shown, in order.
  const std::deque<QString>& Shown() const { return shown_; }

 private:
  std::deque<Handler> handlers_;
  std::deque<QString> shown_;
  int modalCount_ = 0;
  int modelessCount_ = 0;
};

class ScopedScriptedWindows {
 public:
  ScopedScriptedWindows();
  ~ScopedScriptedWindows();
  ScriptedWindowRunner* operator->() { return runner_.get(); }
  ScriptedWindowRunner& operator*() { return *runner_; }

 private:
  std::shared_ptr<ScriptedWindowRunner> runner_;
  std::shared_ptr<WindowRunner> previous_;
};

}  // namespace tsq
