#ifndef KA_DXF_HEADER_H
#define KA_DXF_HEADER_H

#include "KaDxfGroupList.h"

#include <string_view>

class KaDbDatabase;

// The header variables the database keeps, between their DXF groups and the database's own header
// accessors. Variables the database does not keep (or keeps only as references to symbol-table
// records this system has not built) are not handled here: the file module carries them as read.
class KaDxfHeader
{
public:
  // Stores the value of the groups in the database; false when the database keeps no such variable
  // or the groups do not hold a value of its type.
  static bool load(KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& groups);
  // The database's value of the variable in the form (codes) of the given groups; false when the
  // database keeps no such variable.
  static bool save(const KaDbDatabase* pDb, std::string_view name, const KaDxfGroupList& form,
                   KaDxfGroupList::Builder& out);
  // Whether the database keeps the variable.
  static bool isKept(std::string_view name);
  // The first DXF version that holds the variable (R12 for the variables every version holds).
  static int firstVersion(std::string_view name);

  // One variable: how it goes in and out of the database.
  struct Entry;

private:
  static const Entry* find(std::string_view name);
  static int count();
  static const Entry* at(int i);

public:
  static int entryCount() { return count(); }
  static std::string_view entryName(int i);
  // The variable's value with a form chosen from its type.
  static bool saveDefault(const KaDbDatabase* pDb, int i, KaDxfGroupList::Builder& out);
};

#endif
