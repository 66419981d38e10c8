#ifndef KA_DB_HYPERLINK_COLLECTION_H
#define KA_DB_HYPERLINK_COLLECTION_H

#include "KaDbHyperlink.h"
#include "KaSmartPtr.h"

#include <vector>

class KaResBuf;

// The hyperlinks of an object in order, as its extended data of "PE_URL" holds them.
class KA_EXPORT KaDbHyperlinkCollection
{
public:
  void addHead(const KaString& name, const KaString& description, const KaString& subLocation = KaString());
  void addTail(const KaString& name, const KaString& description, const KaString& subLocation = KaString());
  // Past the end nothing is added; 28 (invalid index) for a negative index.
  void addAt(int index, const KaString& name, const KaString& description, const KaString& subLocation = KaString());
  void removeHead();
  void removeTail();
  void removeAt(int index);
  int count() const { return static_cast<int>(m_items.size()); }
  // Valid until the collection changes; 28 past the end.
  KaDbHyperlink* item(int index);

  // Appends the hyperlinks of an extended-data chain of "PE_URL" (its 1001 item first). A malformed item
  // is skipped, never thrown out of the read.
  void appendFromXData(const KaResBuf* pChain, bool firstOnly);
  // The chain of "PE_URL" holding the collection; the application item alone for an empty one.
  KaSmartPtr<KaResBuf> toXData() const;

private:
  std::vector<KaDbHyperlink> m_items;
};

#endif
