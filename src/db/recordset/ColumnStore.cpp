#include "db/recordset/ColumnStore.h"

#include <bit>
#include <cstring>

namespace tsq::recordset {

namespace {

// The time of day takes 27 bits (86,400,000 ms < 2^27); the julian day sits above it.
constexpr int kTimeBits = 27;
constexpr std::uint64_t kTimeMask = (std::uint64_t{1} << kTimeBits) - 1;
// Julian days are shifted so that dates before the epoch still pack as positive keys.
constexpr qint64 kDayBias = qint64{1} << 35;

// Past this many texts, a column whose texts are mostly distinct stops looking them up.
constexpr std::size_t kDedupProbe = 4096;

}  // namespace

std::size_t TextHash::operator()(const QString& s) const noexcept {
  std::uint64_t h = 14695981039346656037ULL;
  for (const QChar c : s) {
    h ^= c.unicode();
    h *= 1099511628211ULL;
  }
  return static_cast<std::size_t>(h);
}

std::uint64_t Column::PackDateTime(const QDate& date, const QTime& time) {
  const auto day = static_cast<std::uint64_t>(date.toJulianDay() + kDayBias);
  const auto ms = static_cast<std::uint64_t>(time.isValid() ? time.msecsSinceStartOfDay() : 0);
  return (day << kTimeBits) | ms;
}

QDate Column::UnpackDate(std::uint64_t key) {
  return QDate::fromJulianDay(static_cast<qint64>(key >> kTimeBits) - kDayBias);
}

QTime Column::UnpackTime(std::uint64_t key) {
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(key & kTimeMask));
}

void Column::Reserve(std::size_t rows) { payload_.reserve(rows); }

void Column::Push(CellKind kind, std::uint64_t payload) {
  if (payload_.empty()) {
    uniform_ = kind;
  } else if (kinds_.empty() && kind != uniform_) {
    kinds_.reserve(payload_.capacity());
    kinds_.assign(payload_.size(), static_cast<std::uint8_t>(uniform_));
  }
  if (!kinds_.empty()) kinds_.push_back(static_cast<std::uint8_t>(kind));
  payload_.push_back(payload);
}

void Column::AppendEmpty() { Push(CellKind::Empty, 0); }
void Column::AppendNull() { Push(CellKind::Null, 0); }
void Column::AppendBool(bool value) { Push(CellKind::Bool, value ? 1 : 0); }
void Column::AppendInt(qint32 value) {
  Push(CellKind::Int, static_cast<std::uint64_t>(static_cast<qint64>(value)));
}
void Column::AppendLongLong(qlonglong value) {
  Push(CellKind::LongLong, static_cast<std::uint64_t>(value));
}
void Column::AppendDouble(double value) {
  Push(CellKind::Double, std::bit_cast<std::uint64_t>(value));
}

void Column::AppendText(const QString& value) {
  ++textsSeen_;
  if (textIndex_) {
    const auto index = static_cast<std::uint32_t>(texts_.size());
    const auto [it, added] = textIndex_->try_emplace(value, index);
    if (!added) {
      Push(CellKind::Text, it->second);
      return;
    }
    texts_.push_back(value);
    if (textsSeen_ >= kDedupProbe && texts_.size() * 2 > textsSeen_) textIndex_.reset();
    Push(CellKind::Text, index);
    return;
  }
  texts_.push_back(value);
  Push(CellKind::Text, texts_.size() - 1);
}

