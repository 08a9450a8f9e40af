#pragma once

#include <QString>

namespace tsq {

// What the classification tree needs of a tree control. The result window hands a Qt tree
// behind this; tests record the nodes.
class TreeSink {
 public:
  virtual ~TreeSink() = default;
  virtual bool HasNodes() const = 0;
  virtual void Clear() = 0;
  // `parentKey` is empty for the root. `image` is also the selected image.
  virtual void AddNode(const QString& parentKey, const QString& key, const QString& caption,
                       int image, const QString& tag) = 0;
};

// Which stocks the stock tree shows, by t_Stock.FTypeID. Program-wide, set by the result window
// from the condition set before it builds the tree.
int& StockTypeFilter();
// "StockType" of the condition set (0 all, 1 real, 2 virtual) to the tree's filter value.
int StockTypeFilterFor(int stockType);
bool StockTypeShown(int filter, int typeId);
// Image number of a stock node by its type.
int StockTypeImage(int typeId);

}  // namespace tsq
