/*
 * Stores a database's summary in memory, the text properties in plain string members and the
 * custom ones in a vector of pairs. The text getters return strings by value, so a caller's string
 * does not follow later changes. Custom properties are reached by position or by key, through
 * overloads that treat a missing entry differently: reading or deleting throws for a bad index but
 * returns false for an unknown key.
 */
#ifndef KA_DB_SUMMARY_INFO_IMPL_H
#define KA_DB_SUMMARY_INFO_IMPL_H

#include "KaDbDatabaseSummaryInfo.h"

#include <utility>
#include <vector>

// The summary information made by the class's pseudo-constructor.
class KA_EXPORT KaDbSummaryInfoImpl : public KaDbDatabaseSummaryInfo
{
public:
  KaDbSummaryInfoImpl();
  ~KaDbSummaryInfoImpl() override;

  KaString getTitle() const override { return m_title; }
  void setTitle(const KaString& value) override { m_title = value; }
  KaString getSubject() const override { return m_subject; }
  void setSubject(const KaString& value) override { m_subject = value; }
  KaString getAuthor() const override { return m_author; }
  void setAuthor(const KaString& value) override { m_author = value; }
  KaString getKeywords() const override { return m_keywords; }
  void setKeywords(const KaString& value) override { m_keywords = value; }
  KaString getComments() const override { return m_comments; }
  void setComments(const KaString& value) override { m_comments = value; }
  KaString getLastSavedBy() const override { return m_lastSavedBy; }
  void setLastSavedBy(const KaString& value) override { m_lastSavedBy = value; }
  KaString getRevisionNumber() const override { return m_revisionNumber; }
  void setRevisionNumber(const KaString& value) override { m_revisionNumber = value; }
  KaString getHyperlinkBase() const override { return m_hyperlinkBase; }
  void setHyperlinkBase(const KaString& value) override { m_hyperlinkBase = value; }

  int numCustomInfo() const override;
  void addCustomSummaryInfo(const KaString& key, const KaString& value) override;
  void deleteCustomSummaryInfo(int index) override;
  bool deleteCustomSummaryInfo(const KaString& key) override;
  void getCustomSummaryInfo(int index, KaString& key, KaString& value) const override;
  void setCustomSummaryInfo(int index, const KaString& key, const KaString& value) override;
  bool getCustomSummaryInfo(const KaString& key, KaString& value) const override;
  void setCustomSummaryInfo(const KaString& key, const KaString& value) override;

  // Null until setDatabase is called; the pointer is handed back without a check.
  KaDbDatabase* database() const override { return m_pDatabase; }
  void setDatabase(KaDbDatabase* pDb) override { m_pDatabase = pDb; }

  // Takes another summary's properties and pairs; the database stays (63 for another kind, 20 for null).
  void copyFrom(const KaRxObject* pSource) override;

private:
  using Pair = std::pair<KaString, KaString>;
  // The first pair whose key matches without regard to case, or -1.
  int findKey(const KaString& key) const;
  // Throws eInvalidIndex unless the index lies between 0 and the size minus one, so an empty list
  // refuses every index.
  void checkIndex(int index) const;

  KaString m_title;
  KaString m_subject;
  KaString m_author;
  KaString m_keywords;
  KaString m_comments;
  KaString m_lastSavedBy;
  KaString m_revisionNumber;
  KaString m_hyperlinkBase;
  // The index of a pair is its position here, so indexes do not last: deleting position 1 of three
  // moves the pair at 2 down to 1.
  std::vector<Pair> m_custom;
  // Not owned: the destructor leaves the database alone.
  KaDbDatabase* m_pDatabase = nullptr;
};

#endif
