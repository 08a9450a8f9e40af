/*
 * Keeps the login's language and one form-resource loader in process statics and uses them for
 * form texts, form fonts and print fonts; ResetTextState empties both for a new login.
 */
#include "entry/Texts.h"

#include "entry/LoginContext.h"
#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"

namespace tsq {

namespace {

QString& language() {
  static QString value;
  return value;
}

std::shared_ptr<FrmResLoader>& loader() {
  static std::shared_ptr<FrmResLoader> object;
  return object;
}

}  // namespace

QString Txt(const QString& text) { return text; }

QString GetLanguage(const QString& key) {
  // Compared in upper case, so "Language" and "LANGUAGE" both answer chs without reading
  // PropsString.
  if (key.toUpper() == QLatin1String("LANGUAGE")) return QStringLiteral("chs");
  return PropsFindPlain(GetPropsString(), key);
}

void LoadFormTexts(QWidget* form, DictionaryPtr& dict, const QString& key) {
  // The cached language is used once SetFormFont or GetFontProps has filled it.
  const QString lang = language().isEmpty() ? GetLanguage(QStringLiteral("LANGUAGE")) : language();
  // This return comes before any loader is made, so dict stays as the caller passed it.
  if (lang.toUpper() == QLatin1String("CHS")) return;
  auto resources = CreateComponentAs<FrmResLoader>(progid::kFrmResLoader);
  if (!dict) {
    dict = std::make_shared<Dictionary>();
    dict->SetValue(QStringLiteral("NeedMLColumnHeaders"), true);
  }
  resources->LoadFrmResStrings(form, lang, QStringLiteral(""), key, dict);
}

void SetFormFont(QWidget* form) {
  if (language().isEmpty()) language() = GetLanguage(QStringLiteral("Language"));
  if (!loader()) loader() = CreateComponentAs<FrmResLoader>(progid::kFrmResLoader);
  loader()->SetFrmFont(form, language());
}

DictionaryPtr GetFontProps() {
  if (language().isEmpty()) language() = GetLanguage(QStringLiteral("LANGUAGE"));
  try {
    auto resources = CreateComponentAs<FrmResLoader>(progid::kFrmResLoader);
    // Each call makes a new loader; the cached one serves only SetFormFont.
    return std::make_shared<Dictionary>(resources->GetM9FontProps(language()));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void SetPrintFonts(PrintFontSections& printer) {
  DictionaryPtr props = GetFontProps();
  Dictionary none;
  // With no properties, the empty dictionary makes both GetValue calls fall to their defaults.
  const Dictionary& p = props ? *props : none;
  const QString name = p.GetValue(QStringLiteral("Font.Name"), QStringLiteral("宋体")).toString();
  const int charset = p.GetValue(QStringLiteral("Font.Charset"), 134).toInt();
  for (int i = 0; i <= 9; ++i) {
    printer.SetHeaderFont(i, name, charset);
    printer.SetFooterFont(i, name, charset);
  }
}

void ResetTextState() {
  language().clear();
  loader().reset();
}

}  // namespace tsq