void Column::AppendTextUtf8(const char* bytes, int size) {
  const auto length = static_cast<std::size_t>(size > 0 ? size : 0);
  if (hasLastUtf8_ && length == lastUtf8_.size() &&
      (length == 0 || std::memcmp(bytes, lastUtf8_.data(), length) == 0)) {
    ++textsSeen_;
    Push(CellKind::Text, lastUtf8Text_);
    return;
  }
  AppendText(QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
  if (length > 0)
    lastUtf8_.assign(bytes, length);
  else
    lastUtf8_.clear();
  lastUtf8Text_ = payload_.back();
  hasLastUtf8_ = true;
}

void Column::AppendDateTime(const QDateTime& value) {
  if (!value.isValid() || value.timeSpec() != Qt::LocalTime) {
    others_.push_back(value);
    Push(CellKind::Other, others_.size() - 1);
    return;
  }
  Push(CellKind::DateTime, PackDateTime(value.date(), value.time()));
}

void Column::AppendDate(const QDate& value) {
  if (!value.isValid()) {
    others_.push_back(value);
    Push(CellKind::Other, others_.size() - 1);
    return;
  }
  Push(CellKind::Date, PackDateTime(value, QTime(0, 0)));
}

void Column::Append(const QVariant& value) {
  if (!value.isValid()) return AppendEmpty();
  // Read the common types in place: the generic toX() conversions cost several times more,
  // which shows on results of millions of cells.
  const void* p = value.constData();
  switch (value.metaType().id()) {
    case QMetaType::Nullptr:
      return AppendNull();
    case QMetaType::Bool:
      return AppendBool(*static_cast<const bool*>(p));
    case QMetaType::Int:
      return AppendInt(*static_cast<const int*>(p));
    case QMetaType::LongLong:
      return AppendLongLong(*static_cast<const qlonglong*>(p));
    case QMetaType::Double:
      return AppendDouble(*static_cast<const double*>(p));
    case QMetaType::QString:
      return AppendText(*static_cast<const QString*>(p));
    case QMetaType::QDateTime:
      return AppendDateTime(*static_cast<const QDateTime*>(p));
    case QMetaType::QDate:
      return AppendDate(*static_cast<const QDate*>(p));
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return AppendInt(value.toInt());
    case QMetaType::Long:
    case QMetaType::UInt:
      return AppendLongLong(value.toLongLong());
    case QMetaType::Float:
      return AppendDouble(value.toDouble());
    default:
      others_.push_back(value);
      Push(CellKind::Other, others_.size() - 1);
  }
}

void Column::Finish() {
  textIndex_.reset();
  payload_.shrink_to_fit();
  kinds_.shrink_to_fit();
  texts_.shrink_to_fit();
  others_.shrink_to_fit();
}

double Column::NumberAt(std::size_t row) const {
  const std::uint64_t p = payload_[row];
  switch (Kind(row)) {
    case CellKind::Bool:
      return p ? -1.0 : 0.0;  // True is -1 as a number throughout the suite
    case CellKind::Int:
    case CellKind::LongLong:
      return static_cast<double>(static_cast<qint64>(p));
    case CellKind::Double:
      return std::bit_cast<double>(p);
    default:
      return 0.0;
  }
}

QVariant Column::Get(std::size_t row) const {
  const std::uint64_t p = payload_[row];
  switch (Kind(row)) {
    case CellKind::Empty:
      return QVariant();
    case CellKind::Null:
      return QVariant::fromValue(nullptr);
    case CellKind::Bool:
      return QVariant(p != 0);
    case CellKind::Int:
      return QVariant(static_cast<qint32>(static_cast<qint64>(p)));
    case CellKind::LongLong:
      return QVariant(static_cast<qlonglong>(p));
    case CellKind::Double:
      return QVariant(std::bit_cast<double>(p));
    case CellKind::DateTime:
      return QVariant(QDateTime(UnpackDate(p), UnpackTime(p)));
    case CellKind::Date:
      return QVariant(UnpackDate(p));
    case CellKind::Text:
      return QVariant(texts_[p]);
    case CellKind::Other:
      return others_[p];
  }
  return QVariant();
}

std::size_t Column::MemoryBytes() const {
  std::size_t bytes = payload_.capacity() * sizeof(std::uint64_t) + kinds_.capacity() +
                      texts_.capacity() * sizeof(QString) + others_.capacity() * sizeof(QVariant);
  for (const QString& t : texts_) {
    // QString's shared block: a header of about 24 bytes plus the characters.
    if (!t.isNull()) bytes += 24 + (t.capacity() + 1) * sizeof(QChar);
  }
  return bytes;
}

}  // namespace tsq::recordset
