#pragma once

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tsq {
class StockQueryFace;
}

namespace tsq::host {

class PickingSection;

// A small suite window that hosts the component as the suite's programs do: it describes
// the login (database and user) in the shared properties, creates StockQueryFace, runs both
// reports with the host's options and shows what came back.
class HostWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit HostWindow(const QString& databasePath, int userId, QWidget* parent = nullptr);
  ~HostWindow() override;

  // Runs a report as the host's buttons do (1 stock query, 2 available stock).
  void RunReport(int queryType);
  void AskQty();
  void AskSignQtyLimited();
  QString DatabasePath() const;

 private:
  void openDatabase(const QString& path, int preferredUser);
  void login();
  void showReturned();
  void chooseDatabase();
  // Enables what needs a login, or disables it and clears every answer of the previous
  // login, saying why in the login line.
  void setLoggedIn(bool on, const QString& why = QString());

  std::unique_ptr<StockQueryFace> face_;
  QLineEdit* txtDatabase_;
  QLineEdit* txtPassword_;
  QString database_;  // what txtDatabase_ shows, with the password that it masks
  QComboBox* cmbUser_;
  QCheckBox* chkShowInBill_;
  QCheckBox* chkReturnData_;
  QLabel* lblOK_;
  QTableWidget* tblRows_;
  QLineEdit* txtStock_;
  QLineEdit* txtItem_;
  QLineEdit* txtBatch_;
  QLabel* lblQty_;
  QLabel* lblLimited_;
  QLabel* lblLogin_;
  QPushButton* cmdShow_;
  QPushButton* cmdShowAvail_;
  QPushButton* cmdQty_;
  QPushButton* cmdLimited_;
  PickingSection* picking_ = nullptr;
};

// The embedded demo database in the user's data folder, created on first use with the demo
// generator. Throws DbError naming what went wrong.
QString EnsureDemoDatabase();

}  // namespace tsq::host
