#include "print/GridPrinter.h"

#include <unistd.h>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "base/FileTarget.h"
#include "base/GridLine.h"
#include "print/GridPrintLayout.h"
#include "print/GridPrintSource.h"
#include "print/HeadingBreak.h"
#include "print/PdfTextMap.h"
#include "print/PrintColumnFit.h"
#include "print/PrintSettings.h"
#include "print/PrintTexts.h"
#include "suite/export/ExportWriter.h"
#include "suite/export/FileBeside.h"

namespace tsq {

namespace {

constexpr double kTwipsPerPoint = 20.0;
const QColor kHeadingColour(0xE8, 0xE8, 0xE8);

QPageSize PageSizeNamed(const QString& name) {
  static const QPageSize::PageSizeId kKnown[] = {
      QPageSize::A4,    QPageSize::A3,      QPageSize::A5,       QPageSize::B4,
      QPageSize::B5,    QPageSize::JisB4,   QPageSize::JisB5,    QPageSize::Letter,
      QPageSize::Legal, QPageSize::Tabloid, QPageSize::Executive};
  for (QPageSize::PageSizeId id : kKnown)
    if (QPageSize::key(id).compare(name.trimmed(), Qt::CaseInsensitive) == 0) return QPageSize(id);
  return QPageSize(QPageSize::A4);
}

// Everything of one print that does not change from page to page, measured once.
struct Measures {
  QFont grid, bold, heading, title;
  double pad = 0;
  double pen = 0;
  PrintPageMetrics page;
  std::vector<PrintColumn> columns;
  std::vector<double> widths;
  double scale = 1;
};

// Glyphs that OpenType shaping substitutes (kerning pairs, contextual forms) have no code point
// in the font, so the PDF's text map cannot name them and text taken from the file loses them:
// printed text is set unshaped, which the scripts of a stock report do not need.
QFont PrintFont(QFont font) {
  font.setKerning(false);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

double LinesHeight(const std::array<PrintLine, PrintSettings::kLines>& lines,
                   QPaintDevice* device) {
  double height = 0;
  for (const PrintLine& line : lines)
    if (!line.Text.isEmpty())
      height += QFontMetricsF(PrintFont(line.Font()), device).height() * 1.4;
  return height;
}

void DrawSections(QPainter& painter, const QRectF& rect, const QString& text, double pad) {
  const auto sections = SplitSections(text);
  const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
  painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, sections[0]);
  painter.drawText(inner, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, sections[1]);
  painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, sections[2]);
}

}  // namespace

QPageLayout GridPrinter::PageLayoutOf(const PrintSettings& settings) {
  const QMarginsF margins(
      settings.PageLeftMargin / kTwipsPerPoint, settings.PageTopMargin / kTwipsPerPoint,
      settings.PageRightMargin / kTwipsPerPoint, settings.PageBottomMargin / kTwipsPerPoint);
  QPageLayout layout(PageSizeNamed(settings.PaperName),
                     settings.PageMode == PrintSettings::kPortrait ? QPageLayout::Portrait
                                                                   : QPageLayout::Landscape,
                     QMarginsF(), QPageLayout::Point);
  // Margins larger than the paper allows are cut to what it allows rather than refused.
  layout.setMode(QPageLayout::StandardMode);
  layout.setMargins(margins);
  if (layout.margins() != margins) {
    const QMarginsF most = layout.maximumMargins();
    layout.setMargins(QMarginsF(std::min(margins.left(), most.left() / 2),
                                std::min(margins.top(), most.top() / 2),
                                std::min(margins.right(), most.right() / 2),
                                std::min(margins.bottom(), most.bottom() / 2)));
  }
  return layout;
}

void GridPrinter::TakePageLayout(const QPageLayout& layout, PrintSettings& settings) {
  settings.PaperName = layout.pageSize().key();
  settings.PageMode = layout.orientation() == QPageLayout::Portrait ? PrintSettings::kPortrait
                                                                    : PrintSettings::kLandscape;
  const QMarginsF m = layout.margins(QPageLayout::Point);
  settings.PageLeftMargin = static_cast<int>(std::lround(m.left() * kTwipsPerPoint));
  settings.PageTopMargin = static_cast<int>(std::lround(m.top() * kTwipsPerPoint));
  settings.PageRightMargin = static_cast<int>(std::lround(m.right() * kTwipsPerPoint));
  settings.PageBottomMargin = static_cast<int>(std::lround(m.bottom() * kTwipsPerPoint));
}

