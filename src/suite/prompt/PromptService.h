#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tsq {

// Every message box and standard dialog of the component goes through this one service,
// so that tests answer prompts by script. Button sets and answers use the suite's values.
enum class PromptIcon { None, Critical, Question, Warning, Information };

enum PromptButtons {
  kOkOnly = 0,
  kOkCancel = 1,
  kAbortRetryIgnore = 2,
  kYesNoCancel = 3,
  kYesNo = 4,
  kRetryCancel = 5
};

enum PromptAnswer {
  kAnswerNone = 0,
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7
};

struct PromptRequest {
  enum class Kind { Message, Text, OpenFile, SaveFile, Font, Assistant };
  Kind kind = Kind::Message;
  QString text;  // message, or the label of a text prompt
  QString title;
  int buttons = kOkOnly;
  PromptIcon icon = PromptIcon::None;
  QString defaultText;  // text prompt's preset, file prompt's suggested path
  QString fileFilter;   // "Excel (*.xlsx);;CSV (*.csv)"
};

class PromptService {
 public:
  virtual ~PromptService() = default;
  // A message with buttons; answers a PromptAnswer.
  virtual int Message(const PromptRequest& request) = 0;
  // A line of text; false when cancelled.
  virtual bool AskText(const PromptRequest& request, QString& text) = 0;
  // A file path; empty when cancelled.
  virtual QString AskFile(const PromptRequest& request) = 0;
  // A font; false when cancelled.
  virtual bool AskFont(const PromptRequest& request, QFont& font) = 0;
};

// The service in use; a Qt implementation unless a test put another in place.
PromptService& Prompts();
void SetPrompts(std::shared_ptr<PromptService> service);

// Convenience for the common case: text, title, buttons, icon.
int ShowPrompt(const QString& text, const QString& title, int buttons = kOkOnly,
               PromptIcon icon = PromptIcon::None);

// A save dialog's answer: a name typed without an extension takes the first extension of the
// filter the user chose ("Excel (*.xlsx)"), so that a caller that goes by the extension writes
// what the user picked.
QString WithFilterSuffix(const QString& path, const QString& filter);

// Real dialogs, parented to the active window.
class QtPromptService : public PromptService {
 public:
  int Message(const PromptRequest& request) override;
  bool AskText(const PromptRequest& request, QString& text) override;
  QString AskFile(const PromptRequest& request) override;
  bool AskFont(const PromptRequest& request, QFont& font) override;
};

// Records every request and answers from a queue; an unscripted message is answered with
// the default answer (OK, or Yes for yes/no prompts), an unscripted text/file/font prompt
// as cancelled.
class ScriptedPromptService : public PromptService {
 public:
  int Message(const PromptRequest& request) override;
  bool AskText(const PromptRequest& request, QString& text) override;
  QString AskFile(const PromptRequest& request) override;
  bool AskFont(const PromptRequest& request, QFont& font) override;

  void QueueAnswer(int answer) { answers_.push_back(answer); }
  void QueueText(const QString& text) { texts_.push_back(text); }  // null QString = cancel
  void QueueFile(const QString& path) { files_.push_back(path); }
  void QueueFont(const QFont& font) { fonts_.push_back(font); }

  const std::vector<PromptRequest>& Requests() const { return requests_; }
  QStringList Texts() const;  // the texts of all requests, in order
  void Clear();

 private:
  std::vector<PromptRequest> requests_;
  std::deque<int> answers_;
  std::deque<QString> texts_;
  std::deque<QString> files_;
  std::deque<QFont> fonts_;
};

// Installs a ScriptedPromptService for the lifetime of the guard (tests).
class ScopedScriptedPrompts {
 public:
  ScopedScriptedPrompts();
  ~ScopedScriptedPrompts();
  ScriptedPromptService& operator*() { return *service_; }
  ScriptedPromptService* operator->() { return service_.get(); }

 private:
  std::shared_ptr<ScriptedPromptService> service_;
  std::shared_ptr<PromptService> previous_;
};

}  // namespace tsq
