/*
 * Exercises Recordset, an in-memory table of typed fields whose constructor takes the values row
 * by row in one flat vector, with a current place, a filter and a sort that together form the view
 * every read goes through, in-place cell reads and clones that share the rows. RecordsetBuilder is
 * the other way in: it appends cells one at a time, counts only complete rows and hands over a
 * Recordset once, on Build. Places are 1-based in AbsolutePosition, which reads 0 whenever Bof or
 * Eof holds. Each case builds its own rows, so moves, filters and sorts never leak from one case
 * into the next.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <functional>

#include "db/DbError.h"
#include "db/Recordset.h"

using tsq::DbError;
using tsq::FieldInfo;
using tsq::FieldType;
using tsq::Recordset;
using tsq::RecordsetBuilder;
using tsq::RecordsetPtr;

namespace {

// A QVariant holding nullptr is the database NULL; an invalid QVariant() is a different value,
// read back as Kind::Missing rather than Kind::Null.
QVariant Null() { return QVariant::fromValue(nullptr); }
// Only this exact format parses; any other text gives an invalid QDateTime.
QVariant Dt(const char* text) {
  return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Five stock rows with the awkward cases the grid meets: a subtotal row, case variants of
// one name, an apostrophe, a blank and a NULL text, NULL dates and a negative quantity.
RecordsetPtr StockRows() {
  std::vector<FieldInfo> fields = {
      {"FItemID", FieldType::Integer},    {"FMaterialNumber", FieldType::Text},
      {"FMaterialName", FieldType::Text}, {"FBUQty", FieldType::Number},
      {"FKFDate", FieldType::Date},       {"FNote", FieldType::Text}};
  // Row-major, six values per row, so these 30 values make 5 rows; a count that is not a multiple
  // of the field count is refused.
  std::vector<QVariant> v = {
      qlonglong(1),
      "01.001",
      "螺丝",
      10.5,
      Dt("2024-01-05 00:00:00"),
      "a",
      qlonglong(2),
      "01.002",
      "Bolt",
      -3.0,
      Null(),
      "O'Brien",
      qlonglong(3),
      "01.001小计",
      "",
      7.5,
      Null(),
      " ",
      qlonglong(4),
      "02.010",
      "bolt",
      0.0,
      Dt("2023-12-31 10:30:00"),
      "x",
      qlonglong(5),
      "02.011",
      "Nut",
      100.0,
      Dt("2024-01-05 00:00:00"),
      Null(),
  };
  // The third argument is what Source() returns.
  return std::make_shared<Recordset>(std::move(fields), std::move(v), "select * from t");
}

// ValueAt indexes the current view, with filter and sort applied, and does not depend on the
// current place, so Ids works however far the record set has been moved.
std::vector<int> Ids(Recordset& rs) {
  std::vector<int> ids;
  for (int r = 0; r < rs.RecordCount(); ++r) ids.push_back(rs.ValueAt(r, 0).toInt());
  return ids;
}

struct Place {
  int position;
  bool bof;
  bool eof;
};

// Each case passes its name as where, so a failing expectation says which case it came from.
void ExpectPlace(const Recordset& rs, Place p, const std::string& where) {
  EXPECT_EQ(rs.AbsolutePosition(), p.position) << where;
  EXPECT_EQ(rs.Bof(), p.bof) << where;
  EXPECT_EQ(rs.Eof(), p.eof) << where;
}

}  // namespace

// Move(n) counts from the current row: from row 1, Move(3) lands on row 4, and Move(5) would need
// row 6, so it stops at EOF. MovePrevious from EOF returns to the last row, and MoveNext from BOF
// to the first.
TEST(Recordset, NavigationReachesEveryPlace) {
  struct Case {
    const char* name;
    std::function<void(Recordset&)> moves;
    Place expected;
  };
  const Case cases[] = {
      {"fresh", [](Recordset&) {}, {1, false, false}},
      {"last", [](Recordset& r) { r.MoveLast(); }, {5, false, false}},
      {"past last",
       [](Recordset& r) {
         r.MoveLast();
         r.MoveNext();
       },
       {0, false, true}},
      {"before first",
       [](Recordset& r) {
         r.MoveFirst();
         r.MovePrevious();
       },
       {0, true, false}},
      {"next from bof",
       [](Recordset& r) {
         r.MovePrevious();
         r.MoveNext();
       },
       {1, false, false}},
      {"previous from eof",
       [](Recordset& r) {
         r.Move(5);
         r.MovePrevious();
       },
       {5, false, false}},
      {"move 3", [](Recordset& r) { r.Move(3); }, {4, false, false}},
      {"move beyond end", [](Recordset& r) { r.Move(10); }, {0, false, true}},
      {"move before start",
       [](Recordset& r) {
         r.MoveLast();
         r.Move(-10);
       },
       {0, true, false}},
      {"move 0",
       [](Recordset& r) {
         r.Move(2);
         r.Move(0);
       },
       {3, false, false}},
      {"absolute then back",
       [](Recordset& r) {
         // SetAbsolutePosition is 1-based, so position 3 followed by Move(-1) gives 2.
         r.SetAbsolutePosition(3);
         r.Move(-1);
       },
       {2, false, false}},
      {"walk to end",
       [](Recordset& r) {
         while (!r.Eof()) r.MoveNext();
       },
       {0, false, true}},
  };
  for (const Case& c : cases) {
    auto rs = StockRows();
    c.moves(*rs);
    ExpectPlace(*rs, c.expected, c.name);
  }
}

// Reaching EOF or BOF is allowed, but any move out of them in the same direction throws DbError.
// Positions outside 1..RecordCount are refused, and so is a bookmark whose row the filter hides.
// After each failure the place is unchanged: for example, Move(1) leaves row 2 both before and
// after the rejected SetAbsolutePosition(6).
TEST(Recordset, MovesPastAnEndOrToANonRowFailAndKeepThePlace) {
  struct Case {
    const char* name;
    std::function<void(Recordset&)> setup;
    std::function<void(Recordset&)> bad;
    Place kept;
  };
  const Case cases[] = {
      {"next at eof",
       [](Recordset& r) { r.Move(5); },
       [](Recordset& r) { r.MoveNext(); },
       {0, false, true}},
      {"forward at eof",
       [](Recordset& r) { r.Move(5); },
       [](Recordset& r) { r.Move(2); },
       {0, false, true}},
      {"previous at bof",
       [](Recordset& r) { r.MovePrevious(); },
       [](Recordset& r) { r.MovePrevious(); },
       {0, true, false}},
      {"position 0",
       [](Recordset& r) { r.Move(1); },
       [](Recordset& r) { r.SetAbsolutePosition(0); },
       {2, false, false}},
      {"position past count",
       [](Recordset& r) { r.Move(1); },
       [](Recordset& r) { r.SetAbsolutePosition(6); },
       {2, false, false}},
      {"bookmark filtered out",
       [](Recordset& r) { r.SetFilter("FItemID > 3"); },
       [](Recordset& r) { r.SetBookmark(0); },
       {1, false, false}},
  };
  for (const Case& c : cases) {
    auto rs = StockRows();
    c.setup(*rs);
    EXPECT_THROW(c.bad(*rs), DbError) << c.name;
    ExpectPlace(*rs, c.kept, c.name);
  }
}

// With no rows the record set sits at BOF and EOF together. MoveFirst and MoveLast are no-ops
// there, while MoveNext throws. Field lookup still works because fields exist without rows, and
// Bookmark reports -1 when there is no current row.
TEST(Recordset, EmptyResultIsAtBothEndsAndHasNoCurrentValue) {
  std::vector<FieldInfo> fields = {{"FQty", FieldType::Number}};
  Recordset rs(fields, {}, "select FQty from t where 1=0");
  EXPECT_EQ(rs.RecordCount(), 0);
  ExpectPlace(rs, {0, true, true}, "empty");
  rs.MoveFirst();
  rs.MoveLast();
  ExpectPlace(rs, {0, true, true}, "empty after MoveFirst/MoveLast");
  EXPECT_THROW(rs.Value("FQty"), DbError);
  EXPECT_THROW(rs.MoveNext(), DbError);
  EXPECT_EQ(rs.FieldIndex("fqty"), 0);
  EXPECT_EQ(rs.Bookmark(), -1);
}

// Names match in any case; FieldIndex answers -1 for an unknown name, whereas Value throws with
// the name in its message. MoveLast makes row 5 (Nut) the current row.
TEST(Recordset, FieldsAreFoundByNameInAnyCaseAndByIndex) {
  auto rs = StockRows();
  rs->MoveLast();
  EXPECT_EQ(rs->FieldCount(), 6);
  EXPECT_EQ(rs->FieldIndex("fmaterialname"), 2);
  EXPECT_EQ(rs->FieldIndex("FMATERIALNAME"), 2);
  EXPECT_EQ(rs->FieldIndex("FMissing"), -1);
  EXPECT_EQ(rs->Field(3).name, "FBUQty");
  EXPECT_EQ(rs->Field(3).type, FieldType::Number);
  EXPECT_EQ(rs->Value("fmaterialNAME").toString(), "Nut");
  EXPECT_EQ(rs->Value(2).toString(), "Nut");
  EXPECT_EQ(rs->Source(), "select * from t");

  try {
    rs->Value("FNoSuchField");
    FAIL() << "a missing field must throw";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("FNoSuchField")) << e.message().toStdString();
  }
  // Valid indexes are fields 0..5 and rows 0..4, so 6, -1 and 5 all lie outside.
  EXPECT_THROW(rs->Value(6), DbError);
  EXPECT_THROW(rs->Field(-1), DbError);
  EXPECT_THROW(rs->ValueAt(5, 0), DbError);
  EXPECT_THROW(rs->ValueAt(0, 6), DbError);
}

TEST(Recordset, ValuesComeBackWithTheirTypes) {
  // A date before 1900 carrying milliseconds, to check that neither the epoch nor the precision is
  // lost.
  const QDateTime when = QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58, 7));
  struct Case {
    const char* name;
    QVariant value;
  };
  // Values come back as they were stored, whatever the declared field type (here always Text), so
  // the metaType is compared too. 9007199254740993 is 2^53+1, which a double cannot hold, so any
  // detour through double would show.
  const Case cases[] = {
      {"empty", QVariant()},
      {"null", Null()},
      {"true", QVariant(true)},
      {"int", QVariant(qint32(-7))},
      {"long long", QVariant(qlonglong(9007199254740993LL))},
      {"double", QVariant(-0.1)},
      {"date time before 1900", QVariant(when)},
      {"date", QVariant(QDate(2026, 2, 28))},
      {"text", QVariant(QStringLiteral("库存 ' x"))},
      {"utc date time", QVariant(QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3), Qt::UTC))},
      {"byte array", QVariant(QByteArray("\x01\x02"))},
  };
  // One column of one kind each, then one column holding all kinds in turn.
  for (const Case& c : cases) {
    // Two rows, so after MoveLast the value read is the copy stored in the second row.
    Recordset rs({{"F", FieldType::Text}}, {c.value, c.value}, "");
    rs.MoveLast();
    const QVariant got = rs.Value("F");
    EXPECT_EQ(got.metaType(), c.value.metaType()) << c.name;
    EXPECT_EQ(got, c.value) << c.name;
  }
  std::vector<QVariant> mixed;
  for (const Case& c : cases) mixed.push_back(c.value);
  Recordset rs({{"F", FieldType::Text}}, mixed, "");
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    const QVariant got = rs.ValueAt(static_cast<int>(i), 0);
    EXPECT_EQ(got.metaType(), mixed[i].metaType()) << cases[i].name;
    EXPECT_EQ(got, mixed[i]) << cases[i].name;
  }
}

// CellRef classifies a cell without building a QVariant. Both QDate and QDateTime count as Date,
// bool and byte arrays as Other, and an invalid QVariant as Missing.
TEST(Recordset, CellsReadInPlaceTellTheirKindAndValue) {
  using Kind = Recordset::CellRef::Kind;
  struct Case {
    const char* name;
    QVariant value;
    Kind kind;
  };
  const Case cases[] = {
      {"empty", QVariant(), Kind::Missing},
      {"null", Null(), Kind::Null},
      {"int", QVariant(qint32(-7)), Kind::Integer},
      {"long long beyond a double's integers", QVariant(qlonglong(9007199254740993LL)),
       Kind::Integer},
      {"double", QVariant(-0.0), Kind::Number},
      {"text with blanks", QVariant(QStringLiteral(" 库存 ' x ")), Kind::Text},
      {"empty text", QVariant(QString()), Kind::Text},
      {"date", QVariant(QDate(2026, 2, 28)), Kind::Date},
      {"date time", Dt("2024-01-05 10:30:00"), Kind::Date},
      {"boolean", QVariant(true), Kind::Other},
      {"byte array", QVariant(QByteArray("\x01\x02")), Kind::Other},
  };
  // Each kind alone in its column and all of them in one column; read by place and at the
  // current row.
  std::vector<QVariant> mixed;
  for (const Case& c : cases) mixed.push_back(c.value);
  Recordset rs({{"F", FieldType::Text}}, mixed, "");
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    const Case& c = cases[i];
    Recordset alone({{"F", FieldType::Text}}, {c.value}, "");
    // Positions are 1-based, so row index i is position i+1; this makes Cell(0) read the same row
    // as CellAt(i, 0), and all three reads must agree.
    rs.SetAbsolutePosition(static_cast<int>(i) + 1);
    for (const Recordset::CellRef& cell :
         {rs.CellAt(static_cast<int>(i), 0), rs.Cell(0), alone.CellAt(0, 0)}) {
      EXPECT_EQ(cell.kind, c.kind) << c.name;
      if (c.kind == Kind::Integer) {
        EXPECT_EQ(cell.integer, c.value.toLongLong()) << c.name;
      }
      if (c.kind == Kind::Number) {
        EXPECT_EQ(cell.number, c.value.toDouble()) << c.name;
        // -0.0 == 0.0 holds, so only signbit shows whether the sign survived.
        EXPECT_TRUE(std::signbit(cell.number)) << c.name << ": the sign of a zero stays";
      }
      if (c.kind == Kind::Text) {
        // The text is reached through a pointer, which must be non-null even for an empty QString.
        ASSERT_NE(cell.text, nullptr) << c.name;
        EXPECT_EQ(*cell.text, c.value.toString()) << c.name;
      }
    }
  }
}

// CellAt goes through the view: after the descending sort and the filter the rows are ids 5, 1, 3,
// and column 1 holds their texts.
TEST(Recordset, CellsFollowTheViewAndRefuseWhatValuesRefuse) {
  RecordsetPtr rs = StockRows();
  rs->SetSort("FBUQty DESC");
  rs->SetFilter("FBUQty > 0");
  for (int r = 0; r < rs->RecordCount(); ++r) {
    const Recordset::CellRef id = rs->CellAt(r, 0);
    EXPECT_EQ(id.integer, rs->ValueAt(r, 0).toLongLong()) << "row " << r;
    const Recordset::CellRef number = rs->CellAt(r, 1);
    ASSERT_EQ(number.kind, Recordset::CellRef::Kind::Text);
    EXPECT_EQ(*number.text, rs->ValueAt(r, 1).toString()) << "row " << r;
  }
  // Row RecordCount is one past the last row, column 6 is one past the six fields, and Cell throws
  // at EOF because there is no current row.
  EXPECT_THROW(rs->CellAt(rs->RecordCount(), 0), DbError);
  EXPECT_THROW(rs->CellAt(0, 6), DbError);
  rs->MoveLast();
  rs->MoveNext();
  EXPECT_THROW(rs->Cell(0), DbError) << "no current row";
}

TEST(Recordset, ValuesThatDoNotFillRowsAreRejected) {
  // Three values cannot fill two-field rows, and with no fields even a single value is refused.
  EXPECT_THROW(Recordset({{"A", FieldType::Text}, {"B", FieldType::Text}}, {1, 2, 3}, ""), DbError);
  EXPECT_THROW(Recordset({}, {1}, ""), DbError);

  RecordsetBuilder builder({{"A", FieldType::Text}, {"B", FieldType::Text}}, "q");
  builder.AddText("x");
  // A row holding only one of its two cells is not counted, and Build refuses to finish it.
  EXPECT_EQ(builder.RowCount(), 0);
  EXPECT_THROW(builder.Build(), DbError);
}

TEST(Recordset, BuilderKeepsTextsRightWhetherRepeatedOrDistinct) {
  // Enough distinct texts that the builder stops sharing them part-way, mixed with repeats
  // before and after that point.
  RecordsetBuilder builder({{"FCode", FieldType::Text},
                            {"FUnit", FieldType::Text},
                            {"FQty", FieldType::Number},
                            {"FDate", FieldType::Date}},
                           "src");
  const int rows = 10000;
  builder.Reserve(rows);
  const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
  for (int i = 0; i < rows; ++i) {
    // Every third row repeats M0, and the others hold a distinct text each; the unit column
    // alternates between two texts, and every seventh quantity is NULL.
    builder.AddText(QStringLiteral("M%1").arg(i % 3 == 0 ? 0 : i));
    builder.AddText(i % 2 ? QStringLiteral("个") : QStringLiteral("箱"));
    if (i % 7 == 0) {
      builder.AddNull();
    } else {
      builder.AddNumber(i * 0.5);
    }
    builder.AddDateTime(day.addDays(i % 30));
  }
  EXPECT_EQ(builder.RowCount(), rows);
  // The declared type changes after the values were added, but the values themselves stay doubles,
  // as the reads at 587 show. Index 4 is past the four fields.
  builder.SetFieldType(2, FieldType::Integer);
  EXPECT_THROW(builder.SetFieldType(4, FieldType::Text), DbError);
  RecordsetPtr rs = builder.Build();
  EXPECT_EQ(rs->Field(2).type, FieldType::Integer);
  ASSERT_EQ(rs->RecordCount(), rows);
  EXPECT_EQ(rs->Source(), "src");
  // The step of 997 samples the range: row 0 is M0 with a NULL quantity and 箱, while row 997
  // (997%3=1, odd, 997%7=3) is M997, 个, 498.5.
  for (int i = 0; i < rows; i += 997) {
    EXPECT_EQ(rs->ValueAt(i, 0).toString(), QStringLiteral("M%1").arg(i % 3 == 0 ? 0 : i)) << i;
    EXPECT_EQ(rs->ValueAt(i, 1).toString(), i % 2 ? "个" : "箱") << i;
    if (i % 7 == 0) {
      EXPECT_EQ(rs->ValueAt(i, 2).metaType().id(), QMetaType::Nullptr) << i;
    } else {
      EXPECT_EQ(rs->ValueAt(i, 2).toDouble(), i * 0.5) << i;
    }
    EXPECT_EQ(rs->ValueAt(i, 3).toDateTime(), day.addDays(i % 30)) << i;
  }
  // Once Build has run, the builder accepts no more cells.
  EXPECT_THROW(builder.AddText("late"), DbError);
}

TEST(Recordset, TextsGivenAsBytesReadBackAsTheirTextsInRunsAndAlone) {
  // Runs of equal texts, a text that differs from the one before only in its last byte or
  // its length, empty texts (with and without a pointer), multi-byte characters, texts
  // mixed with other kinds, and enough distinct texts that the builder stops sharing them.
  std::vector<QByteArray> texts;
  for (int i = 0; i < 6000; ++i) {
    switch (i % 6) {
      case 0:
      case 1:
        texts.push_back(QByteArray("螺丝 M6"));
        break;
      case 2:
        texts.push_back(QByteArray("螺丝 M7"));
        break;
      case 3:
        texts.push_back(QByteArray("螺丝 M"));
        break;
      case 4:
        texts.push_back(QByteArray());
        break;
      default:
        texts.push_back("B" + QByteArray::number(i));
    }
  }
  RecordsetBuilder builder({{"FText", FieldType::Text}, {"FMixed", FieldType::Text}}, "src");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const QByteArray& t = texts[i];
    // Empty texts come at i%6==4, and half of those (i%12==4) are passed as nullptr, the rest as a
    // non-null pointer of length 0.
    builder.AddTextUtf8(t.isEmpty() && i % 12 == 4 ? nullptr : t.constData(),
                        static_cast<int>(t.size()));
    // Every fifth row holds an integer. The others repeat the text of the even row of their pair,
    // texts[i - i%2], which makes runs: row 3 holds texts[2], 螺丝 M7.
    if (i % 5 == 0)
      builder.AddInteger(static_cast<qlonglong>(i));
    else
      builder.AddTextUtf8(texts[i - i % 2].constData(), static_cast<int>(texts[i - i % 2].size()));
  }
  RecordsetPtr rs = builder.Build();
  ASSERT_EQ(rs->RecordCount(), static_cast<int>(texts.size()));
  for (int i = 0; i < rs->RecordCount(); ++i) {
    const QVariant text = rs->ValueAt(i, 0);
    // Even a null-pointer empty text must come back as a QString.
    ASSERT_EQ(text.metaType().id(), QMetaType::QString) << i;
    ASSERT_EQ(text.toString(), QString::fromUtf8(texts[static_cast<std::size_t>(i)])) << i;
    const QVariant mixed = rs->ValueAt(i, 1);
    if (i % 5 == 0) {
      ASSERT_EQ(mixed.toLongLong(), i) << i;
    } else {
      ASSERT_EQ(mixed.toString(), QString::fromUtf8(texts[static_cast<std::size_t>(i - i % 2)]))
          << i;
    }
  }
}

// These cases pin down the filter rules. Names match in any case, with or without brackets. Text
// compares ignore case and trailing blanks, so 'bolt   ' matches Bolt and bolt, and '' matches the
// blank note of row 3. A number compares with '100' as a number. LIKE takes both % and *, but not
// _: as a wildcard, _ would let 02.010 match '%.0_0%'. NULL matches only = Null and never <> 'a'.
// Date literals may be written # or quoted in several orders, and 'soon' matches nothing. AND
// binds before OR.
TEST(Recordset, FilterSelectsTheMatchingRows) {
  struct Case {
    const char* filter;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5}},
      {"FItemID = 2", {2}},
      {"fitemid <> 2", {1, 3, 4, 5}},
      {"[FItemID]=3", {3}},
      {"FBUQty > 0", {1, 3, 5}},
      {"FBUQty >= 7.5 AND FBUQty <= 10.5", {1, 3}},
      {"FBUQty < -1", {2}},
      {"FBUQty = 1.05e1", {1}},
      {"FBUQty = '100'", {5}},
      {"FBUQty Like 10.5", {1}},
      {"FMaterialName = 'BOLT'", {2, 4}},
      {"FMaterialName = 'bolt   '", {2, 4}},
      {"FMaterialName = '螺丝'", {1}},
      {"FMaterialName > 'b' AND FMaterialName < 'c'", {2, 4}},
      {"FMaterialNumber Like '01.%'", {1, 2, 3}},
      {"FMaterialNumber Like '*小计'", {3}},
      {"FMaterialNumber like '%.0_0%'", {}},
      {"FMaterialName Like 'b%T'", {2, 4}},
      {"FMaterialName LIKE '%'", {1, 2, 3, 4, 5}},
      {"FMaterialNumber Like '0%1%1'", {1, 5}},
      {"FNote = 'O''Brien'", {2}},
      {"FNote = ''", {3}},
      {"FNote = Null", {5}},
      {"FNote <> NULL", {1, 2, 3, 4}},
      {"FNote <> 'a'", {2, 3, 4}},
      {"FKFDate = #2024-01-05#", {1, 5}},
      {"FKFDate = '2024-01-05'", {1, 5}},
      {"FKFDate = '2024/1/5'", {1, 5}},
      {"FKFDate > #12/31/2023#", {1, 4, 5}},
      {"FKFDate < '2024-01-01'", {4}},
      {"FKFDate = '2023-12-31 10:30:00'", {4}},
      {"FKFDate = 'soon'", {}},
      {"FItemID = 2 OR FItemID = 1 AND FBUQty > 0", {1, 2}},
      {"(FItemID = 2 OR FItemID = 1) AND FBUQty > 0", {1}},
      {"((FItemID=1)) or (FItemID=5 and (FNote=null))", {1, 5}},
      {"FItemID=-3 OR FBUQty=-3", {2}},
      {"  FMaterialName = 'Nut'  ", {5}},
  };
  for (const Case& c : cases) {
    auto rs = StockRows();
    rs->SetFilter(c.filter);
    EXPECT_EQ(Ids(*rs), c.ids) << c.filter;
    EXPECT_EQ(rs->RecordCount(), static_cast<int>(c.ids.size())) << c.filter;
    // A new filter puts the place on the first matching row, or at both ends when nothing matches.
    ExpectPlace(*rs, c.ids.empty() ? Place{0, true, true} : Place{1, false, false}, c.filter);
  }
}

// Here a date field holds texts and a text field holds digits.
TEST(Recordset, FilterReadsNumbersAndDatesHeldAsText) {
  // Values as a database may hand them over: dates of a date field and numbers as texts.
  std::vector<FieldInfo> fields = {
      {"FID", FieldType::Integer}, {"FDate", FieldType::Date}, {"FCode", FieldType::Text}};
  std::vector<QVariant> v = {
      1,     "2024-01-05 00:00:00",
      "9",  //
      2,     "2024-01-05 08:00:00",
      "10",  //
      3,     "2023-12-31 00:00:00",
      "010",  //
      4,     "",
      "x",  //
  };
  struct Case {
    const char* filter;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"FDate = '2024-01-05'", {1}},
      {"FDate = #2024/1/5#", {1}},
      {"FDate >= '2024-01-05'", {1, 2}},
      {"FDate < #1/1/2024#", {3}},
      {"FDate = ''", {4}},
      {"FCode > 9", {2, 3, 4}},  // "x" is no number: compared as text
      {"FCode = 10", {2, 3}},
      {"FCode = '10'", {2}},
      {"FCode > '9'", {4}},
      {"FCode Like '1%'", {2}},
  };
  for (const Case& c : cases) {
    Recordset rs(fields, v, "");
    rs.SetFilter(c.filter);
    EXPECT_EQ(Ids(rs), c.ids) << c.filter;
  }
}

// A rejected filter throws with the offending part in its message and keeps the previous filter,
// its rows, and the place: 3, the last of ids 1, 3, 5.
TEST(Recordset, BadFilterNamesThePartAndKeepsThePreviousFilter) {
  struct Case {
    const char* filter;
    const char* named;
  };
  const Case cases[] = {
      {"FNoSuch = 1", "FNoSuch"},
      {"FItemID = ", "end of the filter"},
      {"FItemID == 1", "= 1"},
      {"FItemID = 'abc", "'abc"},
      {"FItemID = 1 AND", "end of the filter"},
      {"(FItemID = 1", "closing parenthesis"},
      {"FItemID ~ 1", "~ 1"},
      {"FItemID 1", "1"},
      {"FKFDate = #notadate#", "#notadate#"},
      {"FKFDate = #2024-01-05", "#2024-01-05"},
      {"FItemID > Null", "Null"},
      {"FItemID = 1 FBUQty = 2", "FBUQty = 2"},
      {"FItemID = 12abc", "12abc"},
      {"= 1", "= 1"},
      {"[FItemID = 1", "[FItemID = 1"},
  };
  for (const Case& c : cases) {
    auto rs = StockRows();
    rs->SetFilter("FBUQty > 0");
    rs->MoveLast();
    try {
      rs->SetFilter(c.filter);
      ADD_FAILURE() << "accepted: " << c.filter;
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named)))
          << c.filter << " -> " << e.message().toStdString();
    }
    EXPECT_EQ(rs->Filter(), "FBUQty > 0") << c.filter;
    EXPECT_EQ(Ids(*rs), (std::vector<int>{1, 3, 5})) << c.filter;
    EXPECT_EQ(rs->AbsolutePosition(), 3) << c.filter;
  }
}

// Sorts are stable, and NULL sorts first when ascending. In FKFDate ASC the NULL rows 2 and 3 come
// first, then row 4, then rows 1 and 5, which tie and keep their order. Names tie across case, so
// Bolt (2) stays ahead of bolt (4). A trailing comma is accepted.
TEST(Recordset, SortOrdersRowsStablyByEachKey) {
  struct Case {
    const char* sort;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"", {1, 2, 3, 4, 5}},
      {"FBUQty ASC", {2, 4, 3, 1, 5}},
      {"fbuqty desc", {5, 1, 3, 4, 2}},
      {"FMaterialName", {3, 2, 4, 5, 1}},
      {"FMaterialName ASC,FItemID DESC", {3, 4, 2, 5, 1}},
      {"FKFDate ASC", {2, 3, 4, 1, 5}},
      {"FKFDate DESC", {1, 5, 4, 2, 3}},
      {"[FNote] DESC,", {4, 2, 1, 3, 5}},
      {" FMaterialNumber  DESC , FItemID", {5, 4, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    auto rs = StockRows();
    rs->MoveLast();
    rs->SetSort(c.sort);
    EXPECT_EQ(Ids(*rs), c.ids) << c.sort;
    // After a sort the current row is the first one in the new order.
    EXPECT_EQ(rs->Value("FItemID").toInt(), c.ids.front()) << c.sort;
  }
}

// A rejected sort keeps the previous order: FBUQty DESC gives 5, 1, 3, 4, 2.
TEST(Recordset, BadSortNamesTheProblemAndKeepsThePreviousOrder) {
  struct Case {
    const char* sort;
    const char* named;
  };
  const Case cases[] = {
      {"FNoSuch ASC", "FNoSuch"},
      {"FItemID UP", "UP"},
      {"FBUQty DESC,FMissing", "FMissing"},
      {"[FItemID ASC", "[FItemID ASC"},
  };
  for (const Case& c : cases) {
    auto rs = StockRows();
    rs->SetSort("FBUQty DESC");
    try {
      rs->SetSort(c.sort);
      ADD_FAILURE() << "accepted: " << c.sort;
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named)))
          << c.sort << " -> " << e.message().toStdString();
    }
    EXPECT_EQ(rs->Sort(), "FBUQty DESC");
    EXPECT_EQ(Ids(*rs), (std::vector<int>{5, 1, 3, 4, 2})) << c.sort;
  }
}

// Clearing the filter keeps the sort, and clearing the sort keeps the filter.
TEST(Recordset, FilterAndSortWorkTogetherAndClearSeparately) {
  auto rs = StockRows();
  rs->SetSort("FBUQty DESC");
  rs->SetFilter("FBUQty > 0");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{5, 1, 3}));
  rs->SetFilter("");
  EXPECT_EQ(rs->Filter(), "");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{5, 1, 3, 4, 2}));
  rs->SetFilter("FItemID <> 5");
  rs->SetSort("");
  EXPECT_EQ(rs->Sort(), "");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{1, 2, 3, 4}));
}

TEST(Recordset, CloneSharesRowsButHasItsOwnPlaceFilterAndSort) {
  auto rs = StockRows();
  rs->SetSort("FBUQty ASC");
  rs->MoveLast();
  // The clone takes the sort but not the place: it starts at position 1, while the original is at
  // 5.
  RecordsetPtr clone = rs->Clone();
  EXPECT_EQ(clone->Sort(), "FBUQty ASC");
  EXPECT_EQ(clone->AbsolutePosition(), 1);
  EXPECT_EQ(clone->Source(), rs->Source());

  clone->SetFilter("FMaterialName = 'bolt'");
  clone->MoveLast();
  EXPECT_EQ(Ids(*clone), (std::vector<int>{2, 4}));
  EXPECT_EQ(Ids(*rs), (std::vector<int>{2, 4, 3, 1, 5}));
  EXPECT_EQ(rs->Filter(), "");
  EXPECT_EQ(rs->AbsolutePosition(), 5);

  // The clone's current row, found again in the original by its bookmark.
  rs->SetBookmark(clone->Bookmark());
  // Bookmarks carry over between clones: id 4 sits at position 2 in the original's FBUQty ASC
  // order 2, 4, 3, 1, 5.
  EXPECT_EQ(rs->Value("FItemID").toInt(), 4);
  EXPECT_EQ(rs->AbsolutePosition(), 2);

  rs.reset();  // the rows outlive the record set they came from
  EXPECT_EQ(clone->Value("FMaterialName").toString(), "bolt");
}
