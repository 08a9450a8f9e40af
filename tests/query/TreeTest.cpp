// The classification tree filled from the demo database, compared with the classes and stocks
// that the raw tables hold for the user and the conditions.
#include <gtest/gtest.h>

#include <algorithm>

#include "AwkwardData.h"
#include "StockOracle.h"
#include "common/DemoDatabase.h"
#include "common/TestSupport.h"
#include "query/tvwBuilder.h"

namespace tsq {
namespace {

// One recorded AddNode call; equality covers all five fields, so EXPECT_EQ on whole vectors
// catches any difference, and operator<< lets gtest print the nodes that differ.
struct Node {
  QString parent, key, caption, tag;
  int image;
  bool operator==(const Node& o) const {
    return parent == o.parent && key == o.key && caption == o.caption && tag == o.tag &&
           image == o.image;
  }
};
std::ostream& operator<<(std::ostream& os, const Node& n) {
  return os << n.parent.toStdString() << ">" << n.key.toStdString() << " "
            << n.caption.toStdString() << " img " << n.image << " tag " << n.tag.toStdString();
}

// A TreeSink that keeps every added node in order and counts Clear calls; the test reads HasNodes
// before each build to predict whether a Clear must follow.
class RecordingTree : public TreeSink {
 public:
  std::vector<Node> nodes;
  int clears = 0;
  bool HasNodes() const override { return !nodes.empty(); }
  void Clear() override {
    ++clears;
    nodes.clear();
  }
  void AddNode(const QString& parent, const QString& key, const QString& caption, int image,
               const QString& tag) override {
    // Node's fields run parent, key, caption, tag, image, while AddNode passes image before tag;
    // the brace list restores Node's order.
    nodes.push_back({parent, key, caption, tag, image});
  }
};

// stockType 0 keeps every stock, 1 only the real ones and 2 only type 502; showForbidden matters
// only for the item tree, and an empty bStock or eStock means no bound.
struct TreeCase {
  const char* name;
  bool itemTree;
  int user;
  bool rights;
  int stockType;
  int showForbidden;
  const char* bStock;
  const char* eStock;
};

// Builds the expected nodes straight from the tables: root gc0, then the classes (keyed gi<id>),
// then for the stock tree the stocks (keyed gb<id>), each sorted by level and then by number. A
// parent of 0 maps to the root.
std::vector<Node> Expected(const oracle::Tables& t, const TreeCase& k) {
  std::vector<Node> out;
  out.push_back({QString(), "gc0", k.itemTree ? "物料" : "仓库", "0", 0});
  auto parentKey = [](int p) {
    return p == 0 ? QStringLiteral("gc0") : QStringLiteral("gi%1").arg(p);
  };
  // Whole ids, in lists with or without outer commas.
  auto granted = [&](const QString& list) {
    // Rights lists are split on commas and matched entry by entry, so user 1 matches ",1," or
    // "1,12" but not "12" or "21"; the empty pieces that outer commas leave never match. With
    // rights off, everything passes.
    return !k.rights || list.split(QLatin1Char(',')).contains(QString::number(k.user));
  };
  std::vector<const oracle::Item*> classes;
  for (const auto& [id, i] : t.items) {
    if (i.classId != (k.itemTree ? 4 : 5) || i.detail != 0) continue;
    // Deleted classes appear only in the item tree, and only with ShowForbidden set.
    if (i.deleted && (!k.itemTree || k.showForbidden == 0)) continue;
    // Only the stock tree applies rights to classes, which is why the material case for user 2
    // with rights on expects every class.
    if (!k.itemTree && !granted(i.rights)) continue;
    classes.push_back(&i);
  }
  std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) {
    return a->level != b->level ? a->level < b->level : a->number < b->number;
  });
  for (const auto* i : classes)
    out.push_back({parentKey(i->parent), QStringLiteral("gi%1").arg(i->id),
                   i->number + "(" + i->name + ")", i->detail == 0 ? "0" : "1",
                   i->detail == 0 ? 1 : 3});
  if (k.itemTree) return out;
  std::vector<const oracle::Stock*> stocks;
  for (const auto& [id, s] : t.stocks) {
    if (!granted(s.rights)) continue;
    // The bounds compare numbers as text: with 01.02 to 02.03, 01.02.001 is kept, while 02.03.01
    // sorts after 02.03 and is dropped.
    if (*k.bStock && s.number < QString::fromUtf8(k.bStock)) continue;
    if (*k.eStock && s.number > QString::fromUtf8(k.eStock)) continue;
    // "Real stocks" in the tree are the ordinary ones, rejects and transit.
    const bool real = s.type == 500 || s.type == 20291 || s.type == 20293;
    if (k.stockType == 1 && !real) continue;
    if (k.stockType == 2 && s.type != 502) continue;
    stocks.push_back(&s);
  }
  std::sort(stocks.begin(), stocks.end(), [](auto* a, auto* b) {
    return a->level != b->level ? a->level < b->level : a->number < b->number;
  });
  // images.at throws for a stock type missing from this map, which fails the test.
  const std::map<int, int> images = {{500, 16}, {20291, 16}, {20293, 16},
                                     {501, 21}, {502, 17},   {503, 22}};
  for (const auto* s : stocks)
    out.push_back({parentKey(s->parent), QStringLiteral("gb%1").arg(s->id),
                   s->number + "(" + s->name + ")", QString::number(s->type), images.at(s->type)});
  return out;
}

