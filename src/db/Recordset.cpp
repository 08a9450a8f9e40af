#include "db/Recordset.h"

#include <algorithm>
#include <unordered_map>

#include "db/DbError.h"
#include "db/recordset/ColumnStore.h"
#include "db/recordset/RowFilter.h"
#include "db/recordset/RowSort.h"

namespace tsq {

struct Recordset::Data {
  std::vector<FieldInfo> fields;
  std::vector<recordset::Column> columns;
  // Lower-case name -> first field of that name.
  std::unordered_map<QString, int, recordset::TextHash> fieldIndex;
  // Names as spelt by the query: most look-ups use that spelling and skip the lowering.
  std::unordered_map<QString, int, recordset::TextHash> exactIndex;
  std::size_t rows = 0;
  QString source;

  void IndexFields() {
    fieldIndex.clear();
    exactIndex.clear();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
      const QString key = fields[i].name.toLower();
      fieldIndex.try_emplace(key, i);
    }
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
      // Only where the spelling leads to the same field as the case-insensitive look-up.
      if (fieldIndex.at(fields[i].name.toLower()) == i) exactIndex.try_emplace(fields[i].name, i);
    }
  }
};

struct Recordset::View {
  // Without filter and sort the view is every row in order and needs no index vector.
  bool identity = true;
  std::vector<int> rows;
  int count = 0;
  int pos = 0;  // -1 before the first row, count after the last
  QString filterText;
  std::shared_ptr<const recordset::RowFilter> filter;
  QString sortText;
  std::vector<recordset::SortKey> sortKeys;
};

namespace {

DbError NoCurrentRecord() {
  return DbError(QStringLiteral(
      "Either BOF or EOF is True, or the current record has been deleted: there is no current "
      "record."));
}

}  // namespace

Recordset::Recordset() : data_(std::make_shared<Data>()), view_(std::make_unique<View>()) {}

Recordset::Recordset(std::vector<FieldInfo> fields, std::vector<QVariant> rowMajorValues,
                     QString source)
    : view_(std::make_unique<View>()) {
  const std::size_t width = fields.size();
  if (width == 0 && !rowMajorValues.empty()) {
    throw DbError(QStringLiteral("A record set without fields cannot hold values."));
  }
  if (width != 0 && rowMajorValues.size() % width != 0) {
    throw DbError(QStringLiteral("%1 values do not fill rows of %2 fields.")
                      .arg(rowMajorValues.size())
                      .arg(width));
  }
  auto data = std::make_shared<Data>();
  data->fields = std::move(fields);
  data->source = std::move(source);
  data->rows = width == 0 ? 0 : rowMajorValues.size() / width;
  data->columns.resize(width);
  for (auto& column : data->columns) column.Reserve(data->rows);
  for (std::size_t i = 0; i < rowMajorValues.size(); ++i) {
    data->columns[i % width].Append(rowMajorValues[i]);
  }
  for (auto& column : data->columns) column.Finish();
  data->IndexFields();
  data_ = std::move(data);
  Refresh(*data_, *view_);
}

Recordset::Recordset(std::shared_ptr<const Data> data)
    : data_(std::move(data)), view_(std::make_unique<View>()) {
  Refresh(*data_, *view_);
}

Recordset::~Recordset() = default;

void Recordset::Refresh(const Data& data, View& view) {
  const int all = static_cast<int>(data.rows);
  view.rows.clear();
  view.identity = !view.filter && view.sortKeys.empty();
  if (view.identity) {
    view.rows.shrink_to_fit();
    view.count = all;
  } else {
    view.rows.reserve(view.filter ? 0 : all);
    for (int r = 0; r < all; ++r) {
      if (!view.filter || view.filter->Matches(data.columns, r)) view.rows.push_back(r);
    }
    view.rows.shrink_to_fit();
    if (!view.sortKeys.empty()) recordset::SortRows(data.columns, view.sortKeys, view.rows);
    view.count = static_cast<int>(view.rows.size());
  }
  view.pos = view.count > 0 ? 0 : -1;
}

int Recordset::RecordCount() const { return view_->count; }
bool Recordset::Eof() const { return view_->count == 0 || view_->pos >= view_->count; }
bool Recordset::Bof() const { return view_->count == 0 || view_->pos < 0; }

int Recordset::AbsolutePosition() const { return (Eof() || Bof()) ? 0 : view_->pos + 1; }

void Recordset::SetAbsolutePosition(int position) {
  if (position < 1 || position > view_->count) {
    throw DbError(QStringLiteral("Position %1 is outside the record set of %2 records.")
                      .arg(position)
                      .arg(view_->count));
  }
  view_->pos = position - 1;
}

void Recordset::MoveFirst() { view_->pos = view_->count > 0 ? 0 : -1; }
void Recordset::MoveLast() { view_->pos = view_->count > 0 ? view_->count - 1 : -1; }

void Recordset::MoveNext() {
  if (Eof()) throw NoCurrentRecord();
  ++view_->pos;
}

