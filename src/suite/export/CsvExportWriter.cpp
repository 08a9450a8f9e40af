// The .csv format of the export component.
#include <unistd.h>

#include <QStringEncoder>
#include <cerrno>

#include "base/FileTarget.h"
#include "suite/export/ExportWriter.h"
#include "suite/export/FileBeside.h"

namespace tsq {

namespace {

// Rows are gathered in memory up to this size and then written in one call.
constexpr qsizetype kChunkBytes = 1 << 20;

bool NeedsQuotes(const QString& text) {
  if (text.isEmpty()) return false;
  if (text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' ')) return true;
  for (QChar c : text)
    if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
        c == QLatin1Char('\r'))
      return true;
  return false;
}

// Appends the text as UTF-8 straight into the buffer, with no string of its own.
void AppendUtf8(QByteArray& out, QStringView text) {
  static thread_local QStringEncoder encoder(QStringEncoder::Utf8);
  const qsizetype used = out.size();
  out.resize(used + encoder.requiredSpace(text.size()));
  char* end = encoder.appendToBuffer(out.data() + used, text);
  out.resize(end - out.constData());
}

// Whether every character of the text is ASCII, whose UTF-8 bytes are the characters.
bool IsAscii(QStringView text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

void AppendField(QByteArray& out, const QString& text) {
  if (!NeedsQuotes(text)) {
    // Codes, quantities and dates, most cells of a report, are copied as they are.
    if (IsAscii(text)) {
      const qsizetype used = out.size();
      out.resize(used + text.size());
      char* to = out.data() + used;
      for (const QChar c : text) *to++ = static_cast<char>(c.unicode());
      return;
    }
    AppendUtf8(out, text);
    return;
  }
  out += '"';
  QString doubled = text;
  AppendUtf8(out, doubled.replace(QLatin1Char('"'), QStringLiteral("\"\"")));
  out += '"';
}

class CsvWriter : public ExportWriter {
 public:
  explicit CsvWriter(const QString& path) : path_(path) {}

  void Begin(const ExportTable& table) override {
    target_ = std::make_unique<FileBeside>(path_);
    columns_ = static_cast<int>(table.columns.size());
    // The byte-order mark tells Excel that the file is UTF-8, so the Chinese texts show.
    buffer_.reserve(kChunkBytes + 4096);
    buffer_ += "\xEF\xBB\xBF";
    for (int c = 0; c < columns_; ++c) {
      if (c) buffer_ += ',';
      AppendField(buffer_, table.columns[static_cast<size_t>(c)].caption);
    }
    buffer_ += "\r\n";
  }

  void WriteRow(const ExportRow& row) override {
    for (int c = 0; c < columns_; ++c) {
      if (c) buffer_ += ',';
      if (c < row.Count()) AppendField(buffer_, row.Item(c));
    }
    buffer_ += "\r\n";
    if (buffer_.size() >= kChunkBytes) Flush();
  }

  void Finish() override {
    Flush();
    target_->Commit();
  }

  void Abandon() noexcept override {
    if (target_) target_->Discard();
  }

  ~CsvWriter() override { Abandon(); }

 private:
  void Flush() {
    if (buffer_.isEmpty()) return;
    // A short write is retried for the rest, which then tells the reason (a full disk).
    for (qsizetype done = 0; done < buffer_.size();) {
      const ssize_t wrote = ::write(target_->Descriptor(), buffer_.constData() + done,
                                    static_cast<size_t>(buffer_.size() - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) Fail(WriteErrorReason(wrote < 0 ? errno : ENOSPC));
      done += wrote;
    }
    buffer_.resize(0);  // keeps its capacity for the next chunk
  }
  [[noreturn]] void Fail(const QString& reason) {
    throw ExportFailure(WriteFailureText(path_, reason));
  }

  QString path_;
  std::unique_ptr<FileBeside> target_;
  QByteArray buffer_;
  int columns_ = 0;
};

}  // namespace

std::unique_ptr<ExportWriter> MakeCsvWriter(const QString& path) {
  return std::make_unique<CsvWriter>(path);
}

}  // namespace tsq
