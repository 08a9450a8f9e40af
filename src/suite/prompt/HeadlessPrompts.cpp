/*
 * Answers prompts and modal windows when there is no display. Every prompt is recorded in said_
 * and written to stderr, then gets the declining answer for its buttons, no text, no file or no
 * font. Modal windows are reported through the same service and rejected. ScopedHeadlessPrompts
 * installs both services for its lifetime.
 */
#include "suite/prompt/HeadlessPrompts.h"

#include <QDialog>
#include <QWidget>
#include <cstdio>

namespace tsq {

namespace {

// Maps each button set to its refusing answer (Cancel, No or Abort); any other set, such as a
// plain OK, answers Ok.
int declined(int buttons) {
  switch (buttons) {
    case kOkCancel:
    case kYesNoCancel:
    case kRetryCancel:
      return kAnswerCancel;
    case kYesNo:
      return kAnswerNo;
    case kAbortRetryIgnore:
      return kAnswerAbort;
    default:
      return kAnswerOk;
  }
}

QString titled(const PromptRequest& request) {
  return request.title.isEmpty() ? request.text
                                 : request.title + QStringLiteral(": ") + request.text;
}

}  // namespace

void HeadlessPromptService::say(const QString& line) {
  said_ << line;
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  // Flushing right away keeps each line in order with other output even if the process stops soon
  // after.
  std::fflush(stderr);
}

int HeadlessPromptService::Message(const PromptRequest& request) {
  say(titled(request));
  return declined(request.buttons);
}

// Returns false and leaves the caller's string unchanged.
bool HeadlessPromptService::AskText(const PromptRequest& request, QString&) {
  say(titled(request) + QStringLiteral(" (no answer without a display)"));
  return false;
}

QString HeadlessPromptService::AskFile(const PromptRequest& request) {
  say(titled(request) + QStringLiteral(" (no file chosen without a display)"));
  return QString();
}

bool HeadlessPromptService::AskFont(const PromptRequest& request, QFont&) {
  say(titled(request) + QStringLiteral(" (no font chosen without a display)"));
  return false;
}

int HeadlessWindowRunner::RunModal(QWidget& window) {
  const QString name = window.windowTitle().isEmpty() ? window.objectName() : window.windowTitle();
  PromptRequest request;
  request.text = QStringLiteral("the window %1 cannot be shown without a display").arg(name);
  prompts_->Message(request);
  // Rejecting the dialog makes any code that reads its pick see nothing chosen; a LookupWindow's
  // Picked() stays empty.
  if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->reject();
  window.close();
  return QDialog::Rejected;
}

void HeadlessWindowRunner::ShowModeless(QWidget& window) { window.show(); }

ScopedHeadlessPrompts::ScopedHeadlessPrompts()
    : prompts_(std::make_shared<HeadlessPromptService>()) {
  SetPrompts(prompts_);
  SetWindows(std::make_shared<HeadlessWindowRunner>(prompts_));
}

// Uninstalls by setting both services to null rather than restoring whatever was installed before.
ScopedHeadlessPrompts::~ScopedHeadlessPrompts() {
  SetPrompts(nullptr);
  SetWindows(nullptr);
}

}  // namespace tsq
