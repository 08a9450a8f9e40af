#include "host/ReportFormats.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTemporaryFile>
#include <algorithm>
#include <vector>

#include "base/PlainDecimal.h"
#include "db/tsql/CsvWriter.h"
#include "detail/BaseDetail.h"

namespace tsq::host {

namespace {

bool isNull(const QVariant& v) {
  return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

QString plainDecimal(double value, int decimals) {
  QString t = QString::number(value, 'f', decimals);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// ReportCellText of a record set's cell, read where the record set keeps it: texts as they
// are, integers and most numbers written without a QVariant or a locale.
QString CellText(const Recordset& rs, int row, int column) {
  const Recordset::CellRef cell = rs.CellAt(row, column);
  switch (cell.kind) {
    case Recordset::CellRef::Kind::Missing:
    case Recordset::CellRef::Kind::Null:
      return QString();
    case Recordset::CellRef::Kind::Text:
      return *cell.text;
    case Recordset::CellRef::Kind::Integer:
      return QString::number(cell.integer);
    case Recordset::CellRef::Kind::Number: {
      char digits[kPlainDecimalBytes];
      const int length = PlainDecimal10(cell.number, digits);
      if (length >= 0) return QString::fromLatin1(digits, length);
      break;
    }
    default:
      break;
  }
  return ReportCellText(rs.ValueAt(row, column));
}

// Columns on a terminal: CJK characters take two cells, so pad by display width.
int displayWidth(const QString& text) {
  int width = 0;
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}

QStringList headerCells(const Recordset& rs) {
  QStringList cells;
  for (int c = 0; c < rs.FieldCount(); ++c) cells << rs.Field(c).name;
  return cells;
}

QStringList rowCells(const Recordset& rs, int row) {
  QStringList cells;
  cells.reserve(rs.FieldCount());
  for (int c = 0; c < rs.FieldCount(); ++c) cells << CellText(rs, row, c);
  return cells;
}

QString tableLine(const QStringList& cells, const std::vector<int>& width) {
  QStringList padded;
  for (int c = 0; c < cells.size(); ++c)
    padded << cells[c] + QString(width[c] - displayWidth(cells[c]), QLatin1Char(' '));
  return padded.join(QStringLiteral(" | ")).trimmed() + QLatin1Char('\n');
}

// The cells of `columns` only.
QStringList pick(const QStringList& cells, const QList<int>& columns) {
  QStringList picked;
  for (int c : columns) picked << cells[c];
  return picked;
}

// The table of the header and `rows` in `columns`: widths from a first pass, then a line per
// row.
void writeTable(const QStringList& header, const std::vector<QStringList>& rows, CheckedOutput& out,
                const QList<int>& columns) {
  std::vector<int> width(columns.size(), 0);
  auto widen = [&width](const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) width[c] = std::max(width[c], displayWidth(cells[c]));
  };
  widen(pick(header, columns));
  for (const QStringList& row : rows) widen(pick(row, columns));
  out.Write(tableLine(pick(header, columns), width));
  for (const QStringList& row : rows) out.Write(tableLine(pick(row, columns), width));
}

// Lines of a standalone indented JSON value moved `indent` blanks to the right, without the
// final line break: how QJsonDocument writes the same value nested in a container.
QByteArray nested(const QJsonArray& array, int indent) {
  QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
  if (text.endsWith('\n')) text.chop(1);
  const QByteArray blanks(indent, ' ');
  QByteArray shifted = blanks;
  shifted.reserve(text.size() + indent * 8);
  for (char ch : text) {
    shifted += ch;
    if (ch == '\n') shifted += blanks;
  }
  return shifted;
}

}  // namespace

QByteArray NestedJsonArray(const QJsonArray& array, int indent) {
  return nested(array, indent).trimmed();
}

QString ReportCellText(const QVariant& v) {
  if (isNull(v)) return QString();
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return plainDecimal(v.toDouble(), 10);
    case QMetaType::QDateTime:
      return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
      return v.toString();
  }
}

namespace {

class CsvStream : public ReportStream {
 public:
  explicit CsvStream(CheckedOutput& out) : out_(out) {}
  void Block(const Recordset& rs) override {
    if (!started_) {
      QStringList header;
      for (int c = 0; c < rs.FieldCount(); ++c) header << tsql::CsvField(rs.Field(c).name);
      out_.Write(header.join(QLatin1Char(',')) + QLatin1Char('\n'));
      started_ = true;
    }
    // The block's lines in one text, written at once: the same bytes as line by line, as
    // every cell ends at a comma or a line break.
    QString lines;
    for (int r = 0; r < rs.RecordCount(); ++r) {
      for (int c = 0; c < rs.FieldCount(); ++c) {
        if (c) lines += QLatin1Char(',');
        lines += tsql::CsvField(CellText(rs, r, c));
      }
      lines += QLatin1Char('\n');
    }
    out_.Write(lines);
  }
  void Finish() override {}

