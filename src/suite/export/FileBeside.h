#pragma once

#include <QString>

namespace tsq {

// A file written under a temporary name in the target's folder and put under the target's
// name only when complete, so that a failed write never leaves a half-written file there
// and an older file of that name stays as it was until the new one replaces it whole.
class FileBeside {
 public:
  // Creates the empty temporary file (with the permissions a new file of the user gets).
  // Throws ExportFailure naming the target and the reason: a folder that does not exist or
  // cannot be written, a target that is a folder.
  explicit FileBeside(const QString& target);
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  const QString& Target() const { return target_; }
  const QString& TempPath() const { return temp_; }
  // Flushes the temporary file to disk and renames it over the target; throws ExportFailure.
  void Commit();
  // Removes the temporary file (nothing happens after Commit).
  void Discard() noexcept;

 private:
  QString target_;
  QString temp_;
  bool done_ = false;
};

// "无法写入文件 PATH：REASON"
QString WriteFailureText(const QString& path, const QString& reason);

}  // namespace tsq
