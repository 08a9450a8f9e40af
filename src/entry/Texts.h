#pragma once

#include <QString>

#include "base/Dictionary.h"

class QWidget;

namespace tsq {

// Every caption and message passes through Txt before it is shown, so that a translation
// table can be put in one place; for the Chinese user interface it answers its argument.
QString Txt(const QString& text);

// "chs" for the key "LANGUAGE" (any case); any other key is looked up in PropsString.
QString GetLanguage(const QString& key);

// Loads a form's texts for the login's language; with "chs" nothing happens. `dict` may be
// null: a non-Chinese language then gets a new one with "NeedMLColumnHeaders" True.
void LoadFormTexts(QWidget* form, DictionaryPtr& dict, const QString& key);
// Gives the form the language's user-interface font.
void SetFormFont(QWidget* form);
// "Font.Name" and "Font.Charset" of the language's font; null when the loader fails.
DictionaryPtr GetFontProps();

// The ten header and footer sections (0-9) of a print layout, as far as fonts go.
class PrintFontSections {
 public:
  virtual ~PrintFontSections() = default;
  virtual void SetHeaderFont(int section, const QString& name, int charset) = 0;
  virtual void SetFooterFont(int section, const QString& name, int charset) = 0;
};
// Every header and footer section gets the language's font name (default "宋体") and
// character set (default 134).
void SetPrintFonts(PrintFontSections& printer);

// Forgets the language and the resource loader (a new login in the same process).
void ResetTextState();

}  // namespace tsq
