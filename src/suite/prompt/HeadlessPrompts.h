#pragma once

#include <QStringList>
#include <memory>

#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

// Prompts and modal windows for a run that nobody watches (a command without a display, a
// screenshot): nothing ever waits for a person. A message goes to standard error as
// "title: text" and is answered Cancel (or No, or OK when that is the only button), so no
// question is ever taken as agreed; questions for a text, a file or a font are declined;
// a modal window is closed at once, as if cancelled. Everything said is kept, so that the
// command can end with a non-zero status when a window had something to tell.
class HeadlessPromptService : public PromptService {
 public:
  int Message(const PromptRequest& request) override;
  bool AskText(const PromptRequest& request, QString& text) override;
  QString AskFile(const PromptRequest& request) override;
  bool AskFont(const PromptRequest& request, QFont& font) override;

  const QStringList& Said() const { return said_; }

 private:
  void say(const QString& line);
  QStringList said_;
};

class HeadlessWindowRunner : public WindowRunner {
 public:
  explicit HeadlessWindowRunner(std::shared_ptr<HeadlessPromptService> prompts)
      : prompts_(std::move(prompts)) {}
  int RunModal(QWidget& window) override;
  void ShowModeless(QWidget& window) override;

 private:
  std::shared_ptr<HeadlessPromptService> prompts_;
};

// Installs both for the lifetime of the guard; the Qt ones are back afterwards.
class ScopedHeadlessPrompts {
 public:
  ScopedHeadlessPrompts();
  ~ScopedHeadlessPrompts();
  ScopedHeadlessPrompts(const ScopedHeadlessPrompts&) = delete;
  ScopedHeadlessPrompts& operator=(const ScopedHeadlessPrompts&) = delete;
  // The messages the windows had for a person, in order.
  const QStringList& Said() const { return prompts_->Said(); }

 private:
  std::shared_ptr<HeadlessPromptService> prompts_;
};

}  // namespace tsq
