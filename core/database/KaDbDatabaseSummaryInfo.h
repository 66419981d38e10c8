#ifndef KA_DB_DATABASE_SUMMARY_INFO_H
#define KA_DB_DATABASE_SUMMARY_INFO_H

#include "KaRxMembers.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbDwgFiler;

// The document summary of a drawing: eight properties and custom key/value pairs in insertion order.
// Custom keys are looked up without regard to case and are not kept unique.
class KA_EXPORT KaDbDatabaseSummaryInfo : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDatabaseSummaryInfo);

  virtual KaString getTitle() const = 0;
  virtual void setTitle(const KaString& value) = 0;
  virtual KaString getSubject() const = 0;
  virtual void setSubject(const KaString& value) = 0;
  virtual KaString getAuthor() const = 0;
  virtual void setAuthor(const KaString& value) = 0;
  virtual KaString getKeywords() const = 0;
  virtual void setKeywords(const KaString& value) = 0;
  virtual KaString getComments() const = 0;
  virtual void setComments(const KaString& value) = 0;
  virtual KaString getLastSavedBy() const = 0;
  virtual void setLastSavedBy(const KaString& value) = 0;
  virtual KaString getRevisionNumber() const = 0;
  virtual void setRevisionNumber(const KaString& value) = 0;
  virtual KaString getHyperlinkBase() const = 0;
  virtual void setHyperlinkBase(const KaString& value) = 0;

  virtual int numCustomInfo() const = 0;
  virtual void addCustomSummaryInfo(const KaString& key, const KaString& value) = 0;
  // 28 for an index outside the pairs.
  virtual void deleteCustomSummaryInfo(int index) = 0;
  virtual bool deleteCustomSummaryInfo(const KaString& key) = 0;
  virtual void getCustomSummaryInfo(int index, KaString& key, KaString& value) const = 0;
  // An index past the end first grows the pairs with empty ones; 28 below 0.
  virtual void setCustomSummaryInfo(int index, const KaString& key, const KaString& value) = 0;
  // False, with the value emptied, when no key matches.
  virtual bool getCustomSummaryInfo(const KaString& key, KaString& value) const = 0;
  // Sets the first matching pair's value (its key keeps its spelling), else appends the pair.
  virtual void setCustomSummaryInfo(const KaString& key, const KaString& value) = 0;

  virtual KaDbDatabase* database() const = 0;
  virtual void setDatabase(KaDbDatabase* pDb) = 0;
};

using KaDbDatabaseSummaryInfoPtr = KaSmartPtr<KaDbDatabaseSummaryInfo>;

// An independent copy of the database's summary information, bound to the database (20 for null).
KA_EXPORT KaDbDatabaseSummaryInfoPtr kadbGetSummaryInfo(KaDbDatabase* pDb);
// Makes the object's contents the summary of its database after recording the previous contents for
// undo: 20 for a null object, 122 when it names no database.
KA_EXPORT void kadbPutSummaryInfo(const KaDbDatabaseSummaryInfo* pInfo);
// The database's undo record of the given contents; nothing without an undo filer.
KA_EXPORT void writeSumminfoUndo(KaDbDatabase* pDb, const KaDbDatabaseSummaryInfo* pInfo);
// The undo replay of that record, read after its opcode: puts the recorded contents back.
KA_EXPORT void restoreSumminfo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler);

#endif
