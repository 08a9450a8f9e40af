#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "base/LongWork.h"
#include "print/PrintSettings.h"

class QPrinter;
class QWidget;

namespace tsq {

class GridPrintSource;

// The result window's print, preview and page setup of its grid. The print settings live in
// the print settings file: read from it when first needed (so a window's first preview writes
// back what the user set up last time, not the engine's defaults) and written after each
// preview and page setup.
class PrintCommands {
 public:
  static constexpr const char* kFileName = "TarnStockQuery";
  // Sets the print texts (title, header, footer) for the print about to run.
  using TextSetter = std::function<void(PrintSettings&)>;

  // `longWork` runs the painting of a print, a preview or a PDF as the window's long work
  // (busy pointer, pages so far, 取消); a stopped print job is aborted, a stopped preview
  // closes, a stopped PDF leaves no file.
  PrintCommands(const GridPrintSource& source, QWidget* parent, TextSetter setTexts,
                LongWorkRunner longWork = {});
  ~PrintCommands();

  PrintSettings& Settings();

  // Each answers false when nothing was printed: no print right (after telling the user),
  // or cancelled. Failures to print throw std::runtime_error.
  bool Print();
  bool Preview(bool& firstPreviewPending);
  bool PageSetup();
  // The same pages as a PDF file (after the right check); answers the number of pages.
  int WritePdf(const QString& fileName);

 private:
  bool MayPrint() const;
  QPrinter& Printer();
  void SaveSettings();

  const GridPrintSource& source_;
  QWidget* parent_;
  TextSetter setTexts_;
  LongWorkRunner longWork_;
  std::unique_ptr<PrintSettings> settings_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace tsq
