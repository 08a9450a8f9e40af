#include "db/tsql/CsvWriter.h"

#include <QDateTime>

#include "base/Variant.h"

namespace tsq::tsql {

QString ValueText(const QVariant& value) {
  if (!value.isValid() || IsNull(value)) return QString();
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      double d = value.toDouble();
      if (d == 0) return QStringLiteral("0");
      return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
      return value.toString();
  }
}

QString CsvField(const QString& text) {
  if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
    return text;
  return QLatin1Char('"') + QString(text).replace('"', QLatin1String("\"\"")) + QLatin1Char('"');
}

QString RecordsetCsv(const Recordset& recordset) {
  QString out;
  QStringList header;
  for (int c = 0; c < recordset.FieldCount(); ++c) header << CsvField(recordset.Field(c).name);
  out += header.join(',') + QStringLiteral("\r\n");
  for (int r = 0; r < recordset.RecordCount(); ++r) {
    QStringList line;
    for (int c = 0; c < recordset.FieldCount(); ++c)
      line << CsvField(ValueText(recordset.ValueAt(r, c)));
    out += line.join(',') + QStringLiteral("\r\n");
  }
  return out;
}

}  // namespace tsq::tsql
