#include "suite/GridFormatter.h"

#include <QDateTime>
#include <QStringList>

#include "base/GridLine.h"
#include "base/Variant.h"
#include "suite/BuiltInComponents.h"

namespace tsq {

namespace {

class BuiltInGridFormatter : public GridFormatter {
 public:
  LdgControl* PrepareHeaders(LdgControl* grid, int headerRows, const QString& headerText) override {
    if (!grid) throw ComponentError(QStringLiteral("PrepareHeaders: no grid given"));
    if (headerRows != 1)
      throw ComponentError(
          QStringLiteral("PrepareHeaders: %1 heading rows asked for, the grid has one")
              .arg(headerRows));
    QStringList captions = SplitGridLine(headerText);
    for (QString& caption : captions)
      if (caption.endsWith(QLatin1Char('$'))) caption.chop(1);
    grid->SetHeadings(captions);
    return grid;
  }

  QString FieldText(const QVariant& field, const QString& defaultText) override {
    if (IsEmptyOrNull(field)) return defaultText;
    if (field.typeId() == QMetaType::QDateTime) {
      const QDateTime at = field.toDateTime();
      return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                      : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return ToText(field);
  }
};

}  // namespace

namespace builtin {
ComponentPtr MakeGridFormatter() { return std::make_shared<BuiltInGridFormatter>(); }
}  // namespace builtin

}  // namespace tsq
