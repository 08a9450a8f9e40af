#pragma once

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace tsq {

class GridPrintSource;
struct PrintSettings;

// The grid's print engine: pages of the visible columns in grid order with the heading row on
// every page, the title on the first page, the header and footer lines with their "|" sections
// and page placeholders, and the user's header and footer lines. The pages are laid out once
// per print and painted one after the other, each line asked of the source as it is painted.
class GridPrinter {
 public:
  GridPrinter(const GridPrintSource& source, const PrintSettings& settings)
      : source_(source), settings_(settings) {}

  // The page the settings describe: paper, orientation and margins.
  static QPageLayout PageLayoutOf(const PrintSettings& settings);
  // Paper, orientation and margins back into the settings (after a page setup changed them).
  static void TakePageLayout(const QPageLayout& layout, PrintSettings& settings);

  // Lays the pages out for the device's page and paints pages `fromPage` to `toPage` (from 1;
  // 0 for all). Answers the number of pages of the layout. Throws std::runtime_error when the
  // device cannot be painted on. Asks the thread's BatchWatch before each page (and while it
  // measures the columns) and throws WorkStopped when it says no; a `printJob` on a printer
  // is then aborted (a preview's or a file's pages are left to the caller).
  int Print(QPagedPaintDevice& device, int fromPage = 0, int toPage = 0,
            bool printJob = false) const;

 private:
  const GridPrintSource& source_;
  const PrintSettings& settings_;
};

// Writes the pages as a PDF file under a temporary name beside `fileName`, renamed when the
// file is complete; a failure leaves no file and any old one as it was. Answers the number of
// pages; throws std::runtime_error naming the file on failure, WorkStopped (no file written)
// when the thread's BatchWatch stopped the pages.
int WriteGridPdf(const GridPrintSource& source, const PrintSettings& settings,
                 const QPageLayout& layout, const QString& fileName);

}  // namespace tsq
