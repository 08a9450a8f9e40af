#pragma once

#include <QGroupBox>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tsq {
class StockQueryFace;
}

namespace tsq::host {

// The demo host's picking section: what a bill-entry program hands to Show or ShowAvail
// with a display mode of 2 or more (the query, the mode, the dictionary values and an extra
// filter), to open the picking window and read the rows picked.
class PickingSection : public QGroupBox {
  Q_OBJECT
 public:
  // `face` answers the host's current component (null when no login is open).
  PickingSection(std::function<StockQueryFace*()> face, QWidget* parent = nullptr);

  // Fills the look-up lists from a database (materials, stocks, places, properties).
  void Fill(const QString& databasePath);
  // Opens the picking window as the host would.
  void Run();

 signals:
  // The run ended: the face's OK and ReturnRecordSet hold its answer.
  void Finished();

 private:
  void fillBatches();
  void modeChanged();

  std::function<StockQueryFace*()> face_;
  QString databasePath_;
  QComboBox* cmbQuery_;
  QComboBox* cmbMode_;
  QComboBox* cmbMaterial_;
  QComboBox* cmbStock_;
  QComboBox* cmbBatch_;
  QComboBox* cmbPlace_;
  QComboBox* cmbAuxProp_;
  QLineEdit* txtFilter_;
  QCheckBox* chkReturnData_;
};

}  // namespace tsq::host