class ClassificationTree : public ::testing::TestWithParam<bool> {};

// On the demo as it is, and on a copy whose rights lists are written without outer commas.
TEST_P(ClassificationTree, NodesMatchTheTablesForUserAndConditions) {
  test::ScratchDir scratch;
  QString path = test::DemoDatabasePath();
  if (GetParam()) {
    path = test::CopyDemoDatabase(scratch.path(QStringLiteral("awkward.db")));
    test::MakeAwkward(path);
  }
  // The expectation and the builder read the same file.
  const oracle::Tables t = oracle::Load(path);
  auto connection = AppConnection::OpenSqlite(path);
  const std::vector<TreeCase> cases = {
      {"material classes", true, 1, false, 0, 0, "", ""},
      {"material classes with forbidden ones", true, 1, false, 0, 1, "", ""},
      {"material tree ignores stock rights", true, 2, true, 0, 0, "", ""},
      {"stocks, all kinds", false, 1, false, 0, 0, "", ""},
      {"real stocks only", false, 1, false, 1, 0, "", ""},
      {"virtual stocks only", false, 1, false, 2, 0, "", ""},
      {"stock range", false, 1, false, 0, 0, "01.02", "02.03"},
      {"rights of user 1 (not 12 or 21)", false, 1, true, 0, 0, "", ""},
      {"rights of user 2", false, 2, true, 0, 0, "", ""},
      {"rights of user 21", false, 21, true, 0, 0, "", ""},
  };
  // One sink is shared by all cases, so from the second case on it already holds nodes when
  // SetTreeView runs.
  RecordingTree tree;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto env = std::make_shared<FixedQueryEnvironment>();
    env->userId = k.user;
    env->stockRights = k.rights;
    tvwBuilder builder(connection, env);
    builder.IsItemTree = k.itemTree;
    builder.tvwGroup(&tree);
    builder.StockTypeFilter = StockTypeFilterFor(k.stockType);
    Dictionary c;
    c.SetValue("ShowForbidden", k.showForbidden);
    c.SetValue("BStock", k.bStock);
    c.SetValue("EStock", k.eStock);
    const int clearsBefore = tree.clears;
    const bool hadNodes = tree.HasNodes();
    builder.SetTreeView(c);
    // SetTreeView must clear once when the sink holds nodes and not at all when it is empty, as it
    // is for the first case.
    EXPECT_EQ(tree.clears, clearsBefore + (hadNodes ? 1 : 0));
    EXPECT_EQ(tree.nodes, Expected(t, k));
  }
}

INSTANTIATE_TEST_SUITE_P(RightsLists, ClassificationTree, ::testing::Values(false, true),
                         [](const auto& c) {
                           // These names become the suffixes of the two instantiated tests.
                           return c.param ? std::string("PlainLists") : std::string("Demo");
                         });

}  // namespace
}  // namespace tsq
