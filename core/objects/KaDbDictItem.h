#ifndef KA_DB_DICT_ITEM_H
#define KA_DB_DICT_ITEM_H

#include "KaDbObjectId.h"
#include "KaString.h"

// One entry slot of a dictionary; an empty key with a null id is the blank left by a removed entry.
struct KaDbDictItem
{
  KaString key;
  KaDbObjectId id;

  KaDbDictItem() = default;
  KaDbDictItem(const KaString& k, const KaDbObjectId& i) : key(k), id(i) {}

  bool isBlank() const { return id.isNull() && key.isEmpty(); }
  // A null id counts as erased too.
  bool isErased() const { return id.isErased(); }
};

#endif
