#ifndef KA_DB_SYMBOL_TABLE_ACCESS_H
#define KA_DB_SYMBOL_TABLE_ACCESS_H

#include "KaDbObjectId.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbObject;
class KaDbSymbolTable;

// What the database asks of the symbol tables, which sit above it: the tables install it when the core
// starts. Each operation takes the table as an object: one that is no symbol table (a table the file
// module still carries) answers as the table not being there.
struct KaDbSymbolTableAccess
{
  // The symbol table the object is, or null.
  const KaDbSymbolTable* (*asTable)(const KaDbObject* pObject);
  // The live record of that name (case ignored), or null.
  KaDbObjectId (*recordAt)(const KaDbSymbolTable* pTable, const KaString& name);
  // The id at a stored position; KaError_InvalidIndex outside the items.
  KaDbObjectId (*recordAtIndex)(const KaDbSymbolTable* pTable, int index);
  // The number of stored positions (holes included).
  int (*itemCount)(const KaDbSymbolTable* pTable);
  // The stored position of an indexed id, or -1.
  int (*indexOf)(const KaDbSymbolTable* pTable, const KaDbObjectId& id);
  // The stored position of the live record of that name, or -1.
  int (*indexOfName)(const KaDbSymbolTable* pTable, const KaString& name);
  // The record's name (erased too); empty for what is no record.
  KaString (*recordName)(const KaDbObjectId& id);
  // A new drawing's standard tables, each whose class is built, and their standard records.
  void (*createStandardTables)(KaDbDatabase* pDb);
  // The block table's model-space (paper-space) block; 3 when the object is no block table.
  KaDbObjectId (*modelSpaceOf)(const KaDbObject* pTable);
  KaDbObjectId (*paperSpaceOf)(const KaDbObject* pTable);
  // The end of a load: with update, holes and erased records out of the block table, indexed names, and
  // with eraseUnreferenced the anonymous blocks nothing referenced erased; then the blocks' own steps.
  void (*endOfLoad)(KaDbObject* pTable, bool update, bool eraseUnreferenced);
  // A text style record's prior size (last height used), opened for read, and its change, opened for
  // write: TEXTSTYLE and TEXTSIZE follow it. Open errors pass through; an object that is no text style
  // record fails with eNotThatKindOfClass.
  double (*textStylePriorSize)(const KaDbObjectId& id);
  void (*setTextStylePriorSize)(const KaDbObjectId& id, double size);
  // A new record of the table's own class (a layer or a linetype, with the comment) added under the name;
  // a table open for read is upgraded. eNotThatKindOfClass for another table.
  KaDbObjectId (*addStandardRecord)(KaDbObject* pTable, const KaString& name, const KaString& comment);
};

KA_EXPORT void kadbSetSymbolTableAccess(const KaDbSymbolTableAccess* pAccess);
// Null until the tables are installed.
KA_EXPORT const KaDbSymbolTableAccess* kadbSymbolTableAccess();
// The installed access; 3 naming what waits when the tables are not installed.
KA_EXPORT const KaDbSymbolTableAccess& kadbSymbolTableAccessFor(const wchar_t* what);
// The object in a table's place as a symbol table: 3 naming what waits while the tables are not installed,
// 63 naming the object when it is of another class (a damaged file).
KA_EXPORT const KaDbSymbolTable* kadbSymbolTableIn(const KaDbObject* pTable, const wchar_t* what);

#endif
