/*
 * Builds a reproducible demo SQLite database for the stock reports. CreateDemoDatabase checks the
 * options, writes into a ".partial" file beside the target inside one transaction, creates the
 * tables from the bundled schema script, lets Generator fill them, adds the indexes and extra
 * scripts, and only then renames the file into place. Generator writes its tables in a fixed order
 * and keeps lots (item, stock, batch, auxiliary property, shelf life, production day) in memory
 * with quantities in 1e-4 units, so that issues only draw on stock that counted receipts or
 * opening balances put there. After RebuildInventory has derived ICInventory, the later steps read
 * those rows back to add reservations, held stock and serials. Every random choice comes from one
 * seeded Rng consumed in a fixed order, so adding, removing or reordering any rng_ call changes
 * every value generated after it.
 */
#include "db/demo/DemoDatabase.h"

#include <sqlite3.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/DbError.h"
#include "db/InventoryRebuild.h"
#include "db/sqlite/SqliteDialect.h"

namespace tsq::demo {

namespace {

// ---------------------------------------------------------------------------------------------
// Randomness of our own: std distributions differ between standard libraries, and the same
// seed must give the same database everywhere.
class Rng {
 public:
  // The 32-bit seed is spread over the 64-bit state with a wrapping multiply and add, so
  // neighbouring seeds start far apart.
  explicit Rng(quint32 seed) : state_(0x9E3779B97F4A7C15ull * (seed + 1) + 0x2545F4914F6CDD1Dull) {}
  // Each call advances the state by a fixed odd step and scrambles a copy with xor-shifts and
  // multiplies; the state changes on every call, so the count of calls, not only their results,
  // shapes all later values.
  quint64 next() {
    quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Reduces modulo n; for n <= 0 it returns 0 without drawing, so such a call leaves the sequence
  // untouched. below(1) draws once and always returns 0.
  int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
  // Inclusive at both ends: between(1, 3) is 1 + below(3), one of 1, 2 or 3. With high below low
  // it returns low.
  int between(int low, int high) { return low + below(high - low + 1); }
  // True for perThousand out of every 1000 draws: chance(650) about 65%, chance(1) about 0.1%,
  // chance(0) never, chance(1000) always.
  bool chance(int perThousand) { return below(1000) < perThousand; }

 private:
  quint64 state_;
};

// ---------------------------------------------------------------------------------------------
// The company's calendar. Day 0 is 2024-12-01, one month before the stock module started;
// bills run to the end of March 2026.
const QDate kDay0(2024, 12, 1);
// Days are counted from kDay0. Bills spread over days 0..kLastDay, and those before kStartDay fall
// before the start period and never change the in-memory lots.
constexpr int kStartDay = 31;  // 2025-01-01, first day of the start period
constexpr int kLastDay = 485;  // 2026-03-31
constexpr int kStartYear = 2025;
constexpr int kStartPeriod = 1;

// Formats each day at most once; the many bill, order and shelf-life dates reuse the cached text.
class Calendar {
 public:
  // 'YYYY-MM-DD' for any day from two years before day 0 to two years after the last day.
  const std::string& date(int day) {
    // Shifted by kBefore so negative days fit: opening balances use kStartDay minus up to 300,
    // down to day -269. With 2885 slots the valid days run from -800 to 2084, which covers an
    // expiry of day 485 plus a shelf life of 1095, day 1580.
    int index = day + kBefore;
    if (index < 0 || index >= int(dates_.size())) throw DbError("demo calendar out of range");
    std::string& text = dates_[index];
    // An empty slot means not yet formatted. The vector never grows, so the returned reference
    // stays valid for the calendar's life.
    if (text.empty()) text = kDay0.addDays(day).toString("yyyy-MM-dd").toStdString();
    return text;
  }
  // Returns a new string each time, with midnight appended to the cached date.
  std::string dateTime(int day) { return date(day) + " 00:00:00"; }