 private:
  CheckedOutput& out_;
  bool started_ = false;
};

class JsonStream : public ReportStream {
 public:
  explicit JsonStream(CheckedOutput& out) : out_(out) {}
  void Block(const Recordset& rs) override {
    if (!started_) {
      QJsonArray columns;
      for (int c = 0; c < rs.FieldCount(); ++c) columns.append(rs.Field(c).name);
      out_.Write(QByteArray("{\n    \"columns\": ") + nested(columns, 4).trimmed() +
                 ",\n    \"rows\": [\n");
      started_ = true;
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
      QJsonArray row;
      for (int c = 0; c < rs.FieldCount(); ++c) {
        const QVariant v = rs.ValueAt(r, c);
        if (isNull(v))
          row.append(QJsonValue::Null);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                 v.typeId() == QMetaType::Int)
          row.append(v.toDouble());
        else
          row.append(ReportCellText(v));
      }
      // A row's comma is known once the next row comes.
      if (rows_++ > 0) out_.Write(QByteArray(",\n"));
      out_.Write(nested(row, 8));
    }
  }
  void Finish() override {
    if (rows_ > 0) out_.Write(QByteArray("\n"));
    out_.Write(QByteArray("    ]\n}\n"));
  }

 private:
  CheckedOutput& out_;
  bool started_ = false;
  qint64 rows_ = 0;
};

// The table's widths are known only after the last row: the rows' texts wait in a temporary
// file meanwhile, so a long table takes no more memory than a short one.
class TableStream : public ReportStream {
 public:
  explicit TableStream(CheckedOutput& out) : out_(out) {}
  void Block(const Recordset& rs) override {
    if (!started_) {
      header_ = headerCells(rs);
      width_.assign(static_cast<size_t>(header_.size()), 0);
      widen(header_);
      if (!spool_.open())
        throw OutputError(QStringLiteral("cannot write a temporary file in %1: %2")
                              .arg(QDir::tempPath(), spool_.errorString()));
      rowsOut_.setDevice(&spool_);
      started_ = true;
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
      const QStringList cells = rowCells(rs, r);
      widen(cells);
      rowsOut_ << cells;
      ++rows_;
    }
    if (rowsOut_.status() != QDataStream::Ok)
      throw OutputError(QStringLiteral("cannot write the temporary file %1: %2")
                            .arg(spool_.fileName(), spool_.errorString()));
  }
  void Finish() override {
    out_.Write(tableLine(header_, width_));
    if (started_) {
      if (!spool_.flush() || !spool_.seek(0))
        throw OutputError(QStringLiteral("cannot read back the temporary file %1: %2")
                              .arg(spool_.fileName(), spool_.errorString()));
      QDataStream rowsIn(&spool_);
      QStringList cells;
      for (qint64 r = 0; r < rows_; ++r) {
        rowsIn >> cells;
        if (rowsIn.status() != QDataStream::Ok)
          throw OutputError(
              QStringLiteral("cannot read back the temporary file %1").arg(spool_.fileName()));
        out_.Write(tableLine(cells, width_));
      }
    }
    out_.Write(QStringLiteral("(%1 rows)\n").arg(rows_));
  }

 private:
  void widen(const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
      width_[static_cast<size_t>(c)] =
          std::max(width_[static_cast<size_t>(c)], displayWidth(cells[c]));
  }

