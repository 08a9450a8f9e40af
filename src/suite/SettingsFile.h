#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace tsq {

// The settings store given a file name: an INI file the caller names, read and written by
// section. Used for settings that live in a file of their own (the print settings) rather
// than under the user's application name.
class SettingsFile {
 public:
  using Entries = std::vector<std::pair<QString, QString>>;

  explicit SettingsFile(QString fileName) : fileName_(std::move(fileName)) {}
  const QString& FileName() const { return fileName_; }

  // Every key of the section with its text; empty when the file or section is missing. A value
  // another program wrote with bare commas reads as the text it holds, not as a list.
  Entries ReadSection(const QString& section) const;

  // Writes the entries into the section in one go, keeping the file's other sections. The file
  // is written under a temporary name beside it and renamed when complete, so a failed write
  // leaves the old file as it was. Throws std::runtime_error naming the file on failure.
  void WriteSection(const QString& section, const Entries& entries) const;

  // The user's configuration folder of this program (created when missing): settings a user
  // changes cannot go to the program's folder, which is read-only on an installed system.
  static QString UserConfigFolder();

 private:
  QString fileName_;
};

}  // namespace tsq