void Recordset::MovePrevious() {
  if (Bof()) throw NoCurrentRecord();
  --view_->pos;
}

void Recordset::Move(int offset) {
  if (offset == 0) return;
  if ((offset > 0 && Eof()) || (offset < 0 && Bof())) throw NoCurrentRecord();
  // Moving beyond either end stops just past it, as the suite's record sets do.
  const qint64 target = static_cast<qint64>(view_->pos) + offset;
  if (target < 0) {
    view_->pos = -1;
  } else if (target >= view_->count) {
    view_->pos = view_->count;
  } else {
    view_->pos = static_cast<int>(target);
  }
}

int Recordset::FieldCount() const { return static_cast<int>(data_->fields.size()); }

const FieldInfo& Recordset::Field(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw DbError(QStringLiteral("Field index %1 is outside the %2 fields of the record set.")
                      .arg(index)
                      .arg(FieldCount()));
  }
  return data_->fields[index];
}

int Recordset::FieldIndex(const QString& name) const {
  const auto exact = data_->exactIndex.find(name);
  if (exact != data_->exactIndex.end()) return exact->second;
  const auto folded = data_->fieldIndex.find(name.toLower());
  return folded == data_->fieldIndex.end() ? -1 : folded->second;
}

int Recordset::CurrentRow() const {
  if (Eof() || Bof()) throw NoCurrentRecord();
  return view_->identity ? view_->pos : view_->rows[view_->pos];
}

int Recordset::StoredRow(int row) const {
  if (row < 0 || row >= view_->count) {
    throw DbError(QStringLiteral("Row %1 is outside the record set of %2 records.")
                      .arg(row)
                      .arg(view_->count));
  }
  return view_->identity ? row : view_->rows[row];
}

QVariant Recordset::Value(const QString& name) const {
  const int index = FieldIndex(name);
  if (index < 0) {
    throw DbError(
        QStringLiteral("Item cannot be found in the collection: the record set has no field "
                       "\"%1\".")
            .arg(name));
  }
  return data_->columns[index].Get(CurrentRow());
}

QVariant Recordset::Value(int index) const {
  Field(index);  // names the index when it is out of range
  return data_->columns[index].Get(CurrentRow());
}

bool Recordset::DateOf(int index, QDate* date) const {
  Field(index);
  const recordset::Column& column = data_->columns[index];
  const int row = CurrentRow();
  if (!recordset::IsDateKind(column.Kind(row))) return false;
  *date = recordset::Column::UnpackDate(column.DateKeyAt(row));
  return true;
}

namespace {

Recordset::CellRef ReadCell(const recordset::Column& column, std::size_t row) {
  using Kind = Recordset::CellRef::Kind;
  Recordset::CellRef cell;
  switch (column.Kind(row)) {
    case recordset::CellKind::Empty:
      cell.kind = Kind::Missing;
      break;
    case recordset::CellKind::Null:
      cell.kind = Kind::Null;
      break;
    case recordset::CellKind::Int:
    case recordset::CellKind::LongLong:
      cell.kind = Kind::Integer;
      cell.integer = column.IntegerAt(row);
      break;
    case recordset::CellKind::Double:
      cell.kind = Kind::Number;
      cell.number = column.NumberAt(row);
      break;
    case recordset::CellKind::Text:
      cell.kind = Kind::Text;
      cell.text = &column.TextAt(row);
      break;
    case recordset::CellKind::DateTime:
    case recordset::CellKind::Date:
      cell.kind = Kind::Date;
      break;
    case recordset::CellKind::Bool:
    case recordset::CellKind::Other:
      cell.kind = Kind::Other;
      break;
  }
  return cell;
}

}  // namespace

Recordset::CellRef Recordset::Cell(int index) const {
  Field(index);
  return ReadCell(data_->columns[index], CurrentRow());
}

Recordset::CellRef Recordset::CellAt(int row, int column) const {
  Field(column);
  return ReadCell(data_->columns[column], StoredRow(row));
}

QVariant Recordset::ValueAt(int row, int column) const {
  Field(column);
  return data_->columns[column].Get(StoredRow(row));
}

void Recordset::SetFilter(const QString& filter) {
  std::shared_ptr<const recordset::RowFilter> parsed;
  if (!filter.trimmed().isEmpty()) {
    // Parsing throws before anything changes, so a bad filter leaves the old one in force.
    parsed = recordset::RowFilter::Parse(
        filter, [this](const QString& name) { return FieldIndex(name); },
        [this](int index) { return data_->fields[index].type == FieldType::Date; });
  }
  View next;
  next.filter = std::move(parsed);
  next.filterText = next.filter ? filter : QString();
  next.sortKeys = view_->sortKeys;
  next.sortText = view_->sortText;
  Refresh(*data_, next);
  *view_ = std::move(next);
}

QString Recordset::Filter() const { return view_->filterText; }

