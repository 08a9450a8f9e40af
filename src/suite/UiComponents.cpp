// Our own user-interface components of the suite: the assistant and the form-resource
// loader.
#include <QFont>
#include <QWidget>

#include "suite/BuiltInComponents.h"
#include "suite/SuiteComponents.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

class PromptAssistant : public Assistant {
 public:
  void Show(int style) override {
    PromptRequest request;
    request.kind = PromptRequest::Kind::Assistant;
    request.text = Description;
    request.title = QStringLiteral("Halden提示");
    request.buttons = kOkOnly;
    request.icon = PromptIcon::Information;
    Prompts().Message(request);
  }
};

// There are no translation resources: for every language the form keeps its texts. The
// user-interface font is the suite's 宋体, which the font system substitutes with an
// installed CJK font where 宋体 is missing.
class BuiltInFrmResLoader : public FrmResLoader {
 public:
  void LoadFrmResStrings(QWidget* form, const QString& language, const QString& text,
                         const QString& key, std::shared_ptr<Dictionary>& dict) override {
    if (!dict) dict = std::make_shared<Dictionary>();
  }

  void SetFrmFont(QWidget* form, const QString& language) override {
    if (!form) throw ComponentError(QStringLiteral("SetFrmFont: no form given"));
    Dictionary props = GetM9FontProps(language);
    QFont font = form->font();
    font.setFamilies({props.Value(QStringLiteral("Font.Name")).toString(),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    form->setFont(font);
  }

  Dictionary GetM9FontProps(const QString& language) override {
    Dictionary props;
    props.SetValue(QStringLiteral("Font.Name"), QStringLiteral("宋体"));
    props.SetValue(QStringLiteral("Font.Charset"), 134);
    return props;
  }
};

}  // namespace

namespace builtin {
ComponentPtr MakeAssistant() { return std::make_shared<PromptAssistant>(); }
ComponentPtr MakeFrmResLoader() { return std::make_shared<BuiltInFrmResLoader>(); }
}  // namespace builtin

}  // namespace tsq
