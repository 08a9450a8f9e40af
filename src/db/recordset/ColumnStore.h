#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsq::recordset {

// What one cell holds. Numbers keep the width they came with so a value read back is the
// value that went in.
enum class CellKind : std::uint8_t {
  Empty,  // invalid QVariant
  Null,   // database NULL
  Bool,
  Int,       // 32-bit
  LongLong,  // 64-bit
  Double,
  DateTime,  // local date and time, packed
  Date,      // date only, packed
  Text,
  Other,  // anything else, kept as the variant it was
};

// FNV-1a over the UTF-16 units: the texts of a result are short (codes, names, units,
// field names), where this beats the general-purpose string hash by a wide margin.
struct TextHash {
  std::size_t operator()(const QString& s) const noexcept;
};

inline bool IsNumberKind(CellKind k) {
  return k == CellKind::Bool || k == CellKind::Int || k == CellKind::LongLong ||
         k == CellKind::Double;
}
inline bool IsDateKind(CellKind k) { return k == CellKind::DateTime || k == CellKind::Date; }
inline bool IsNullKind(CellKind k) { return k == CellKind::Empty || k == CellKind::Null; }

// One column of a materialised result, stored by type: an 8-byte payload per cell, a kind
// byte per cell only once the column stops being of one kind, and texts kept once per
// distinct value while repeats are common (unit names, warehouse names, blanks). A million
// rows of twenty-five columns fit in roughly 200 MB plus the distinct texts, where one
// QVariant per cell would need several times that.
class Column {
 public:
  void Reserve(std::size_t rows);
  void Append(const QVariant& value);
  void AppendEmpty();
  void AppendNull();
  void AppendBool(bool value);
  void AppendInt(qint32 value);
  void AppendLongLong(qlonglong value);
  void AppendDouble(double value);
  void AppendText(const QString& value);
  // A text as UTF-8 bytes. The same bytes as the text appended just before this way (a
  // material's name on its consecutive rows) take that text again without decoding it.
  void AppendTextUtf8(const char* bytes, int size);
  void AppendDateTime(const QDateTime& value);
  void AppendDate(const QDate& value);
  // Drops the build-time look-up table and spare capacity.
  void Finish();

  std::size_t Size() const { return payload_.size(); }
  CellKind Kind(std::size_t row) const {
    return kinds_.empty() ? uniform_ : static_cast<CellKind>(kinds_[row]);
  }
  QVariant Get(std::size_t row) const;

  // Typed reads; the caller has checked the kind.
  double NumberAt(std::size_t row) const;  // any number kind
  qint64 IntegerAt(std::size_t row) const {
    return static_cast<qint64>(payload_[row]);
  }  // Int, LongLong
  const QString& TextAt(std::size_t row) const { return texts_[payload_[row]]; }
  // Date kinds: a key that orders like the date and time (julian day, then time of day).
  std::uint64_t DateKeyAt(std::size_t row) const { return payload_[row]; }
  const QVariant& OtherAt(std::size_t row) const { return others_[payload_[row]]; }

  // Bytes held, for the memory figures of the benchmark.
  std::size_t MemoryBytes() const;

  static std::uint64_t PackDateTime(const QDate& date, const QTime& time);
  static QDate UnpackDate(std::uint64_t key);
  static QTime UnpackTime(std::uint64_t key);

 private:
  void Push(CellKind kind, std::uint64_t payload);

  std::vector<std::uint64_t> payload_;
  std::vector<std::uint8_t> kinds_;  // empty while every cell is of kind uniform_
  CellKind uniform_ = CellKind::Empty;
  std::vector<QString> texts_;
  std::vector<QVariant> others_;
  // Distinct texts while building; given up when most texts turn out to be distinct, so a
  // column of unique codes does not pay for a table that saves nothing.
  using TextIndex = std::unordered_map<QString, std::uint32_t, TextHash>;
  std::unique_ptr<TextIndex> textIndex_ = std::make_unique<TextIndex>();
  std::size_t textsSeen_ = 0;
  // The bytes of the last text appended by AppendTextUtf8 and where it is kept.
  std::string lastUtf8_;
  std::uint64_t lastUtf8Text_ = 0;
  bool hasLastUtf8_ = false;
};

}  // namespace tsq::recordset