void Recordset::SetSort(const QString& sort) {
  std::vector<recordset::SortKey> keys =
      recordset::ParseSort(sort, [this](const QString& name) { return FieldIndex(name); });
  // Sorted into a view of its own and taken only when complete: a sort that its watch stops
  // (WorkStopped) leaves the rows, their order and the current row as they were.
  View next;
  next.filterText = view_->filterText;
  next.filter = view_->filter;
  next.sortKeys = std::move(keys);
  next.sortText = next.sortKeys.empty() ? QString() : sort;
  Refresh(*data_, next);
  *view_ = std::move(next);
}

QString Recordset::Sort() const { return view_->sortText; }

std::shared_ptr<Recordset> Recordset::Clone() const {
  std::shared_ptr<Recordset> clone(new Recordset(data_));
  // The clone starts from the same filter and sort; from then on each goes its own way.
  clone->view_->filter = view_->filter;
  clone->view_->filterText = view_->filterText;
  clone->view_->sortKeys = view_->sortKeys;
  clone->view_->sortText = view_->sortText;
  if (!view_->identity) {
    clone->view_->identity = false;
    clone->view_->rows = view_->rows;
    clone->view_->count = view_->count;
    clone->view_->pos = clone->view_->count > 0 ? 0 : -1;
  }
  return clone;
}

const QString& Recordset::Source() const { return data_->source; }

int Recordset::Bookmark() const {
  if (Eof() || Bof()) return -1;
  return CurrentRow();
}

void Recordset::SetBookmark(int bookmark) {
  if (view_->identity) {
    if (bookmark >= 0 && bookmark < view_->count) {
      view_->pos = bookmark;
      return;
    }
  } else {
    auto it = std::find(view_->rows.begin(), view_->rows.end(), bookmark);
    if (it != view_->rows.end()) {
      view_->pos = static_cast<int>(it - view_->rows.begin());
      return;
    }
  }
  throw DbError(
      QStringLiteral("Bookmark %1 is not a row of the record set as filtered.").arg(bookmark));
}

std::size_t Recordset::MemoryBytes() const {
  std::size_t bytes = sizeof(Data);
  for (const auto& column : data_->columns) bytes += column.MemoryBytes();
  return bytes;
}

// ---------------------------------------------------------------------------------------

RecordsetBuilder::RecordsetBuilder(std::vector<FieldInfo> fields, QString source)
    : data_(std::make_shared<Recordset::Data>()) {
  data_->fields = std::move(fields);
  data_->source = std::move(source);
  data_->columns.resize(data_->fields.size());
}

RecordsetBuilder::~RecordsetBuilder() = default;

void RecordsetBuilder::Reserve(int rows) {
  for (auto& column : data_->columns) column.Reserve(static_cast<std::size_t>(std::max(rows, 0)));
}

void RecordsetBuilder::SetFieldType(int field, FieldType type) {
  if (!data_) throw DbError(QStringLiteral("The record set builder has already been used."));
  if (field < 0 || field >= static_cast<int>(data_->fields.size())) {
    throw DbError(QStringLiteral("Field index %1 is outside the %2 fields of the record set.")
                      .arg(field)
                      .arg(data_->fields.size()));
  }
  data_->fields[field].type = type;
}

recordset::Column& RecordsetBuilder::NextColumn() {
  if (!data_) throw DbError(QStringLiteral("The record set builder has already been used."));
  const std::size_t width = data_->columns.size();
  if (width == 0) throw DbError(QStringLiteral("A record set without fields cannot hold values."));
  return data_->columns[next_++ % width];
}

void RecordsetBuilder::Add(const QVariant& value) { NextColumn().Append(value); }
void RecordsetBuilder::AddNull() { NextColumn().AppendNull(); }
void RecordsetBuilder::AddInteger(qlonglong value) { NextColumn().AppendLongLong(value); }
void RecordsetBuilder::AddNumber(double value) { NextColumn().AppendDouble(value); }
void RecordsetBuilder::AddText(const QString& value) { NextColumn().AppendText(value); }
void RecordsetBuilder::AddTextUtf8(const char* bytes, int size) {
  NextColumn().AppendTextUtf8(bytes, size);
}
void RecordsetBuilder::AddDateTime(const QDateTime& value) { NextColumn().AppendDateTime(value); }

int RecordsetBuilder::RowCount() const {
  return !data_ || data_->columns.empty() ? 0 : static_cast<int>(next_ / data_->columns.size());
}

RecordsetPtr RecordsetBuilder::Build() {
  if (!data_) throw DbError(QStringLiteral("The record set builder has already been used."));
  const std::size_t width = data_->columns.size();
  if (width != 0 && next_ % width != 0) {
    throw DbError(
        QStringLiteral("The last row has %1 of its %2 values.").arg(next_ % width).arg(width));
  }
  data_->rows = width == 0 ? 0 : next_ / width;
  for (auto& column : data_->columns) column.Finish();
  data_->IndexFields();
  std::shared_ptr<const Recordset::Data> data = std::move(data_);
  return RecordsetPtr(new Recordset(std::move(data)));
}

}  // namespace tsq