  CheckedOutput& out_;
  bool started_ = false;
  QStringList header_;
  std::vector<int> width_;
  QTemporaryFile spool_;
  QDataStream rowsOut_;
  qint64 rows_ = 0;
};

// The summary keeps its first rows and running sums: the count and totals come at the end.
class SummaryStream : public ReportStream {
 public:
  SummaryStream(CheckedOutput& out, int firstRows, QString moreHint)
      : out_(out), firstRows_(std::max(firstRows, 0)), moreHint_(std::move(moreHint)) {}
  void Block(const Recordset& rs) override {
    if (!started_) {
      header_ = headerCells(rs);
      numberField_ = rs.FieldIndex(QStringLiteral("FMaterialNumber"));
      quantities_ = QuantityColumns(rs);
      sums_.assign(static_cast<size_t>(quantities_.size()), 0);
      started_ = true;
    }
    for (int r = 0; r < rs.RecordCount(); ++r) {
      if (static_cast<qint64>(shown_.size()) < firstRows_) shown_.push_back(rowCells(rs, r));
      ++total_;
      // Subtotal lines repeat the sums of their material's records: a total over every line
      // would count each quantity twice.
      if (numberField_ >= 0 && BaseDetail::IsSubtotalNumber(rs.ValueAt(r, numberField_))) {
        ++subtotals_;
        continue;
      }
      for (int q = 0; q < quantities_.size(); ++q) {
        const QVariant v = rs.ValueAt(r, quantities_[q]);
        if (!isNull(v)) sums_[static_cast<size_t>(q)] += static_cast<long double>(v.toDouble());
      }
    }
  }
  void Finish() override {
    // Columns with nothing in the rows shown only make the lines too long for a terminal.
    QList<int> filled;
    QStringList blank;
    for (int c = 0; c < header_.size(); ++c) {
      bool any = shown_.empty();
      for (size_t r = 0; r < shown_.size() && !any; ++r) any = !shown_[r][c].trimmed().isEmpty();
      if (any)
        filled << c;
      else
        blank << header_[c];
    }
    writeTable(header_, shown_, out_, filled);
    const QLocale c = QLocale::c();
    const qint64 shown = static_cast<qint64>(shown_.size());
    if (shown < total_)
      out_.Write(
          QStringLiteral("... (the first %1 of %2 rows)\n").arg(shown).arg(c.toString(total_)));
    else
      out_.Write(QStringLiteral("(%1 rows)\n").arg(c.toString(total_)));
    if (!blank.isEmpty())
      out_.Write(QStringLiteral("empty in these rows and not shown: %1\n")
                     .arg(blank.join(QStringLiteral(", "))));
    const qint64 records = total_ - subtotals_;
    if (subtotals_ > 0)
      out_.Write(QStringLiteral("%1 records and %2 subtotal lines\n")
                     .arg(c.toString(records), c.toString(subtotals_)));
    if (!quantities_.isEmpty()) {
      QStringList sums;
      for (int q = 0; q < quantities_.size(); ++q)
        sums << header_[quantities_[q]] + QStringLiteral(" = ") +
                    plainDecimal(static_cast<double>(sums_[static_cast<size_t>(q)]), 6);
      out_.Write(
          QStringLiteral("totals of the %1 records%2: %3\n")
              .arg(c.toString(records),
                   subtotals_ > 0 ? QStringLiteral(" (subtotal lines not counted)") : QString(),
                   sums.join(QStringLiteral(", "))));
    }
    if (!moreHint_.isEmpty()) out_.Write(moreHint_ + QLatin1Char('\n'));
  }

 private:
  CheckedOutput& out_;
  qint64 firstRows_;
  QString moreHint_;
  bool started_ = false;
  QStringList header_;
  int numberField_ = -1;
  QList<int> quantities_;
  std::vector<QStringList> shown_;
  std::vector<long double> sums_;
  qint64 total_ = 0;
  qint64 subtotals_ = 0;
};

}  // namespace

std::unique_ptr<ReportStream> MakeReportStream(const QString& format, CheckedOutput& out,
                                               int summaryRows, const QString& moreHint) {
  if (format == QLatin1String("csv")) return std::make_unique<CsvStream>(out);
  if (format == QLatin1String("json")) return std::make_unique<JsonStream>(out);
  if (format == QLatin1String("table")) return std::make_unique<TableStream>(out);
  if (format == QLatin1String("summary"))
    return std::make_unique<SummaryStream>(out, summaryRows, moreHint);
  return nullptr;
}

void WriteReportCsv(const Recordset& rs, CheckedOutput& out) {
  CsvStream stream(out);
  stream.Block(rs);
  stream.Finish();
}

void WriteReportJson(const Recordset& rs, CheckedOutput& out) {
  JsonStream stream(out);
  stream.Block(rs);
  stream.Finish();
}

void WriteReportTable(const Recordset& rs, CheckedOutput& out) {
  TableStream stream(out);
  stream.Block(rs);
  stream.Finish();
}

QList<int> QuantityColumns(const Recordset& rs) {
  QList<int> columns;
  for (int c = 0; c < rs.FieldCount(); ++c) {
    const FieldInfo& field = rs.Field(c);
    const bool numeric = field.type == FieldType::Number || field.type == FieldType::Integer;
    if (numeric && field.name.contains(QLatin1String("Qty"), Qt::CaseInsensitive) &&
        !field.name.endsWith(QLatin1String("Decimal"), Qt::CaseInsensitive))
      columns << c;
  }
  return columns;
}

void WriteReportSummary(const Recordset& rs, CheckedOutput& out, int firstRows,
                        const QString& moreHint) {
  SummaryStream stream(out, firstRows, moreHint);
  stream.Block(rs);
  stream.Finish();
}

void WriteExecCsv(const Recordset& rs, CheckedOutput& out) {
  QStringList header;
  for (int c = 0; c < rs.FieldCount(); ++c) header << tsql::CsvField(rs.Field(c).name);
  out.Write(header.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList line;
    for (int c = 0; c < rs.FieldCount(); ++c)
      line << tsql::CsvField(tsql::ValueText(rs.ValueAt(r, c)));
    out.Write(line.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
  }
}

}  // namespace tsq::host