 private:
  static constexpr int kBefore = 800;
  std::vector<std::string> dates_ = std::vector<std::string>(kBefore + kLastDay + 1600);
};

// ---------------------------------------------------------------------------------------------
// Base data of the company.

struct UnitDef {
  int id;
  const char* number;
  const char* name;
  // Kept as text so the number written and the test for a standard unit (text exactly "1") come
  // from the same value; "0.001" is written as 0.001 with FStandard 0.
  const char* coefficient;
  // The unit group; writeMaterials looks it up from a template's base unit.
  int group;
};

// clang-format off
const UnitDef kUnits[] = {
    {1, "PCS", "个", "1", 10},     {2, "HE", "盒", "100", 10},      {3, "XIANG", "箱", "24", 10},
    {4, "PAN", "盘", "5000", 10},  {5, "TAI", "台", "1", 11},       {6, "KG", "千克", "1", 20},
    {7, "T", "吨", "1000", 20},    {8, "G", "克", "0.001", 20},     {9, "M", "米", "1", 30},
    {10, "JUAN", "卷", "100", 30}, {11, "TONG", "桶", "18", 20},    {12, "ZHI", "支", "1", 12},
    {13, "JIAN", "件", "24", 12},  {14, "SHUANG", "双", "1", 13},   {15, "DA", "打", "12", 13},
    {16, "KUAI", "块", "1", 14},   {17, "KUN", "捆", "20", 10},     {18, "GUAN", "管", "50", 10},
    {19, "GEN", "根", "6", 30},    {20, "ZHANG", "张", "1", 40},
};
// clang-format on

struct ClassDef {
  const char* code;
  const char* name;
  // Written to FDeleted of the class's t_Item row.
  bool deleted;
};

// Material classes on three levels. "1.01" and "1.011" are both level-2 classes: a code test
// without the separating point would take the materials of one for the other.
// clang-format off
const ClassDef kMaterialClasses[] = {
    {"1", "原材料", false},        {"1.01", "金属材料", false},     {"1.01.001", "钢材", false},
    {"1.01.002", "铜铝材", false}, {"1.011", "化工材料", false},    {"1.011.001", "油漆涂料", false},
    {"1.011.002", "胶粘剂", false}, {"1.02", "电子元器件", false},  {"1.02.001", "阻容器件", false},
    {"1.02.002", "集成电路", false}, {"1.02.003", "连接器", false}, {"1.03", "标准件", false},
    {"1.03.001", "紧固件", false}, {"1.03.002", "轴承", false},     {"2", "半成品", false},
    {"2.01", "机加件", false},     {"2.01.001", "壳体", false},     {"2.02", "电子组件", false},
    {"2.02.001", "控制板", false}, {"3", "产成品", false},          {"3.01", "电机", false},
    {"3.01.001", "三相异步电机", false}, {"3.01.002", "伺服电机", false},
    {"3.02", "变频器", false},     {"3.02.001", "通用变频器", false}, {"3.03", "贸易商品", false},
    {"3.03.001", "润滑油脂", false}, {"3.03.002", "劳保用品", false}, {"4", "包装物", false},
    {"4.01", "纸箱", false},       {"4.01.001", "瓦楞纸箱", false}, {"4.02", "托盘", false},
    {"4.02.001", "木托盘", false}, {"9", "停用物料", true},         {"9.01", "旧型号配件", true},
};
// clang-format on

enum Category { kRaw = 0, kSemi = 1, kFinished = 2, kTrading = 3, kPacking = 4, kCategories = 5 };

// Stocks: ids 20.., classes 10..12 in t_Item.
enum StockId {
  // These ids are written both to t_Stock and to t_Item (class 5) with the same FItemID, and bill
  // lines name them in FDCStockID and FSCStockID.
  kFinished1 = 20,
  kFinished2 = 21,
  kRejects = 22,
  kRawStock = 23,
  kChemStock = 24,
  kElecStock = 25,
  kInspection = 26,
  kVirtual = 27,
  kHeld = 28,
  kTransit = 29,
  kSamples = 30,
  kOldStock = 31,
  kRented = 32
};

// One pattern per material kind; writeMaterials cycles through the list, so material i uses
// template i modulo its size.
struct TemplateDef {
  const char* classCode;
  const char* name;
  std::vector<const char*> models;  // nullptr: no model
  // Unit ids from kUnits; secUnit 0 means no secondary unit, which also decides whether secondary
  // quantities are written.
  int baseUnit;
  int storeUnit;
  int secUnit;
  // Decimals allowed in quantities; step() honours at most four of them.
  int qtyDecimal;
  // 0 means no shelf life: no production dates, and FISKFPeriod is 0.
  int shelfLifeDays;
  bool batch;
  bool serial;
  int auxGroup;  // 0 none, 1 colour, 2 voltage, 3 size
  Category category;
  // The StockId where receipts of this kind go and where the first opening lot lies.
  int home;
  // Range of whole units that randomQty draws from.
  int qtyLow;
  int qtyHigh;
  // Price per base unit; a price below 1 gets four price decimals instead of two.
  double price;
};

// Ordered so that the first twenty materials already cover every kind: batch, shelf life,
// auxiliary properties, serial numbers, unit coefficients, a missing model.
const std::vector<TemplateDef>& templates() {
  // clang-format off
  static const std::vector<TemplateDef> list = {
      {"1.01.001", "冷轧钢板", {"SPCC 1.0*1250*2500", "SPCC 1.5*1250*2500", "SPCC 2.0*1250*2500"},
       6, 7, 20, 3, 0, true, false, 0, kRaw, kRawStock, 500, 5000, 5.2},
      {"1.011.001", "环氧底漆", {"H06-2 铁红", "H06-2 灰"}, 6, 11, 0, 2, 365, true, false, 1, kRaw,
       kChemStock, 36, 360, 28},
      {"1.02.001", "贴片电阻", {"0603 10K 1%", "0603 4.7K 1%", "0805 100R 5%"}, 1, 4, 0, 0, 0,
       false, false, 0, kRaw, kElecStock, 5000, 50000, 0.005},
      {"3.01.001", "三相异步电机", {"Y2-90L-4 1.5KW", "Y2-100L1-4 2.2KW", "Y2-112M-4 4KW"}, 5, 5,
       0, 0, 0, false, true, 2, kFinished, kFinished1, 1, 8, 1350},
      {"1.03.001", "六角螺栓", {"M8*30 8.8级", "M10*40 8.8级", "M12*50 10.9级"}, 1, 2, 0, 0, 0,
       false, false, 0, kRaw, kRawStock, 500, 5000, 0.35},
      {"3.03.001", "润滑油", {"L-HM46 18L", "L-CKC220 18L"}, 6, 11, 0, 2, 730, true, false, 0,
       kTrading, kFinished2, 36, 540, 19.5},
      {"2.02.001", "主控板", {"ZK-V3.2", "ZK-V4.0"}, 16, 16, 0, 0, 0, true, false, 0, kSemi,
       kRawStock, 20, 200, 86},
      {"1.011.002", "结构胶", {"AB胶 50ml", "AB胶 200ml"}, 12, 13, 0, 0, 180, true, false, 0,
       kRaw, kChemStock, 48, 480, 12},
      {"4.01.001", "瓦楞纸箱", {"600*400*400 五层", nullptr, "450*350*300 三层"}, 1, 17, 0, 0, 0,
       false, false, 0, kPacking, kRawStock, 100, 1000, 4.8},
      {"1.01.002", "紫铜排", {"TMY 30*4", "TMY 40*5"}, 6, 7, 0, 3, 0, false, false, 0, kRaw,
       kRawStock, 100, 1000, 68},
      {"3.02.001", "通用变频器", {"TV-2.2G", "TV-5.5G", "TV-11G"}, 5, 5, 0, 0, 0, false, true, 0,
       kFinished, kFinished1, 1, 5, 2400},
      {"3.03.002", "劳保手套", {"棉纱 600g", "丁腈涂层"}, 14, 15, 0, 0, 0, false, false, 3,
       kTrading, kFinished2, 120, 1200, 2.5},
      {"1.02.002", "单片机", {"STM32F103C8T6", "GD32F303RCT6"}, 1, 18, 0, 0, 0, true, false, 0,
       kRaw, kElecStock, 100, 2000, 9.8},
      {"1.03.002", "深沟球轴承", {"6204-2RS", "6205-2RS", "6306-ZZ"}, 1, 3, 0, 0, 0, false, false,
       0, kRaw, kRawStock, 50, 500, 11},
      {"2.01.001", "电机壳体", {"Y2-90 铸铝", "Y2-100 铸铁"}, 1, 1, 0, 0, 0, false, false, 1, kSemi,
       kRawStock, 20, 300, 120},
      {"1.02.003", "接线端子", {"UK2.5B", "UK5N"}, 1, 2, 0, 0, 0, false, false, 0, kRaw, kElecStock,
       200, 3000, 0.8},
      {"3.01.002", "伺服电机", {"SM80-024-30", "SM110-040-30"}, 5, 5, 0, 0, 0, false, false, 0,
       kFinished, kFinished2, 2, 30, 1980},
      {"4.02.001", "木托盘", {"1200*1000 熏蒸", nullptr}, 16, 16, 0, 0, 0, false, false, 0, kPacking,
       kRawStock, 10, 100, 65},
      {"1.011.001", "稀释剂", {"X-6 环氧稀释剂"}, 6, 11, 0, 2, 540, true, false, 0, kRaw,
       kChemStock, 18, 180, 15},
      {"1.01.001", "镀锌板", {"DX51D 0.8*1219*C", "DX51D 1.2*1219*C"}, 6, 7, 20, 3, 0, true, false,
       0, kRaw, kRawStock, 800, 6000, 5.9},
      {"2.02.001", "驱动板", {"QD-2.2", "QD-5.5"}, 16, 16, 0, 0, 0, true, false, 0, kSemi,
       kRawStock, 20, 200, 64},
      {"3.03.001", "润滑脂", {"锂基脂 2# 15kg"}, 6, 11, 0, 2, 1095, true, false, 0, kTrading,
       kFinished2, 30, 300, 22},
      {"1.02.001", "电解电容", {"470uF 35V", "1000uF 50V"}, 1, 4, 0, 0, 0, false, false, 0, kRaw,
       kElecStock, 1000, 10000, 0.12},
      {"1.01.002", "铝型材", {"6063-T5 40*40", "6063-T5 30*60"}, 9, 19, 0, 2, 0, false, false, 0,
       kRaw, kRawStock, 60, 600, 23},
  };
  // clang-format on
  return list;
}

// Materials with i % 5 == 2 get a note, stepping through this list: i = 2 takes the first, i = 7
// the second.
const char* const kNotes[] = {"常用料",     "进口件，交期较长", "客户指定品牌",
                              "按图纸加工", "注意防潮",         "替代料：见工程变更单"};

// ---------------------------------------------------------------------------------------------

struct Material {
  // Its place in materials_ is i, its id 1001 + i; def points into the static template list, which
  // lives for the whole program.
  int id;
  std::string number;
  const TemplateDef* def;
  bool deleted;
};

// One stock position as the generator tracks it; lotKey over the first six fields makes it unique.
struct Lot {
  int item;
  int stock;
  std::string batch;
  int aux;
  int kfPeriod;
  int kfDay;   // production date, or kNoDay
  // May go negative, since transfers and returns add to lots that were never filled.
  qint64 qty;  // 1e-4 units
  // True while the lot is listed in its category's pool; pickLot clears it when it drops an empty
  // lot.
  bool pooled;
};
// Far outside the calendar's range; every use checks for it before asking the calendar for a date.
constexpr int kNoDay = -100000;
// 1.5 units are held as 15000; toDecimal turns them back into 1.5.
constexpr qint64 kUnit = 10000;  // quantities are held in 1e-4 of the base unit

// One per bill line of a serial-managed material with a quantity; count is the whole units of the
// line's absolute quantity, which writeSerials turns into flow rows.
struct SerialList {
  int interId;
  int tranType;
  int entryId;
  int item;
  int listId;
  int count;
};

// Runs a statement that takes no parameters and turns any failure into a DbError carrying the SQL
// text.
class Db {
 public:
  explicit Db(sqlite3* db) : db_(db) {}
  void exec(const QString& sql) {
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text; the error message it allocates is freed
    // before throwing.
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      QString text = QString::fromUtf8(message ? message : "unknown error");
      sqlite3_free(message);
      throw DbError("demo database: " + text, sql);
    }
  }
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_;
};

// One prepared INSERT, bound by position; values are appended with the << operators.
class Insert {
 public:
  // Prepared once and reused for every row; a prepare failure throws with the SQL text so the
  // broken statement is named.
  Insert(sqlite3* db, const char* sql) : db_(db), sql_(sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw DbError(QString("demo database: %1").arg(sqlite3_errmsg(db)), sql);
  }
  // sqlite3_finalize accepts a null statement, so this is harmless if nothing was prepared.
  ~Insert() { sqlite3_finalize(stmt_); }
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  // Each << binds the next placeholder, counting from 1, so values must be streamed in the order
  // of the column list. The chains rely on C++17 sequencing of << from left to right, which also
  // fixes the order of rng_ calls made inside them.
  Insert& operator<<(int v) {
    sqlite3_bind_int(stmt_, ++index_, v);
    return *this;
  }
  Insert& operator<<(qint64 v) {
    sqlite3_bind_int64(stmt_, ++index_, v);
    return *this;
  }
  Insert& operator<<(double v) {
    sqlite3_bind_double(stmt_, ++index_, v);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as lastSegment(...) may be
  // streamed.
  Insert& operator<<(const std::string& v) {
    sqlite3_bind_text(stmt_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // A null pointer, including a literal nullptr, which picks this overload, binds SQL NULL;
  // optional texts such as notes can be streamed without a branch.
  Insert& operator<<(const char* v) {
    if (v)
      sqlite3_bind_text(stmt_, ++index_, v, -1, SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(stmt_, ++index_);
    return *this;
  }
  // Binds NULL to the next placeholder, for values the generator leaves unknown, such as an
  // unaudited bill's checker.
  Insert& null() {
    sqlite3_bind_null(stmt_, ++index_);
    return *this;
  }
  // Steps once, then resets and clears the bindings before checking the result, so the statement
  // is ready for the next row even after a failure; placeholders not streamed before run() are
  // NULL.
  void run() {
    int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    index_ = 0;
    if (rc != SQLITE_DONE)
      throw DbError(QString("demo database: %1").arg(sqlite3_errmsg(db_)), sql_);
  }

 private:
  sqlite3* db_;
  const char* sql_;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
};

// A quantity in 1e-4 units as the number written to a DECIMAL column.
double toDecimal(qint64 q) { return double(q) / double(kUnit); }

// Pads with leading zeros up to width and keeps longer values whole: pad(7, 3) is "007", pad(1234,
// 3) is "1234".
std::string pad(int value, int width) {
  std::string text = std::to_string(value);
  if (int(text.size()) < width) text.insert(0, std::string(width - text.size(), '0'));
  return text;
}

// Joins texts by appending (GCC 12 warns falsely about operator+ on literals at -O3).
std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// Decimal digits of a non-negative number: 0 and 9 give 1, 1000 gives 4.
int digitsOf(int n) {
  int d = 1;
  while (n >= 10) n /= 10, ++d;
  return d;
}

// "1.01.001" gives "1.01"; a code without a point, such as "1", gives an empty text, read as no
// parent.
std::string parentCode(const std::string& code) {
  auto dot = code.rfind('.');
  return dot == std::string::npos ? std::string() : code.substr(0, dot);
}

// "1.01.001" gives "001"; a code without a point, such as "011", is returned whole.
std::string lastSegment(const std::string& code) {
  auto dot = code.rfind('.');
  return dot == std::string::npos ? code : code.substr(dot + 1);
}

// One more than the number of points: "1" is level 1, "1.01.001" level 3.
int levelOf(const std::string& code) { return int(std::count(code.begin(), code.end(), '.')) + 1; }

// Holds all state that ties the tables together: ids of classes and materials, the lots and their
// pools, and the serial lists of bill lines. run() must keep its order because each step reads
// what the previous ones filled.
class Generator {
 public:
  // db_ and raw_ wrap the same connection: db_ for plain statements, raw_ for prepared ones.
  Generator(sqlite3* db, const DemoOptions& options)
      : db_(db), raw_(db), options_(options), rng_(options.seed) {}

  // Units, aux items and stocks come before materials, materials before rights (classIds_,
  // materials_), balances and bills fill lots_, the rebuild needs bills and balances, and the
  // extras and serials read the rebuilt ICInventory.
  DemoSummary run() {
    writeProfile();
    writeUsers();
    writeUnits();
    writeAuxItems();
    writeStocks();
    writeMaterials();
    writeRights();
    writeOpeningBalances();
    writeBills();
    writeOrders();
    RebuildInventory(db_.handle());
    writeInventoryExtras();
    writeSerials();
    summary_.materials = int(materials_.size());
    summary_.inventoryRows = count("ICInventory");
    return summary_;
  }

 private:
  // The table name is pasted into the SQL, so only fixed names are passed; 0 comes back when the
  // statement yields no row.
  int count(const char* table) {
    sqlite3_stmt* s = nullptr;
    std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    sqlite3_prepare_v2(raw_, sql.c_str(), -1, &s, nullptr);
    int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    return n;
  }

  // Writes the module settings and the period calendar; the INIBillInterID row has a null value,
  // which binds as SQL NULL.
  void writeProfile() {
    Insert profile(
        raw_, "INSERT INTO t_SystemProfile(FCategory,FKey,FValue,FDescription) VALUES(?,?,?,?)");
    struct Row {
      const char* category;
      const char* key;
      const char* value;
      const char* description;
    };
    const Row rows[] = {
        {"IC", "StartYear", "2025", "启用年度"},
        {"IC", "StartPeriod", "1", "启用期间"},
        {"IC", "CurrentYear", "2026", "当前年度"},
        {"IC", "CurrentPeriod", "3", "当前期间"},
        {"IC", "ICClosed", "1", "初始化已结束"},
        {"IC", "UseShortNumber", "0", "使用短代码"},
        {"IC", "UPSTOCKWHENSAVE", "0", "保存时更新库存"},
        {"IC", "AuditChoice", "1", "审核方式"},
        {"IC", "INIBillInterID", nullptr, "初始化单据内码"},
        {"IC", "InvDataPeriod", "1", "存货数据期间"},
        {"IC", "UnderStock", "1", "允许负库存"},
        {"IC", "IsCheckSN", "1", "序列号管理"},
        {"GL", "CurrentYear", "2026", "总账当前年度"},
        {"GL", "CurrentPeriod", "2", "总账当前期间"},
        {"GL", "StartYear", "2024", "总账启用年度"},
    };
    // The comma operator binds all four values and runs the insert in one statement, once per row.
    for (const Row& r : rows)
      profile << r.category << r.key << r.value << r.description, profile.run();

    Insert period(raw_,
                  "INSERT INTO t_PeriodDate(FYear,FPeriod,FStartDate,FEndDate) VALUES(?,?,?,?)");
    // 36 periods, one per month of three years. Each end date is the first of the next month less
    // one day, so month lengths and leap years come out right.
    for (int year = 2024; year <= 2026; ++year)
      for (int month = 1; month <= 12; ++month) {
        QDate first(year, month, 1);
        QDate last = first.addMonths(1).addDays(-1);
        period << year << month << (first.toString("yyyy-MM-dd") + " 00:00:00").toStdString()
               << (last.toString("yyyy-MM-dd") + " 00:00:00").toStdString();
        period.run();
      }
  }

  void writeUsers() {
    // 1 administrator; 2, 12 and 21 clerks under data rights (odd FDataVokeType); 3 viewer.
    Insert user(raw_,
                "INSERT INTO t_User(FUserID,FName,FDescription,FDataVokeType,FForbidden) "
                "VALUES(?,?,?,?,0)");
    // Binds the four placeholders and runs; FForbidden is fixed at 0 in the SQL.
    user << 1 << "administrator"
         << "系统管理员" << 0,
        user.run();
    user << 2 << "张丽"
         << "仓库管理员" << 1,
        user.run();
    user << 3 << "王强"
         << "查询员" << 0,
        user.run();
    user << 12 << "李明"
         << "仓库管理员" << 1,
        user.run();
    user << 21 << "赵敏"
         << "仓库统计" << 3,
        user.run();
    // Group 1 administrators, 40 warehouse staff, 41 viewers.
    Insert group(raw_, "INSERT INTO t_Group(FGroupID,FUserID) VALUES(?,?)");
    // Pairs of group id and user id.
    const int memberships[][2] = {{1, 1}, {40, 2}, {40, 12}, {40, 21}, {41, 3}};
    for (const auto& m : memberships) group << m[0] << m[1], group.run();
  }

  // FItemID repeats the unit id, and FShortNumber repeats FNumber.
  void writeUnits() {
    Insert unit(raw_,
                "INSERT INTO t_MeasureUnit(FMeasureUnitID,FItemID,FUnitGroupID,FNumber,FName,"
                "FShortNumber,FCoefficient,FStandard,FDeleted) VALUES(?,?,?,?,?,?,?,?,0)");
    for (const UnitDef& u : kUnits) {
      // FStandard is 1 only where the coefficient text is exactly "1", as for PCS and TAI.
      unit << u.id << u.id << u.group << u.number << u.name << u.number << std::atof(u.coefficient)
           << (std::string(u.coefficient) == "1" ? 1 : 0);
      unit.run();
    }
  }

  // Aux item class ids are 3000 plus the group: colours 3001, voltages 3002, sizes 3003.
  void writeAuxItems() {
    struct Aux {
      int id, group;
      const char* number;
      const char* name;
    };
    const Aux items[] = {{1, 1, "YS.01", "红色"}, {2, 1, "YS.02", "蓝色"}, {3, 1, "YS.03", "灰色"},
                         {4, 1, "YS.04", "黑色"}, {5, 2, "DY.01", "220V"}, {6, 2, "DY.02", "380V"},
                         {7, 3, "CM.01", "S码"},  {8, 3, "CM.02", "M码"},  {9, 3, "CM.03", "L码"}};
    Insert aux(raw_,
               "INSERT INTO t_AuxItem(FItemID,FItemClassID,FNumber,FName,FShortNumber,FDeleted) "
               "VALUES(?,?,?,?,?,0)");
    for (const Aux& a : items) {
      aux << a.id << 3000 + a.group << a.number << a.name << lastSegment(a.number), aux.run();
      // Kept in table order; randomAux draws from these lists, so their order is part of the
      // reproducible sequence.
      auxByGroup_[a.group].push_back(a.id);
    }
    Insert place(raw_,
                 "INSERT INTO t_StockPlace(FSPID,FSPGroupID,FNumber,FName,FShortNumber,FDeleted) "
                 "VALUES(?,?,?,?,?,0)");
    // Place 0 named "*" in group 0: bill lines and opening balances give place 0, and this row is
    // what that id refers to.
    place << 0 << 0 << "*"
          << "*"
          << "*",
        place.run();
    // Places 1 and 2 form group 1, the group of the raw-material stock; writeInventoryExtras puts
    // that stock's rows on them.
    place << 1 << 1 << "A.01"
          << "A区1号货架"
          << "01",
        place.run();
    place << 2 << 1 << "A.02"
          << "A区2号货架"
          << "02",
        place.run();
    place << 3 << 2 << "B.01"
          << "B区地堆"
          << "01",
        place.run();
  }

  // Item class 5 in t_Item holds three stock classes (FDetail 0, ids 10..12) and then every stock
  // as a detail row with the same id and rights as its t_Stock row.
  void writeStocks() {
    Insert item(raw_,
                "INSERT INTO t_Item(FItemID,FItemClassID,FNumber,FName,FShortNumber,FFullNumber,"
                "FParentID,FLevel,FDetail,FDeleted,FRightUserID) VALUES(?,5,?,?,?,?,?,?,?,?,?)");
    struct Class {
      int id;
      const char* number;
      const char* name;
    };
    const Class classes[] = {{10, "01", "成品仓库"}, {11, "02", "原料仓库"}, {12, "03", "虚仓"}};
    for (const Class& c : classes) {
      // The code serves as number, short number and full number; parent 0, level 1, FDetail 0, not
      // deleted.
      item << c.id << c.number << c.name << c.number << c.number << 0 << 1 << 0 << 0
           << ",1,2,3,12,21,";
      item.run();
    }
    struct Stock {
      int id;
      const char* number;
      const char* name;
      int parent;
      int type;
      int deleted;
      const char* rights;
    };
    // The rights lists put 1, 2, 12 and 21 side by side: a test that looks for "1" or "2" as
    // a substring finds users that the list does not name.
    const Stock stocks[] = {
        {kFinished1, "01.01", "成品一库", 10, 500, 0, ",1,2,3,12,21,"},
        {kFinished2, "01.02", "成品二库", 10, 500, 0, ",12,"},
        {kRejects, "01.03", "不良品库", 10, 20291, 0, ",21,"},
        {kRawStock, "02.01", "原材料库", 11, 500, 0, ",2,12,"},
        {kChemStock, "02.02", "化工品库", 11, 500, 0, ",2,"},
        {kElecStock, "02.03", "电子料库", 11, 500, 0, ",1,2,"},
        {kInspection, "02.04", "待检库", 11, 501, 0, ",2,21,"},
        {kVirtual, "03.01", "赠品虚仓", 12, 502, 0, ",1,2,12,21,"},
        {kHeld, "03.02", "代管仓", 12, 503, 0, ",12,21,"},
        {kTransit, "03.03", "在途仓", 12, 20293, 0, ",2,"},
        // Coded under no class, yet "01" is a prefix of its code.
        {kSamples, "011", "样品仓", 0, 500, 0, ",1,2,"},
        {kOldStock, "02.05", "旧料库", 11, 500, 1, ",2,"},
        {kRented, "01.04", "外租仓（停用）", 10, 500, 1, ""},
    };
    Insert stock(raw_,
                 "INSERT INTO t_Stock(FItemID,FNumber,FName,FShortNumber,FParentID,FLevel,FTypeID,"
                 "FSPGroupID,FDeleted,FRightUserID) VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (const Stock& s : stocks) {
      std::string number = s.number;
      // A stock without a parent class is level 1, so the samples stock sits beside the classes
      // although "01" begins its code.
      int level = s.parent == 0 ? 1 : 2;
      // Only the raw-material stock gets place group 1, matching the shelves written in
      // writeAuxItems.
      stock << s.id << number << s.name << lastSegment(number) << s.parent << level << s.type
            << (s.id == kRawStock ? 1 : 0) << s.deleted << s.rights;
      stock.run();
      // The mirror row in t_Item differs only in FDetail 1 and in carrying the full number.
      item << s.id << number << s.name << lastSegment(number) << number << s.parent << level << 1
           << s.deleted << s.rights;
      item.run();
      ++summary_.stocks;
    }
  }

  // Class rows take ids from 100 in table order, 100 to 134 for the 35 classes. Each parent must
  // come before its children, since classIds_.at throws std::out_of_range for a code not yet seen.
  void writeMaterials() {
    Insert item(raw_,
                "INSERT INTO t_Item(FItemID,FItemClassID,FNumber,FName,FShortNumber,FFullNumber,"
                "FParentID,FLevel,FDetail,FDeleted,FRightUserID) VALUES(?,4,?,?,?,?,?,?,?,?,'')");
    int nextId = 100;
    for (const ClassDef& c : kMaterialClasses) {
      std::string code = c.code;
      int id = nextId++;
      classIds_[code] = id;
      std::string parent = parentCode(code);
      item << id << code << c.name << lastSegment(code) << code
           << (parent.empty() ? 0 : classIds_.at(parent)) << levelOf(code) << 0
           << (c.deleted ? 1 : 0);
      item.run();
    }

    const auto& defs = templates();
    const int n = options_.materials;
    // Codes within a class are numbered with as many digits as the class needs (at least 3).
    std::unordered_map<std::string, int> perClass;
    // Counts how many materials each class will get, so codes within a class share one width: a
    // class with 1200 materials numbers them "0001" to "1200", one with 40 uses "001" to "040".
    for (int i = 0; i < n; ++i) ++perClass[defs[i % defs.size()].classCode];
    std::unordered_map<std::string, int> seq;

    Insert material(
        raw_,
        "INSERT INTO t_ICItem(FItemID,FNumber,FName,FShortNumber,FModel,FNote,FParentID,"
        "FUnitGroupID,FUnitID,FStoreUnitID,FSecUnitID,FQtyDecimal,FPriceDecimal,"
        "FISKFPeriod,FKFPeriod,FBatchManager,FIsSNManage,FDeleted) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < n; ++i) {
      const TemplateDef& def = defs[i % defs.size()];
      // How many times the template list has been run through: with 24 templates, i = 30 is round
      // 1.
      const int round = int(i / defs.size());
      std::string cls = def.classCode;
      int number = ++seq[cls];
      std::string code = cls + "." + pad(number, std::max(3, digitsOf(perClass[cls])));
      std::string name = def.name;
      // The round picks the model; once every model has been used, a variant suffix is added. With
      // three models, round 4 takes the second model with "-01". A null model stays null in every
      // round that lands on it.
      const char* baseModel = def.models[round % def.models.size()];
      std::string model;
      bool hasModel = baseModel != nullptr;
      if (hasModel) {
        model = baseModel;
        int variant = round / int(def.models.size());
        if (variant > 0) model += "-" + pad(variant, 2);
      }
      // i = 7, 24, 41 and so on are deleted; they get rows but never enter byCategory_, so
      // receipts and orders never pick them.
      bool deleted = i % 17 == 7;
      const char* note = i % 5 == 2 ? kNotes[(i / 5) % std::size(kNotes)] : nullptr;
      int id = 1001 + i;
      // Stays 0 when the base unit is not among kUnits; otherwise the last matching unit's group
      // wins.
      int groupOfBase = 0;
      for (const UnitDef& u : kUnits)
        if (u.id == def.baseUnit) groupOfBase = u.group;
      material << id << code << name << lastSegment(code);
      if (hasModel)
        material << model;
      else
        material.null();
      // FPriceDecimal is 4 for prices under 1; FISKFPeriod is 1 only when the template has a shelf
      // life.
      material << note << classIds_.at(cls) << groupOfBase << def.baseUnit << def.storeUnit
               << def.secUnit << def.qtyDecimal << (def.price < 1 ? 4 : 2)
               << (def.shelfLifeDays > 0 ? 1 : 0) << def.shelfLifeDays << (def.batch ? 1 : 0)
               << (def.serial ? 1 : 0) << (deleted ? 1 : 0);
      material.run();
      // The t_Item mirror: parent is the class's id, level 4, FDetail 1, and the rights column is
      // fixed to an empty text in the SQL.
      item << id << code << name << lastSegment(code) << code << classIds_.at(cls) << 4 << 1
           << (deleted ? 1 : 0);
      item.run();
      materials_.push_back({id, code, &def, deleted});
      // Holds indexes into materials_, not ids.
      if (!deleted) byCategory_[def.category].push_back(i);
    }
    // A category with no live material falls back to material 0 (even if it is deleted or of
    // another kind), so receipt() and writeOrderSet never index an empty list.
    for (int c = 0; c < kCategories; ++c)
      if (byCategory_[c].empty() && !materials_.empty()) byCategory_[c].push_back(0);
  }

  // FTypeID 4 rows name material classes or materials, 5 rows stocks or stock classes; 11 below is
  // the raw-material stock class from writeStocks.
  void writeRights() {
    Insert right(raw_, "INSERT INTO t_ItemRight(FTypeID,FUserID,FItemID) VALUES(?,?,?)");
    // Clerk 2: material classes 原材料 and 包装物, the raw-material stocks and their class.
    right << 4 << 2 << classIds_.at("1"), right.run();
    right << 4 << 2 << classIds_.at("4"), right.run();
    for (int stock : {int(kRawStock), int(kChemStock), int(kElecStock), int(kInspection), 11})
      right << 5 << 2 << stock, right.run();
    // Group 40 (2, 12, 21): finished goods and their stock class.
    right << 4 << 40 << classIds_.at("3"), right.run();
    right << 5 << 40 << 10, right.run();
    // Clerk 12: a few single materials, one stock.
    for (int i = 0; i < std::min<int>(12, int(materials_.size())); i += 3)
      right << 4 << 12 << materials_[i].id, right.run();
    right << 5 << 12 << kFinished2, right.run();
    // Clerk 21: rejects and the stock held for others.
    right << 5 << 21 << kRejects, right.run();
    right << 5 << 21 << kHeld, right.run();

    // Bit 4 of FUserItemClassRight: the rights above name classes for that item class.
    Insert classRight(raw_,
                      "INSERT INTO t_UserItemClassRight(FUserID,FItemClassID,FUserItemClassRight) "
                      "VALUES(?,?,?)");
    // Each row is user, item class and right value; value 4 is set in 4, 6, 7 and 12 but not in 0
    // or 8.
    const int rows[][3] = {{2, 4, 4},   {2, 5, 6},  {3, 4, 0}, {12, 4, 0},
                           {12, 5, 12}, {21, 4, 7}, {21, 5, 8}};
    for (const auto& r : rows) classRight << r[0] << r[1] << r[2], classRight.run();
  }

  // ----- quantities and lots ------------------------------------------------------------------

  qint64 step(const Material& m) const {
    // The smallest quantity the material allows, in 1e-4 units: qtyDecimal 0 gives 10000, 2 gives
    // 100, 3 gives 10; more than four decimals still stops at 1.
    qint64 s = kUnit;
    for (int d = 0; d < m.def->qtyDecimal && d < 4; ++d) s /= 10;
    return s;
  }

  qint64 randomQty(const Material& m) {
    qint64 s = step(m);
    qint64 whole = rng_.between(m.def->qtyLow, m.def->qtyHigh);
    // A multiple of the step below one unit; whole-unit materials get no fraction and draw nothing
    // here. With two decimals, whole 50 and below(100) = 23 give 502300, that is 50.23.
    qint64 fraction = s < kUnit ? s * rng_.below(int(kUnit / s)) : 0;
    return whole * kUnit + fraction;
  }

  // The '|' separators keep fields apart, so item 1 in stock 23 and item 12 in stock 3 give
  // different keys; batches from batchFor never contain '|'.
  std::string lotKey(int item, int stock, const std::string& batch, int aux, int kfPeriod,
                     int kfDay) const {
    std::string key;
    key.reserve(48);
    key += std::to_string(item);
    key += '|';
    key += std::to_string(stock);
    key += '|';
    key += batch;
    key += '|';
    key += std::to_string(aux);
    key += '|';
    key += std::to_string(kfPeriod);
    key += '|';
    key += std::to_string(kfDay);
    return key;
  }

  // Returns the lot's index in lots_. A new lot starts at quantity 0 and outside every pool;
  // lotMaterial_ keeps the material index at the same position.
  int findOrAddLot(int materialIndex, int stock, const std::string& batch, int aux, int kfPeriod,
                   int kfDay) {
    const Material& m = materials_[materialIndex];
    std::string key = lotKey(m.id, stock, batch, aux, kfPeriod, kfDay);
    // Inserts only when the key is new, with the index the lot is about to get; an existing key
    // leaves the map untouched.
    auto [it, inserted] = lotIndex_.try_emplace(std::move(key), int(lots_.size()));
    if (inserted) {
      lots_.push_back({m.id, stock, batch, aux, kfPeriod, kfDay, 0, false});
      lotMaterial_.push_back(materialIndex);
    }
    return it->second;
  }

  // A lot joins its category's pool the first time it becomes positive. A lot emptied later stays
  // in the pool until pickLot meets it, and rejoins after a later positive addition.
  void addToLot(int lot, qint64 qty) {
    Lot& l = lots_[lot];
    l.qty += qty;
    if (l.qty > 0 && !l.pooled) {
      l.pooled = true;
      pools_[materials_[lotMaterial_[lot]].def->category].push_back(lot);
    }
  }

  // A lot with stock of one of the categories, or -1.
  int pickLot(std::initializer_list<int> categories) {
    for (int attempt = 0; attempt < 12; ++attempt) {
      int c = *(categories.begin() + rng_.below(int(categories.size())));
      auto& pool = pools_[c];
      if (pool.empty()) continue;
      int index = rng_.below(int(pool.size()));
      int lot = pool[index];
      if (lots_[lot].qty > 0) return lot;
      lots_[lot].pooled = false;
      pool[index] = pool.back();
      pool.pop_back();
    }
    return -1;
  }

  // Non-batch materials get an empty batch. Otherwise "B", the day's yyMMdd, "-" and a two-digit
  // counter shared by all materials and cycling 01..99, 00, so batches of the same day usually
  // differ.
  std::string batchFor(const Material& m, int day) {
    if (!m.def->batch) return std::string();
    QDate date = kDay0.addDays(day);
    return join({"B", date.toString("yyMMdd").toStdString(), "-", pad(++batchSeq_ % 100, 2)});
  }

  // Materials without an auxiliary group get 0 without drawing a random number.
  int randomAux(const Material& m) {
    auto it = auxByGroup_.find(m.def->auxGroup);
    if (m.def->auxGroup == 0 || it == auxByGroup_.end()) return 0;
    return it->second[rng_.below(int(it->second.size()))];
  }

  // Writes ICInvBal opening rows for the start period and fills the in-memory lots the bills later
  // issue from.
  void writeOpeningBalances() {
    Insert balance(raw_,
                   "INSERT INTO ICInvBal(FBrNo,FYear,FPeriod,FItemID,FStockID,FBatchNo,"
                   "FStockPlaceID,FKFPeriod,FKFDate,FAuxPropID,FBegQty,FBegBal,FSecBegQty,"
                   "FReceive,FSend,FEndQty) VALUES('0',?,?,?,?,?,?,?,?,?,?,?,?,0,0,?)");
    std::vector<int> openingLots;
    bool undatedShelfLifeDone = false;
    for (int i = 0; i < int(materials_.size()); ++i) {
      const Material& m = materials_[i];
      // Deleted materials always get opening stock and skip the draw; live ones get it with chance
      // 65%.
      if (!m.deleted && !rng_.chance(650)) continue;
      // The first lot lies in the home stock, the second in the second finished-goods stock or
      // inspection, the third in samples or old stock.
      int lotsWanted = rng_.between(1, 3);
      for (int k = 0; k < lotsWanted; ++k) {
        int stock = m.def->home;
        if (k == 1)
          stock = (m.def->category == kFinished || m.def->category == kTrading) ? kFinished2
                                                                                : kInspection;
        if (k == 2) stock = rng_.chance(500) ? kSamples : kOldStock;
        // Between 20 and 300 days before the start day, so between day 11 and day -269.
        int day = kStartDay - rng_.between(20, 300);
        std::string batch = batchFor(m, day);
        int kfDay = kNoDay;
        if (m.def->shelfLifeDays > 0) {
          // Some opening stock of shelf-life materials was taken over without its date.
          kfDay = (!undatedShelfLifeDone || rng_.chance(150)) ? kNoDay : day;
          undatedShelfLifeDone = true;
        }
        int kfPeriod = m.def->shelfLifeDays;
        int lot = findOrAddLot(i, stock, batch, randomAux(m), kfPeriod, kfDay);
        // Twice one random quantity.
        qint64 qty = randomQty(m) * 2;
        addToLot(lot, qty);
        // One balance row per lot in first-seen order. Two draws can meet the same lot: a servo
        // motor has its home in the second finished-goods stock, which is also its second lot's
        // stock, and without batch or aux both land in one lot with the quantities summed.
        if (std::find(openingLots.begin(), openingLots.end(), lot) == openingLots.end())
          openingLots.push_back(lot);
      }
    }
    for (int lot : openingLots) {
      const Lot& l = lots_[lot];
      const Material& m = materials_[lotMaterial_[lot]];
      // An undated lot writes an empty text, not NULL.
      std::string kfDate = l.kfDay == kNoDay ? std::string() : calendar_.date(l.kfDay);
      double price = m.def->price;
      // Whole secondary units at 25 base units to one: 2000 kg give 80; materials without a
      // secondary unit write 0.
      double secQty = m.def->secUnit ? std::round(toDecimal(l.qty) / 25.0) : 0.0;
      // Place 0, FBegBal rounded to cents, and FEndQty equal to the opening quantity; receipts and
      // issues are 0 in the SQL.
      balance << kStartYear << kStartPeriod << l.item << l.stock << l.batch << 0 << l.kfPeriod
              << kfDate << l.aux << toDecimal(l.qty)
              << std::round(toDecimal(l.qty) * price * 100) / 100 << secQty << toDecimal(l.qty);
      balance.run();
    }
    // A row that only has a secondary-unit quantity, and one that is empty throughout.
    if (!materials_.empty()) {
      const Material& m = materials_[0];
      balance << kStartYear << kStartPeriod << m.id << kOldStock << "B241101-99" << 0 << 0 << ""
              << 0 << 0.0 << 0.0 << 3.0 << 0.0;
      balance.run();
      balance << kStartYear << kStartPeriod << m.id << kSamples << "" << 0 << 0 << "" << 0 << 0.0
              << 0.0 << 0.0 << 0.0;
      balance.run();
    }
  }

  // ----- stock bills --------------------------------------------------------------------------

  struct TypeDef {
    int type;
    const char* prefix;
    int weight;
  };

  // The weights sum to 100, so below(totalWeight) picks a type in proportion. A pick of 35 passes
  // 20 and 10, leaves 5, passes 4, leaves 1, and lands on type 40.
  void writeBills() {
    // Types the reports read, and two they ignore (5 outsourced receipt, 28 outsourced issue).
    static const TypeDef types[] = {{1, "WIN", 20},   {2, "CIN", 10},  {10, "QIN", 4},
                                    {40, "PY", 2},    {41, "CHG", 10}, {24, "SOUT", 19},
                                    {21, "XOUT", 21}, {29, "QOUT", 4}, {43, "PK", 2},
                                    {5, "JIN", 4},    {28, "JOUT", 4}};
    int totalWeight = 0;
    for (const TypeDef& t : types) totalWeight += t.weight;
    std::unordered_map<int, int> billSeq;

    Insert head(raw_,
                "INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,"
                "FCancellation,FBillerID,FCheckerID,FCheckDate,FSupplyID,FDeptID,FNote) "
                "VALUES('0',?,?,?,?,?,?,?,?,?,?,?,?)");
    Insert entry(raw_,
                 "INSERT INTO ICStockBillEntry(FBrNo,FInterID,FEntryID,FItemID,FBatchNo,FAuxPropID,"
                 "FUnitID,FQty,FAuxQty,FPrice,FAmount,FDCStockID,FSCStockID,FDCSPID,FSCSPID,"
                 "FKFPeriod,FKFDate,FPeriodDate,FSNListID,FNote) "
                 "VALUES('0',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

    const qint64 total = options_.billEntries;
    qint64 done = 0;
    int interId = 0;
    bool caseTrapDone = false;
    while (done < total) {
      // Between 1 and 6 lines per bill, capped by what remains, so exactly billEntries lines are
      // written; the draw happens even when the cap applies.
      int lines = std::min<qint64>(rng_.between(1, 6), total - done);
      int day = int(done * (kLastDay + 1) / std::max<qint64>(total, 1));
      int pick = rng_.below(totalWeight);
      const TypeDef* type = &types[0];
      for (const TypeDef& t : types) {
        if (pick < t.weight) {
          type = &t;
          break;
        }
        pick -= t.weight;
      }
      const int t = type->type;
      ++interId;
      // Recent bills are more often still waiting for audit.
      bool audited = day > kLastDay - 30 ? rng_.chance(700) : rng_.chance(930);
      bool cancelled = rng_.chance(15);
      // Only counted bills move in-memory lots; types 5 and 28 never do, nor do bills before the
      // start day or unaudited or cancelled ones.
      bool counted = day >= kStartDay && audited && !cancelled && t != 5 && t != 28;
      // Numbered per type: the first receipt of type 1 is "WIN000001".
      std::string billNo = std::string(type->prefix) + pad(++billSeq[t], 6);
      std::string date = calendar_.dateTime(day);
      // The biller is user 2 or 12 at even odds.
      head << interId << billNo << t << date << (audited ? 1 : 0) << (cancelled ? 1 : 0)
           << (rng_.chance(500) ? 2 : 12);
      // Audited bills get checker 1 and the bill date as check date; others two NULLs.
      if (audited)
        head << 1 << date;
      else
        head.null().null();
      // A supplier from 1 to 30 only on type 1 bills, otherwise 0; a department from 1 to 6; a
      // note on 3% of bills.
      head << (t == 1 ? rng_.between(1, 30) : 0) << rng_.between(1, 6)
           << (rng_.chance(30) ? "补录单据" : nullptr);
      head.run();
      ++summary_.bills;

      for (int line = 1; line <= lines; ++line) {
        EntryData e = makeEntry(t, day, counted);
        // Now and then a line names its batch in other letters or with a trailing blank:
        // the same batch to SQL Server.
        if (e.fromLot && counted && !e.batch.empty() && (!caseTrapDone || rng_.chance(2))) {
          if (!caseTrapDone || rng_.chance(500)) {
            std::transform(e.batch.begin(), e.batch.end(), e.batch.begin(),
                           [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
          } else {
            e.batch += ' ';
          }
          caseTrapDone = true;
        }
        const Material& m = materials_[e.material];
        int listId = 0;
        // A serial list only for non-zero lines; returns count the absolute quantity, truncated to
        // whole units.
        if (m.def->serial && e.qty != 0) {
          listId = ++snListSeq_;
          serialLists_.push_back({interId, t, line, m.id, listId, int(std::llabs(e.qty) / kUnit)});
        }
        double qty = toDecimal(e.qty);
        // FQty and FAuxQty are the same number; the amount is rounded to cents; both place ids are
        // 0.
        entry << interId << line << m.id << e.batch << e.aux << m.def->baseUnit << qty << qty
              << m.def->price << std::round(qty * m.def->price * 100) / 100 << e.dc << e.sc << 0
              << 0 << e.kfPeriod;
        // The production date and, shelf life days later, the expiry date; an undated lot or
        // receipt writes two NULLs.
        if (e.kfDay != kNoDay)
          entry << calendar_.dateTime(e.kfDay) << calendar_.dateTime(e.kfDay + e.kfPeriod);
        else
          entry.null().null();
        // FSNListID is 0 for lines without serials; 2% of lines get a note.
        entry << listId << (rng_.chance(20) ? "急料" : nullptr);
        entry.run();
      }
      done += lines;
      summary_.billEntries += lines;
    }
  }

  // dc is the destination stock and sc the source stock, 0 where a line has none; fromLot is true
  // only for lines drawn from a lot.
  struct EntryData {
    int material = 0;
    std::string batch;
    int aux = 0;
    int kfPeriod = 0;
    int kfDay = kNoDay;
    qint64 qty = 0;
    int dc = 0;
    int sc = 0;
    bool fromLot = false;
  };

  // Picks a category, then a live material of it, and sends it to the material's home stock. Type
  // 1 goes to inspection and type 10 to samples with chance 15% each, and any receipt to the
  // virtual stock with chance 2%, which wins over both. Each check draws only when its type
  // matches.
  EntryData receipt(int type, int day, bool counted, std::initializer_list<int> categories) {
    EntryData e;
    int c = *(categories.begin() + rng_.below(int(categories.size())));
    const auto& list = byCategory_[c];
    e.material = list[rng_.below(int(list.size()))];
    const Material& m = materials_[e.material];
    e.dc = m.def->home;
    if (type == 1 && rng_.chance(150)) e.dc = kInspection;
    if (type == 10 && rng_.chance(150)) e.dc = kSamples;
    if (rng_.chance(20)) e.dc = kVirtual;
    e.batch = batchFor(m, day);
    e.aux = randomAux(m);
    if (m.def->shelfLifeDays > 0) {
      e.kfPeriod = m.def->shelfLifeDays;
      // Production up to 29 days before the bill day, for shelf-life materials only.
      e.kfDay = day - rng_.below(30);
    }
    e.qty = randomQty(m);
    // A counted receipt adds to the lot at its destination, creating the lot if needed.
    if (counted)
      addToLot(findOrAddLot(e.material, e.dc, e.batch, e.aux, e.kfPeriod, e.kfDay), e.qty);
    return e;
  }

  // Types 1, 2, 5, 10 and 40 are receipts; 24 and 28 draw on raw, semi-finished and packing lots,
  // 21 on finished and trading lots, and every other type on any category.
  EntryData makeEntry(int type, int day, bool counted) {
    switch (type) {
      case 1:
        return receipt(type, day, counted, {kRaw, kTrading, kPacking});
      case 2:
      case 5:
        return receipt(type, day, counted, {kSemi, kFinished});
      case 10:
      case 40:
        return receipt(type, day, counted, {kRaw, kSemi, kFinished, kTrading, kPacking});
      default:
        break;
    }
    int lot = -1;
    if (type == 24 || type == 28)
      lot = pickLot({kRaw, kSemi, kPacking});
    else if (type == 21)
      lot = pickLot({kFinished, kTrading});
    else
      lot = pickLot({kRaw, kSemi, kFinished, kTrading, kPacking});
    // With no stock found, the line is shaped like an uncounted raw-material receipt with fromLot
    // false, so the batch trap in writeBills never touches it.
    if (lot < 0) return receipt(1, day, false, {kRaw});  // nothing in stock yet: an empty issue
    Lot& l = lots_[lot];
    EntryData e;
    e.fromLot = true;
    e.material = lotMaterial_[lot];
    const Material& m = materials_[e.material];
    e.batch = l.batch;
    e.aux = l.aux;
    e.kfPeriod = l.kfPeriod;
    e.kfDay = l.kfDay;
    qint64 s = step(m);
    // Type 43 takes 1 to 10% of the lot, other issues 10 to 80%.
    qint64 fraction = type == 43 ? rng_.between(1, 10) : rng_.between(10, 80);
    // Rounded down to the step: a lot of 502300 with step 100 at 30% gives 150690, then 1506
    // steps, 150600, that is 15.06.
    qint64 qty = l.qty * fraction / 100 / s * s;
    // Rounding can leave nothing from a small lot; the line then takes the whole lot.
    if (qty <= 0) qty = l.qty;
    if (qty <= 0) qty = s;
    // A sales return: a red delivery line puts goods back.
    if (type == 21 && rng_.chance(10)) qty = -std::max<qint64>(s, qty / 10 / s * s);
    // With chance 0.1% the quantity becomes 0; a counted update then leaves the lot as it was.
    if (rng_.chance(1)) qty = 0;  // a line that was emptied but not deleted
    e.qty = qty;
    // Type 24 names the lot's stock as source; a transfer (41) names it as source and another
    // stock as destination; every other type, 28 included, names it as destination.
    if (type == 24) {
      e.sc = l.stock;
    } else if (type == 41) {
      static const int targets[] = {kFinished1, kFinished2, kRawStock, kInspection,
                                    kTransit,   kSamples,   kRejects};
      int target = l.stock;
      while (target == l.stock) target = targets[rng_.below(int(std::size(targets)))];
      e.sc = l.stock;
      e.dc = target;
    } else {
      e.dc = l.stock;
    }
    // A counted transfer moves the quantity to a lot in the target stock with the same batch, aux
    // and shelf-life data, creating that lot if it is new.
    if (counted) {
      addToLot(lot, -qty);
      if (type == 41)
        addToLot(findOrAddLot(e.material, e.dc, e.batch, e.aux, e.kfPeriod, e.kfDay), qty);
    }
    return e;
  }

  // ----- orders -------------------------------------------------------------------------------

  void writeOrders() {
    // At least 30 orders per set, else one per 40 bill lines: 100000 lines give 2500 purchase and
    // 2500 sales orders.
    int count = std::max(30, options_.billEntries / 40);
    writeOrderSet(true, count, {kRaw, kTrading, kPacking});
    writeOrderSet(false, count, {kFinished, kTrading});
  }

  // Writes purchase or sales orders with ids 1..count per table; the transaction type (71 or 81)
  // is fixed in the SQL.
  void writeOrderSet(bool purchase, int count, std::initializer_list<int> categories) {
    const char* headSql =
        purchase ? "INSERT INTO POOrder(FBrNo,FInterID,FBillNo,FTranType,FDate,FSupplyID,FStatus,"
                   "FCancellation,FBillerID,FCheckerID,FCheckDate,FNote) "
                   "VALUES('0',?,?,71,?,?,?,?,?,?,?,?)"
                 : "INSERT INTO SEOrder(FBrNo,FInterID,FBillNo,FTranType,FDate,FCustID,FStatus,"
                   "FCancellation,FBillerID,FCheckerID,FCheckDate,FNote) "
                   "VALUES('0',?,?,81,?,?,?,?,?,?,?,?)";
    const char* entrySql =
        purchase ? "INSERT INTO POOrderEntry(FBrNo,FInterID,FEntryID,FItemID,FAuxPropID,FUnitID,"
                   "FQty,FStockQty,FPrice,FAmount,FDate,FNote) VALUES('0',?,?,?,?,?,?,?,?,?,?,?)"
                 : "INSERT INTO SEOrderEntry(FBrNo,FInterID,FEntryID,FItemID,FAuxPropID,FUnitID,"
                   "FQty,FStockQty,FPrice,FAmount,FDate,FNote) VALUES('0',?,?,?,?,?,?,?,?,?,?,?)";
    Insert head(raw_, headSql);
    Insert entry(raw_, entrySql);
    for (int i = 1; i <= count; ++i) {
      // Orders are spread evenly over the days: with 30 orders, order 1 falls on day 486 / 31 =
      // 15.
      int day = int(qint64(i) * (kLastDay + 1) / (count + 1));
      // 0 saved, 1 audited, 2 partly executed, 3 closed.
      int roll = rng_.below(100);
      // Status 0 for rolls 0-14, 1 for 15-59, 2 for 60-81, 3 for 82-99.
      int status = roll < 15 ? 0 : roll < 60 ? 1 : roll < 82 ? 2 : 3;
      bool cancelled = rng_.chance(50);
      // The checker normally goes with the audit; a few orders disagree.
      bool checked = status > 0 ? !rng_.chance(60) : rng_.chance(100);
      std::string date = calendar_.dateTime(day);
      // The order number is a fixed prefix and the six-digit id, such as "POORD000001".
      head << i << std::string(purchase ? "POORD" : "SEORD") + pad(i, 6) << date
           << rng_.between(1, 40) << status << (cancelled ? 1 : 0) << (rng_.chance(500) ? 2 : 12);
      if (checked)
        head << 1 << date;
      else
        head.null().null();
      head << (rng_.chance(50) ? "加急" : nullptr);
      head.run();
      int lines = rng_.between(1, 5);
      for (int line = 1; line <= lines; ++line) {
        int c = *(categories.begin() + rng_.below(int(categories.size())));
        const auto& list = byCategory_[c];
        const Material& m = materials_[list[rng_.below(int(list.size()))]];
        qint64 qty = randomQty(m);
        qint64 s = step(m);
        qint64 executed = 0;
        // Partly executed orders have 10 to 90% executed, closed ones all of it with chance 60% or
        // else 50 to 95%, each rounded down to the step; audited orders are fully executed with
        // chance 10%; saved orders have none.
        if (status == 2) executed = qty * rng_.between(10, 90) / 100 / s * s;
        if (status == 3)
          executed = rng_.chance(600) ? qty : qty * rng_.between(50, 95) / 100 / s * s;
        if (status == 1 && rng_.chance(100)) executed = qty;  // fully executed, not yet closed
        double q = toDecimal(qty);
        // The line's date is 7 to 45 days after the order date; the note is NULL.
        entry << i << line << m.id << randomAux(m) << m.def->baseUnit << q << toDecimal(executed)
              << m.def->price << std::round(q * m.def->price * 100) / 100
              << calendar_.dateTime(day + rng_.between(7, 45)) << nullptr;
        entry.run();
      }
      if (purchase)
        ++summary_.purchaseOrders;
      else
        ++summary_.salesOrders;
    }
  }

  // ----- after the rebuild --------------------------------------------------------------------

  void writeInventoryExtras() {
    // Reservations on some stock rows, and stock held in virtual stocks outside ICInventory.
    db_.exec("UPDATE ICInventory SET FQtyLock=ROUND(FQty/10,0) WHERE FQty>=20 AND FItemID%7=3");
    // The raw-material stock is kept on shelves (its place group 1): each row on shelf A.01
    // or A.02, so that picking by stock place has something to find.
    db_.exec(QString("UPDATE ICInventory SET FStockPlaceID=1+(FItemID+length(FBatchNo))%2 "
                     "WHERE FStockID=%1")
                 .arg(int(kRawStock)));
    // Materials with a secondary unit count their stock in it too (25 to one, as the
    // opening balances do).
    db_.exec(
        "UPDATE ICInventory SET FSecQty=ROUND(FQty/25.0,0) WHERE FItemID IN (SELECT FItemID FROM "
        "t_ICItem WHERE FSecUnitID<>0)");
    // Held stock goes to POInventory, not ICInventory; FStockTypeID follows the stock's type from
    // writeStocks (502 virtual, 503 held).
    Insert held(
        raw_,
        "INSERT INTO POInventory(FBrNo,FItemID,FStockID,FBatchNo,FStockPlaceID,FKFPeriod,"
        "FKFDate,FAuxPropID,FStockTypeID,FQty,FBal,FSecQty) VALUES('0',?,?,?,0,?,?,?,?,?,0,0)");
    // Every ninth material: i = 0, 27, 54 and so on go to the virtual stock, i = 9, 18, 36 to the
    // stock held for others.
    for (int i = 0; i < int(materials_.size()); i += 9) {
      const Material& m = materials_[i];
      bool virtualStock = (i / 9) % 3 == 0;
      // A day in the 300 days from the start day; the production date is written only for
      // shelf-life materials, and batchFor advances the shared batch counter either way.
      int day = kStartDay + rng_.below(300);
      std::string kfDate = m.def->shelfLifeDays > 0 ? calendar_.date(day) : std::string();
      held << m.id << (virtualStock ? kVirtual : kHeld) << batchFor(m, day) << m.def->shelfLifeDays
           << kfDate << randomAux(m) << (virtualStock ? 502 : 503) << toDecimal(randomQty(m));
      held.run();
    }
    // Same 25-to-one secondary quantity as ICInventory, applied after the rows exist.
    db_.exec(
        "UPDATE POInventory SET FSecQty=ROUND(FQty/25.0,0) WHERE FItemID IN (SELECT FItemID FROM "
        "t_ICItem WHERE FSecUnitID<>0)");
  }

  // Creates serials that match the rebuilt stock of serial-managed materials and flow rows for the
  // serial lists of bill lines, with deliberate mismatches.
  void writeSerials() {
    // Serials in stock for the current stock of serial-managed materials; a few rows have one
    // serial too few or too many, so the serial check has something to show.
    Insert serial(raw_,
                  "INSERT INTO ICSerial(FItemID,FSerialNum,FStockID,FStockPlace,FBatchNo,FKFPeriod,"
                  "FKFDate,FAuxPropID,FStatus) VALUES(?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* rows = nullptr;
    const char* sql =
        "SELECT u.FItemID,u.FStockID,u.FStockPlaceID,u.FBatchNo,u.FKFPeriod,u.FKFDate,u.FAuxPropID,"
        "CAST(u.FQty AS INTEGER) FROM ICInventory u JOIN t_ICItem t ON t.FItemID=u.FItemID "
        "WHERE t.FIsSNManage=1 AND u.FQty>0 ORDER BY u.FItemID,u.FStockID,u.FAuxPropID,u.FBatchNo";
    // The ORDER BY fixes the row order, which decides the rows that get a serial too few or too
    // many and the numbering of each item's serials.
    if (sqlite3_prepare_v2(raw_, sql, -1, &rows, nullptr) != SQLITE_OK)
      throw DbError(QString("demo database: %1").arg(sqlite3_errmsg(raw_)), sql);
    // Filled from columns 0, 1, 2, 4, 6, 3, 5 and 7, in the order of the fields; qty comes from
    // CAST(... AS INTEGER), which drops any fraction.
    struct Row {
      int item, stock, place, kfPeriod, aux;
      std::string batch, kfDate;
      int qty;
    };
    std::vector<Row> list;
    while (sqlite3_step(rows) == SQLITE_ROW) {
      // A NULL column reads as an empty text.
      auto text = [&](int c) {
        const unsigned char* t = sqlite3_column_text(rows, c);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      list.push_back({sqlite3_column_int(rows, 0), sqlite3_column_int(rows, 1),
                      sqlite3_column_int(rows, 2), sqlite3_column_int(rows, 4),
                      sqlite3_column_int(rows, 6), text(3), text(5), sqlite3_column_int(rows, 7)});
    }
    // All rows are read before any serial is inserted, so the inserts never run while this
    // statement is still open.
    sqlite3_finalize(rows);
    std::unordered_map<int, int> serialSeq;
    // Rows with r % 5 == 1 get one serial fewer (never below 0) and rows with r % 11 == 4 one
    // more; r = 26 meets both and keeps its count.
    for (int r = 0; r < int(list.size()); ++r) {
      const Row& row = list[r];
      int n = row.qty;
      if (r % 5 == 1) n = std::max(0, n - 1);
      if (r % 11 == 4) n += 1;
      for (int k = 0; k < n; ++k) {
        // One counter per item, shared with the serials that left the stock: item 1004 gets
        // "SN1004-000001", "SN1004-000002" and so on.
        std::string number =
            join({"SN", std::to_string(row.item), "-", pad(++serialSeq[row.item], 6)});
        serial << row.item << number << row.stock << row.place << row.batch << row.kfPeriod
               << row.kfDate << row.aux << 1;
        serial.run();
      }
      // Serials that left the stock.
      for (int k = 0; k < 2; ++k) {
        std::string number =
            join({"SN", std::to_string(row.item), "-", pad(++serialSeq[row.item], 6)});
        serial << row.item << number << 0 << 0 << "" << 0 << "" << 0 << 0;
        serial.run();
      }
    }

    // One flow row per serial of each bill line's list, numbered "L<list>-001" onward; lists with
    // i % 40 == 3 get one fewer, those with i % 97 == 10 one more.
    Insert flow(raw_,
                "INSERT INTO ICSerialFlow(FInterID,FTranTypeID,FEntryID,FItemID,FSNListID,"
                "FSerialNum,FStatus,FLast) VALUES(?,?,?,?,?,?,1,1)");
    for (int i = 0; i < int(serialLists_.size()); ++i) {
      const SerialList& serials = serialLists_[i];
      int n = serials.count;
      if (i % 40 == 3) n = std::max(0, n - 1);
      if (i % 97 == 10) n += 1;
      for (int k = 1; k <= n; ++k) {
        flow << serials.interId << serials.tranType << serials.entryId << serials.item
             << serials.listId << join({"L", std::to_string(serials.listId), "-", pad(k, 3)});
        flow.run();
      }
    }
  }

  Db db_;
  sqlite3* raw_;
  DemoOptions options_;
  Rng rng_;
  Calendar calendar_;
  DemoSummary summary_;
  // Material class code to its t_Item id.
  std::unordered_map<std::string, int> classIds_;
  std::unordered_map<int, std::vector<int>> auxByGroup_;
  // Index i holds material id 1001 + i.
  std::vector<Material> materials_;
  // Indexes into materials_ of live materials per category; after writeMaterials none is empty
  // while any material exists.
  std::vector<int> byCategory_[kCategories];
  std::vector<Lot> lots_;
  // Material index of each lot, parallel to lots_.
  std::vector<int> lotMaterial_;
  // lotKey text to index in lots_.
  std::unordered_map<std::string, int> lotIndex_;
  // Lots with stock per category; may still hold lots emptied since, until pickLot drops them.
  std::vector<int> pools_[kCategories];
  std::vector<SerialList> serialLists_;
  // Shared by every batch material; batchFor uses it modulo 100.
  int batchSeq_ = 0;
  // Serial list ids start at 1; 0 on a bill line means no list.
  int snListSeq_ = 0;
};

// Splits the schema script into its CREATE TABLE and its CREATE INDEX statements.
void splitSchema(const QString& script, QStringList* tables, QStringList* indexes) {
  // Only whole lines starting with "--" are skipped; a statement ends at a line whose trimmed text
  // ends with ';'.
  QString statement;
  for (const QString& line : script.split('\n')) {
    if (line.trimmed().startsWith("--") || line.trimmed().isEmpty()) continue;
    statement += line + '\n';
    if (line.trimmed().endsWith(';')) {
      // A statement counts as an index only when its first kept line begins with the keywords;
      // everything else goes with the tables.
      bool index =
          statement.startsWith("CREATE INDEX") || statement.startsWith("CREATE UNIQUE INDEX");
      (index ? indexes : tables)->append(statement);
      statement.clear();
    }
  }
  // Text after the last ';' is kept with the tables rather than dropped.
  if (!statement.trimmed().isEmpty()) tables->append(statement);
}

}  // namespace

// The bounds are the constants kMinMaterials, kMaxMaterials and kMaxBillEntries; 0 bill entries
// are allowed and still give 30 orders of each kind.
void ValidateDemoOptions(const DemoOptions& options) {
  if (options.materials < kMinMaterials || options.materials > kMaxMaterials)
    throw DbError(QStringLiteral("demo database: the number of materials must be between %1 and "
                                 "%2, not %3")
                      .arg(kMinMaterials)
                      .arg(kMaxMaterials)
                      .arg(options.materials));
  if (options.billEntries < 0 || options.billEntries > kMaxBillEntries)
    throw DbError(QStringLiteral("demo database: the number of bill entries must be between 0 "
                                 "and %1, not %2")
                      .arg(kMaxBillEntries)
                      .arg(options.billEntries));
}

// Reads a script from the program's Qt resources under ":/data/" and decodes it as UTF-8.
QString DataScript(const QString& name) {
  QFile file(":/data/" + name);
  if (!file.open(QIODevice::ReadOnly))
    throw DbError(QStringLiteral("data script %1 is not among the program's resources").arg(name));
  return QString::fromUtf8(file.readAll());
}

// The extra SQLite scripts in name order; the schema script is left out because CreateDemoDatabase
// runs it separately in two halves.
QStringList ExtraSqliteScripts() {
  QStringList names = QDir(":/data").entryList({"*-sqlite.sql"}, QDir::Files, QDir::Name);
  names.removeAll("schema-sqlite.sql");
  return names;
}

// Runs the whole script in one call; the error names the script instead of the statement.
void RunScript(sqlite3* db, const QString& script, const QString& scriptName) {
  char* message = nullptr;
  if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    QString text = QString::fromUtf8(message ? message : "unknown error");
    sqlite3_free(message);
    throw DbError(QStringLiteral("data script %1: %2").arg(scriptName, text));
  }
}

// Checks the options and the target before anything is written; a file that exists is replaced
// only with overwrite set.
DemoSummary CreateDemoDatabase(const QString& path, const DemoOptions& options) {
  ValidateDemoOptions(options);
  if (path.trimmed().isEmpty()) throw DbError("demo database: no output file given");
  QFileInfo target(path);
  if (target.exists() && target.isDir())
    throw DbError(QStringLiteral("demo database: %1 is a folder").arg(path));
  if (target.exists() && !options.overwrite)
    throw DbError(
        QStringLiteral("demo database: %1 already exists; it is left as it is").arg(path));
  QDir folder = target.absoluteDir();
  if (!folder.exists())
    throw DbError(QStringLiteral("demo database: folder %1 does not exist").arg(folder.path()));

  // Written beside the target and renamed when complete: a failure never leaves a half-built
  // database under the requested name, nor destroys the file being replaced.
  const QString partial = target.absoluteFilePath() + ".partial";
  // A ".partial" left by an earlier failure is removed first.
  QFile::remove(partial);
  DemoSummary summary;
  {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Closes the connection on every way out of this block; sqlite3_open_v2 can hand back a handle
    // even when it fails, and that one must be closed too.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    // Closes the connection before removing the partial file, then throws.
    auto fail = [&](const QString& message, const QString& statement = QString()) {
      db.reset();
      QFile::remove(partial);
      throw DbError(message, statement);
    };
    if (rc != SQLITE_OK)
      fail(QStringLiteral("demo database: cannot create %1: %2")
               .arg(path, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "out of memory")));
    try {
      // Registered on this connection before any schema or data script runs.
      RegisterTsqlDialect(raw);
      Db d(raw);
      // No journal and no syncing: nothing is kept for recovery, and a crash leaves only a
      // ".partial" that the next run removes.
      d.exec("PRAGMA journal_mode=OFF");
      d.exec("PRAGMA synchronous=OFF");
      // A negative cache size counts kibibytes: 65536 KiB, 64 MiB.
      d.exec("PRAGMA cache_size=-65536");
      // One transaction around the schema, all generated rows, the indexes and the extra scripts.
      d.exec("BEGIN");
      // Tables first, indexes once the rows are in: building an index in one pass is much
      // quicker than keeping it up to date through a million inserts.
      QStringList tables, indexes;
      splitSchema(DataScript("schema-sqlite.sql"), &tables, &indexes);
      RunScript(raw, tables.join('\n'), "schema-sqlite.sql");
      // The generator must run after the tables exist and before the indexes are built.
      summary = Generator(raw, options).run();
      RunScript(raw, indexes.join('\n'), "schema-sqlite.sql");
      for (const QString& name : ExtraSqliteScripts()) {
        RunScript(raw, DataScript(name), name);
        summary.extraScripts << name;
      }
      d.exec("COMMIT");
      // ANALYZE runs after the commit so the finished tables and indexes have statistics for the
      // query planner.
      d.exec("ANALYZE");
      // The finished file goes back to SQLite's default rollback journal.
      d.exec("PRAGMA journal_mode=DELETE");
    } catch (const DbError& error) {
      // A DbError from any step removes the partial file and keeps the failing statement in the
      // new error.
      fail(QStringLiteral("demo database %1 not created: %2").arg(path, error.message()),
           error.statement());
    }
    // Closed explicitly so a failing close is seen; the unique_ptr would drop its result.
    if (sqlite3_close(db.release()) != SQLITE_OK) {
      QFile::remove(partial);
      throw DbError(QStringLiteral("demo database: cannot complete %1").arg(path));
    }
  }
  // Checked again, since the earlier result may be stale after the partial file was built.
  target.refresh();
  // QFile::rename does not overwrite an existing file, so the old target is removed first; if that
  // fails, the new database is discarded and the old file stays.
  if (target.exists() && !QFile::remove(target.absoluteFilePath())) {
    QFile::remove(partial);
    throw DbError(QStringLiteral("demo database: cannot replace %1").arg(path));
  }
  // Between the removal and the rename the target name is briefly absent; a failed rename removes
  // the partial file as well.
  if (!QFile::rename(partial, target.absoluteFilePath())) {
    QFile::remove(partial);
    throw DbError(QStringLiteral("demo database: cannot write %1").arg(path));
  }
  return summary;
}

}  // namespace tsq::demo