int GridPrinter::Print(QPagedPaintDevice& device, int fromPage, int toPage) const {
  QPainter painter;
  if (!painter.begin(&device))
    throw std::runtime_error("the printer or file could not be opened for printing");
  QPaintDevice* dev = &device;
  const PrintSettings& s = settings_;
  Measures m;
  const double dpi = device.logicalDpiY();
  m.grid = PrintFont(source_.Font());
  m.bold = m.grid;
  m.bold.setBold(true);
  m.heading = m.grid;
  m.title = m.grid;
  m.title.setBold(true);
  m.title.setPointSizeF(std::max(16.0, m.grid.pointSizeF() * 1.6));
  const QFontMetricsF fm(m.grid, dev);
  const QFontMetricsF fmBold(m.bold, dev);
  m.pad = fm.averageCharWidth() * 0.6;
  m.pen = std::max(1.0, dpi / 160.0);

  m.columns = source_.Columns();
  const double areaWidth = device.width();
  const double areaHeight = device.height();
  m.widths = PrintColumnWidths(source_, m.columns, m.grid, m.bold, dev, m.pad, areaWidth);
  double total = 0;
  for (double width : m.widths) total += width;
  if (s.GridExtend && total > 0) m.scale = areaWidth / total;
  PrintPageMetrics& page = m.page;
  page.width = areaWidth / m.scale;
  page.height = areaHeight / m.scale;
  page.row = fmBold.height() * (s.SavingPaper ? 1.15 : 1.4);
  // Headings break between words, as in the grid; the tallest sets the heading row.
  std::vector<QString> headings;
  int headingLines = 1;
  for (size_t i = 0; i < m.columns.size(); ++i) {
    headings.push_back(BreakHeading(fm, m.columns[i].heading, m.widths[i] - 2 * m.pad));
    headingLines = std::max(headingLines, static_cast<int>(headings.back().count('\n')) + 1);
  }
  page.heading = headingLines * fm.lineSpacing() + fm.height() * 0.6;
  page.title = s.Title.isEmpty() ? 0 : QFontMetricsF(m.title, dev).height() * 1.8;
  page.header = s.Header.isEmpty() ? 0 : fm.height() * 1.7;
  page.footer = s.Footer.isEmpty() ? 0 : fm.height() * 1.7;
  page.headerLines = LinesHeight(s.Headers, dev);
  page.footerLines = LinesHeight(s.Footers, dev);
  page.linesOnEveryPage = s.WholeHeadFooterPerPage;

  const int dataLines = std::max(0, source_.Lines() - 1);
  const GridPrintLayout layout(page, m.widths, dataLines);
  const int pageCount = layout.PageCount();
  int first = 0;
  int last = pageCount - 1;
  if (fromPage > 0) first = std::min(fromPage - 1, pageCount - 1);
  if (toPage > 0) last = std::min(toPage - 1, pageCount - 1);
  if (last < first) last = first;

  const QColor black(Qt::black);
  QStringList cells;
  QColor background;
  for (int index = first; index <= last; ++index) {
    if (index > first && !device.newPage())
      throw std::runtime_error("the printer did not take another page");
    const GridPrintLayout::Page p = layout.PageAt(index);
    const int number = s.PN + (s.PhysicPages ? index : p.rowBand);
    const int count = s.PN - 1 + (s.PhysicPages ? pageCount : layout.RowBands());
    painter.save();
    painter.scale(m.scale, m.scale);
    double y = 0;
    if (p.rowBand == 0 && page.title > 0) {
      painter.setFont(m.title);
      painter.setPen(black);
      painter.drawText(QRectF(0, 0, page.width, page.title), Qt::AlignCenter | Qt::TextSingleLine,
                       s.Title);
      y += page.title;
    }
    auto drawLines = [&](const std::array<PrintLine, PrintSettings::kLines>& lines) {
      for (const PrintLine& line : lines) {
        if (line.Text.isEmpty()) continue;
        const QFont font = PrintFont(line.Font());
        const double h = QFontMetricsF(font, dev).height() * 1.4;
        const QRectF rect(0, y, page.width, h);
        if (s.ColorPrint && line.BackColor != 0xFFFFFF)
          painter.fillRect(rect, FromGridColour(line.BackColor));
        painter.setFont(font);
        painter.setPen(s.ColorPrint ? FromGridColour(line.ForeColor) : black);
        DrawSections(painter, rect, FillPagePlaceholders(line.Text, number, count), m.pad);
        y += h;
      }
    };
    if (layout.HeaderLinesOn(p.rowBand)) drawLines(s.Headers);
    painter.setPen(black);
    if (page.header > 0) {
      painter.setFont(m.grid);
      DrawSections(painter, QRectF(0, y, page.width, page.header),
                   FillPagePlaceholders(s.Header, number, count), 0);
      y += page.header;
    }

    // The grid block of this page: heading row, then its lines.
    const auto [firstCol, endCol] = layout.ColumnBand(p.colBand);
    const double bandWidth = layout.BandWidth(p.colBand);
    const double gridHeight = page.heading + p.lineCount * page.row;
    const double footerLinesHeight = layout.FooterLinesOn(p.rowBand) ? page.footerLines : 0;
    const double x0 = s.CenterHorz ? std::max(0.0, (page.width - bandWidth) / 2) : 0;
    if (s.CenterVert)
      y += std::max(0.0, (page.height - y - page.footer - footerLinesHeight - gridHeight) / 2);
    const double top = y;
    QPen linePen(black, m.pen);
    auto rule = [&](double x1, double y1, double x2, double y2) {
      painter.setPen(linePen);
      painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    // Heading.
    {
      const QRectF row(x0, y, bandWidth, page.heading);
      if (s.ColorPrint) painter.fillRect(row, kHeadingColour);
      painter.setFont(m.heading);
      double x = x0;
      for (int c = firstCol; c < endCol; ++c) {
        const double w = m.widths[static_cast<size_t>(c)];
        painter.setPen(black);
        painter.drawText(QRectF(x + m.pad, y, w - 2 * m.pad, page.heading), Qt::AlignCenter,
                         headings[static_cast<size_t>(c)]);
        x += w;
      }
      y += page.heading;
      if (!s.NotPrtHLine) rule(x0, y, x0 + bandWidth, y);
    }
    for (int i = 0; i < p.lineCount; ++i) {
      const int line = 2 + p.firstLine + i;
      cells.clear();
      background = QColor(Qt::white);
      source_.Line(line, cells, background);
      const QRectF row(x0, y, bandWidth, page.row);
      if (s.ColorPrint && background.isValid() && background != QColor(Qt::white))
        painter.fillRect(row, background);
      const QFont& font = source_.IsTotalLine(line) ? m.bold : m.grid;
      painter.setFont(font);
      painter.setPen(black);
      const QFontMetricsF metrics(font, dev);
      double x = x0;
      for (int c = firstCol; c < endCol; ++c) {
        const PrintColumn& column = m.columns[static_cast<size_t>(c)];
        const double w = m.widths[static_cast<size_t>(c)];
        const int cell = column.col - 1;
        const QString text = cell < cells.size() ? cells.at(cell) : QString();
        if (!text.isEmpty()) {
          const double room = w - 2 * m.pad;
          const QString shown = metrics.horizontalAdvance(text) > room
                                    ? metrics.elidedText(text, Qt::ElideRight, room)
                                    : text;
          painter.drawText(QRectF(x + m.pad, y, room, page.row),
                           column.alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
        x += w;
      }
      y += page.row;
      if (!s.NotPrtHLine && i + 1 < p.lineCount) rule(x0, y, x0 + bandWidth, y);
    }
    if (!s.NotPrtVLine) {
      double x = x0;
      for (int c = firstCol; c + 1 < endCol; ++c) {
        x += m.widths[static_cast<size_t>(c)];
        rule(x, top, x, y);
      }
    }
    if (!s.NotPrtFrame) {
      painter.setPen(linePen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(x0, top, bandWidth, y - top));
    }

    // Footer: at the foot of the page, or right under the grid.
    double footerTop = s.FooterAtPageBottom ? page.height - footerLinesHeight - page.footer : y;
    footerTop = std::max(footerTop, y);
    painter.setPen(black);
    if (page.footer > 0) {
      painter.setFont(m.grid);
      DrawSections(painter, QRectF(0, footerTop, page.width, page.footer),
                   FillPagePlaceholders(s.Footer, number, count), 0);
      footerTop += page.footer;
    }
    y = footerTop;
    if (layout.FooterLinesOn(p.rowBand)) drawLines(s.Footers);
    painter.restore();
  }
  if (!painter.end()) throw std::runtime_error("the printer did not finish the pages");
  return pageCount;
}

int WriteGridPdf(const GridPrintSource& source, const PrintSettings& settings,
                 const QPageLayout& layout, const QString& fileName) {
  // The program's one rule for files, and the export's words for what went wrong.
  FileBeside target(fileName);
  QFile file;
  if (!file.open(target.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
    throw ExportFailure(WriteFailureText(target.Target(), file.errorString()));
  // A write that failed says why through the file; the size limit in the program's words.
  auto fileReason = [&file](const QString& otherwise) {
    if (file.error() == QFileDevice::NoError) return otherwise;
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    return file.errorString() == tooLarge ? WriteErrorReason(EFBIG) : file.errorString();
  };
  // The pages are written to memory first: the text maps are put right before the file is.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  int pages = 0;
  {
    QPdfWriter writer(&pdf);
    writer.setCreator(QStringLiteral("TarnStockQuery"));
    writer.setTitle(settings.Title);
    writer.setResolution(600);
    if (!writer.setPageLayout(layout))
      throw ExportFailure(WriteFailureText(target.Target(), QStringLiteral("无法设置页面")));
    try {
      pages = GridPrinter(source, settings).Print(writer);
    } catch (const ExportFailure&) {
      throw;
    } catch (const std::exception& e) {
      throw ExportFailure(
          WriteFailureText(target.Target(), fileReason(QString::fromUtf8(e.what()))));
    }
  }
  const QByteArray bytes =
      WithIdeographTextMaps(pdf.data(), RadicalIdeographs(PrintFont(source.Font())));
  // Written straight to the descriptor, so that a failure keeps its own reason (a size limit
  // says so in the program's words).
  const char* at = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(target.Descriptor(), at, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw ExportFailure(WriteFailureText(target.Target(), WriteErrorReason(errno)));
    }
    at += written;
    left -= written;
  }
  file.close();
  target.Commit();
  return pages;
}

}  // namespace tsq
