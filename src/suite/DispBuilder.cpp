// Our own list window of the suite ("TarnDisplayer.DispBuilder"): a read-only table with
// the caller's caption, titles and widths, shown modally through the window runner.
#include "suite/DispBuilder.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/GridLine.h"
#include "suite/BuiltInComponents.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

namespace {

constexpr int kDefaultTwips = 1200;

class DisplayWindow : public QDialog {
 public:
  explicit DisplayWindow(const DispBuilder& builder) {
    setObjectName(QStringLiteral("DispBuilder"));
    setWindowTitle(builder.Caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    const int cols = std::max(builder.Cols, 0);
    auto* table = new QTableWidget(static_cast<int>(builder.Rows().size()), cols, this);
    table->setObjectName(QStringLiteral("lvwList"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setStretchLastSection(false);
    const QStringList titles = SplitGridLine(builder.Titles);
    QStringList headers;
    for (int c = 0; c < cols; ++c) headers << titles.value(c);
    table->setHorizontalHeaderLabels(headers);
    int row = 0;
    for (const QString& text : builder.Rows()) {
      const QStringList cells = SplitGridLine(text);
      for (int c = 0; c < cols; ++c) {
        auto* item = new QTableWidgetItem(cells.value(c));
        item->setToolTip(cells.value(c));
        table->setItem(row, c, item);
      }
      ++row;
    }
    // The caller's widths, widened where a title or (among the first rows) a value would be
    // cut off, up to three times the width asked for.
    const QFontMetrics headerFont = table->horizontalHeader()->fontMetrics();
    const QFontMetrics cellFont = table->fontMetrics();
    const int measuredRows = std::min(table->rowCount(), 500);
    int width = 0;
    for (int c = 0; c < cols; ++c) {
      const int asked =
          static_cast<int>(std::lround(builder.ColWidth(c + 1) * logicalDpiX() / 1440.0));
      int wanted = headerFont.horizontalAdvance(headers[c]) + 16;
      for (int r = 0; r < measuredRows; ++r)
        wanted = std::max(wanted, cellFont.horizontalAdvance(table->item(r, c)->text()) + 12);
      table->setColumnWidth(c, std::max(asked, std::min(wanted, 3 * asked)));
      width += table->columnWidth(c);
    }

    auto* count = new QLabel(QStringLiteral("共 %1 条").arg(builder.Rows().size()), this);
    count->setObjectName(QStringLiteral("lblCount"));
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    layout->addLayout(bottom);

    // Wide enough for every column where the screen allows, and a dozen rows high.
    int maxWidth = 1200;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      maxWidth = screen->availableGeometry().width() - 40;
    const int height = table->horizontalHeader()->sizeHint().height() +
                       table->verticalHeader()->defaultSectionSize() * 12 + 80;
    resize(std::clamp(width + table->verticalHeader()->sizeHint().width() + 40, 360, maxWidth),
           height);
  }
};

class BuiltInDispBuilder : public DispBuilder {
 public:
  void Show() override {
    DisplayWindow window(*this);
    // The list is read while the caller may show a busy pointer; the user gets a normal one.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    Windows().RunModal(window);
    QGuiApplication::restoreOverrideCursor();
  }
};

}  // namespace

void DispBuilder::SetColWidth(int col, int twips) {
  if (col < 1 || twips < 0) return;
  if (widths_.size() < static_cast<size_t>(col)) widths_.resize(static_cast<size_t>(col), -1);
  widths_[static_cast<size_t>(col - 1)] = twips;
}

int DispBuilder::ColWidth(int col) const {
  if (col < 1 || static_cast<size_t>(col) > widths_.size()) return kDefaultTwips;
  const int twips = widths_[static_cast<size_t>(col - 1)];
  return twips < 0 ? kDefaultTwips : twips;
}

namespace builtin {
ComponentPtr MakeDispBuilder() { return std::make_shared<BuiltInDispBuilder>(); }
}  // namespace builtin

}  // namespace tsq
