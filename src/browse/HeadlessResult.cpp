#include "browse/HeadlessResult.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

#include "browse/ColumnFit.h"
#include "browse/ReportGrid.h"
#include "report/ReportRun.h"
#include "report/ViewSettings.h"

namespace tsq {

namespace {

// The grid puts installed Song faces in for 宋体; without a grid the same is done here, so
// that a command-line file looks like the window's.
void RegisterSongSubstitutes() {
  if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {"SimSun", "NSimSun", "Noto Serif CJK SC", "Source Han Serif SC",
                                "AR PL UMing CN", "Noto Sans CJK SC"});
}

}  // namespace

HeadlessResult::HeadlessResult(int queryType, const Dictionary& conditions, RecordsetPtr result,
                               Widths widths)
    : run_(std::make_unique<ReportRun>(queryType)),
      grid_(std::make_unique<ReportGrid>(run_->Detail())) {
  if (!result) throw std::runtime_error("the report returned no result set");
  run_->SetConditions(conditions);
  run_->Open(grid_.get());
  run_->PrepareColumns();
  if (!run_->TakeResult(std::move(result)))
    throw std::runtime_error("the report's result could not be read");
  const bool fit = widths == Widths::Fitted;
  if (fit) {
    RegisterSongSubstitutes();
    font_ = run_->View().Font();
  }

  // The heading line also applies the user's hidden columns to the grid.
  grid_->Redraw();
  const QScreen* screen = fit ? QGuiApplication::primaryScreen() : nullptr;
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  for (int col = 1; col <= grid_->Cols(); ++col) {
    const std::optional<int> stored = ViewSettings::StoredColumnTwips(conditions, col);
    const int twips = stored ? *stored
                      : fit  ? FittingColumnTwips(*grid_, col, font_, dpi)
                             : ViewSettings::kDefaultColTwips;
    grid_->SetColTwips(col, twips > 0 && twips < 100000 ? twips : ViewSettings::kDefaultColTwips);
  }
}

HeadlessResult::~HeadlessResult() = default;

}  // namespace tsq
